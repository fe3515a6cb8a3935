#include "drawing/bom_rows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "cad/ads.h"
#include "os/text.h"
#include "settings/export_settings.h"

namespace {

struct Group {
  int32_t index;
  CBomRows::CategoryList* list;
  BomText key;
};

// The positions of the list's rows in the order of their keys; equal keys keep their order.
// Keys of at most 16 ASCII characters (most of them) are compared as two numbers held in the
// index itself, which orders them as their character codes do; others by their texts.
std::vector<uint32_t> SortedByKey(const BomRowStore& store, const CBomRows::CategoryList& list,
                                  BomText key) {
  // 24 bytes, so that the sort moves little; a key that is not packed is read from the store.
  struct Entry {
    uint64_t high = 0;  // the first 8 characters, the first in the highest byte
    uint64_t low = 0;   // the next 8
    uint32_t row = 0;
    bool packed = false;
  };
  auto pack = [](std::string_view text, size_t from) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) {
      const size_t at = from + i;
      value = value << 8 | (at < text.size() ? static_cast<unsigned char>(text[at]) : 0u);
    }
    return value;
  };
  std::vector<Entry> index(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    Entry& entry = index[i];
    const std::string_view text = store.Text(list[i], key);
    entry.row = list[i];
    // No key holds a NUL character, so a shorter key padded with zeros sorts first.
    entry.packed = text.size() <= 16 && std::all_of(text.begin(), text.end(), [](char c) {
                     return c != '\0' && static_cast<unsigned char>(c) < 0x80;
                   });
    if (entry.packed) {
      entry.high = pack(text, 0);
      entry.low = pack(text, 8);
    }
  }
  std::stable_sort(index.begin(), index.end(), [&store, key](const Entry& a, const Entry& b) {
    if (a.packed && b.packed) return a.high != b.high ? a.high < b.high : a.low < b.low;
    return os::LessInWindows1252Order(store.Text(a.row, key), store.Text(b.row, key));
  });
  std::vector<uint32_t> sorted;
  sorted.reserve(index.size());
  for (const Entry& entry : index) sorted.push_back(entry.row);
  return sorted;
}

// The rows are written back in the order of their keys, which is random in memory. So that
// their misses overlap, what the write-back of a row some steps ahead reaches starts
// loading now: the row's words in the store, then its texts there and its record, then the
// record's groups. Only those lines, so that the loads in flight stay few.
void PrefetchAhead(CBomService& service, const BomRowStore& store,
                   const std::vector<uint32_t>& order, size_t k) {
  constexpr size_t kWordsAhead = 32, kItemAhead = 24, kRecordAhead = 16, kGroupsAhead = 8;
  if (k + kWordsAhead < order.size()) store.Prefetch(order[k + kWordsAhead], false);
  if (k + kItemAhead < order.size()) store.Prefetch(order[k + kItemAhead], true);
  if (k + kRecordAhead < order.size()) service.PrefetchRow(store.RowId(order[k + kRecordAhead]), false);
  if (k + kGroupsAhead < order.size()) service.PrefetchRow(store.RowId(order[k + kGroupsAhead]), true);
}

// The write-back sends the quantity as the BOM manager reported it: the number of a
// whole-number text, and 0 for a text that travelled as it stands ("1.5", "ca. 2"), which
// the manager reports as 0 and so keeps as stored.
int32_t QuantityOf(std::string_view quantity) {
  int32_t value = 0;
  const char* end = quantity.data() + quantity.size();
  const auto [last, error] = std::from_chars(quantity.data(), end, value);
  return error == std::errc() && last == end ? value : 0;
}

// The decimal text of a number, as std::to_string writes it, in fewer steps.
std::string NumberText(int64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return std::string(digits, static_cast<size_t>(end - digits));
}

}  // namespace


BomLayout BomLayoutOf(const ExportSettings& settings) {
  return BomLayout{settings.PartListFirstPos, settings.PartListStepWidth, settings.PartListFreeNum,
                   settings.PartListFreeRows, settings.PartListIndexFt,  settings.PartListIndexKt,
                   settings.PartListIndexNt};
}

void CBomRows::ReadBom(CBomService* service, const BomLayout& layout, CBomProgress* progress) {
  exportedCount = 0;
  shownLine_ = SIZE_MAX;
  AcDbObjectId bom;
  if (service == nullptr || service->FindBom(bom) != 0) {
    acutPrintf("\nFehler - keine BOM in Zeichnung.\n");
    return;
  }
  std::string unused;
  if (service->GetBomData(bom, unused, bomKeys) != 0) {
    acutPrintf("\nError - selected block doesn't have BOM table associated.\n");
    return;
  }
  std::unique_ptr<CBomRowIterator> iterator = service->NewRowIterator(bom);
  if (!iterator) {
    acutPrintf("\nNo item in table.");
    bomKeys.clear();
    return;
  }
  BomRowStore read;
  std::vector<DiscardedRow> discarded;
  for (; !iterator->done(); iterator->step()) {
    // A row that cannot be read is left out unnumbered, as an empty row without number.
    if (!ReadRow(*service, iterator->rowId(), read)) continue;
    const auto row = static_cast<uint32_t>(read.RowCount() - 1);
    switch (read.Category(row)) {
      case PartCategory::Manufactured:
        InsertManufactured(row);
        break;
      case PartCategory::Purchased:
        InsertPurchased(row);
        break;
      case PartCategory::Standard:
        InsertStandard(row);
        break;
      case PartCategory::None:
        // Not counted. A number it carries is given anew below.
        if (!read.RowId(row).isNull() && !read.Text(row, BomText::kItemNumber).empty()) {
          discarded.push_back({read.RowId(row), QuantityOf(read.Text(row, BomText::kQuantity))});
        }
        read.DropLastRow();
        continue;
    }
    ++exportedCount;
  }
  iterator.reset();
  const int64_t next = LayOut(*service, read, layout, progress);
  NumberDiscarded(*service, discarded, next, layout);
  manufacturedRows.clear();
  purchasedRows.clear();
  standardRows.clear();
  bomKeys.clear();
}

int64_t CBomRows::LayOut(CBomService& service, const BomRowStore& read, const BomLayout& layout,
                         CBomProgress* progress) {
  std::array<Group, 3> groups = {Group{layout.indexFt, &manufacturedRows, BomText::kUserId},
                                 Group{layout.indexKt, &purchasedRows, BomText::kStandard},
                                 Group{layout.indexNt, &standardRows, BomText::kStandard}};
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.index < b.index; });

  const int64_t gapRows = std::max<int32_t>(layout.freeRows, 0);
  int64_t lines = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].list->empty()) continue;
    lines += static_cast<int64_t>(groups[g].list->size()) + (g > 0 ? gapRows : 0);
  }
  // The export reports positions 0 .. n-1 after its lines and n+1 at the end.
  if (progress != nullptr) progress->SetRange(0, static_cast<int32_t>(std::min<int64_t>(lines + 1, INT32_MAX)));

  const int64_t step = std::max<int32_t>(layout.stepWidth, 1);
  int64_t position = layout.firstPos;
  rows.reserve(rows.size() + static_cast<size_t>(lines));
  store_.ReserveFor(read);
  const std::vector<WrittenField> fields = WrittenFieldsOf(bomKeys);
  for (size_t g = 0; g < groups.size(); ++g) {
    CategoryList& list = *groups[g].list;
    if (list.empty()) continue;
    if (g > 0) {
      position += layout.freeNum;
      rows.insert(rows.end(), static_cast<size_t>(gapRows), Line{});
    }
    const std::vector<uint32_t> order = SortedByKey(read, list, groups[g].key);
    for (size_t k = 0; k < order.size(); ++k) {
      PrefetchAhead(service, read, order, k);
      const uint32_t row = order[k];
      const std::string itemNumber = NumberText(position);
      FillRowDataFromItem(fields, read, row);
      service.SetRowData(read.RowId(row), itemNumber,
                         QuantityOf(read.Text(row, BomText::kQuantity)), bomKeys);
      rows.push_back(Line{store_.CopyRow(read, row), position});
      position += step;
    }
    list.clear();
  }
  return position;
}

void CBomRows::NumberDiscarded(CBomService& service, const std::vector<DiscardedRow>& discarded,
                               int64_t next, const BomLayout& layout) {
  const int64_t step = std::max<int32_t>(layout.stepWidth, 1);
  const BomTextMap keepEverything;
  for (const DiscardedRow& row : discarded) {
    service.SetRowData(row.rowId, std::to_string(next), row.quantity, keepEverything);
    next += step;
  }
}

CBomItem* CBomRows::GetRow(size_t index) const {
  if (!shown_) shown_ = std::make_unique<CBomItem>();
  if (index == shownLine_) return shown_.get();
  const Line& line = rows[index];
  CBomItem& item = *shown_;
  if (line.row == Line::kGap) {
    for (size_t t = 0; t < kBomTextCount; ++t) (item.*ItemFieldOf(static_cast<BomText>(t))).clear();
    item.hasUserId = item.hasGupi = item.hasOtherData = 0;
    item.rowId = AcDbObjectId::kNull;
  } else {
    store_.Fill(line.row, item);
    item.itemNumber = NumberText(line.position);
  }
  shownLine_ = index;
  return shown_.get();
}

void CBomRows::DeleteRows() {
  rows.clear();
  store_.Clear();
  shownLine_ = SIZE_MAX;
}

bool CBomRows::ReadRow(CBomService& service, AcDbObjectId row, BomRowStore& store) {
  store.BeginRow(row);
  std::string itemNumber;
  int32_t quantity = 0;
  // A quantity that is no whole number comes as its stored text under QTY; it is the
  // row's quantity, not row data, so it neither fills a field nor counts as data.
  bool quantityText = false;
  const int status = service.VisitRowData(
      row, itemNumber, quantity, [&](std::string_view key, std::string_view value) {
        if (FillItemFromRowData(key, value, store)) quantityText = true;
      });
  if (status != 0) {
    store.DropLastRow();
    return false;
  }
  store.SetText(BomText::kItemNumber, itemNumber);
  if (!quantityText) {
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, quantity).ptr;
    store.SetText(BomText::kQuantity, std::string_view(text, static_cast<size_t>(end - text)));
  }
  return true;
}

bool CBomRows::FillItemFromRowData(std::string_view key, std::string_view value,
                                   BomRowStore& store) {
  if (key == kQuantityKey) {
    store.SetText(BomText::kQuantity, value);
    return true;
  }
  store.AddRowData(key, value);
  return false;
}

std::vector<CBomRows::WrittenField> CBomRows::WrittenFieldsOf(BomTextMap& keys) {
  static const std::map<std::string, BomText> written = {
      {"QTY", BomText::kQuantity},         {"USERID", BomText::kUserId},
      {"DESCR", BomText::kDescr},          {"DESCR2", BomText::kDescr2},
      {"STANDARD", BomText::kStandard},    {"STANDARD2", BomText::kStandard2},
      {"USER1", BomText::kUser1},          {"USER2", BomText::kUser2},
      {"USER3", BomText::kUser3},
  };
  std::vector<WrittenField> fields;
  for (auto& [key, value] : keys) {
    const auto field = written.find(key);
    fields.push_back({&value, field != written.end() ? std::optional(field->second) : std::nullopt});
  }
  return fields;
}

void CBomRows::FillRowDataFromItem(const std::vector<WrittenField>& fields,
                                   const BomRowStore& store, uint32_t row) {
  for (const WrittenField& f : fields) {
    if (f.text) {
      f.value->assign(store.Text(row, *f.text));
    } else {
      f.value->clear();
    }
  }
}

bool CBomRows::ReadBomRow(CBomService& service, AcDbObjectId row, CBomItem& item) {
  BomRowStore store;
  if (!ReadRow(service, row, store)) return false;
  store.Fill(0, item);
  return true;
}
