#include "drawing/bom_rows.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "cad/ads.h"
#include "os/text.h"
#include "settings/export_settings.h"

namespace {

struct Group {
  int32_t index;
  CBomRows::CategoryList* list;
  std::string CBomItem::*key;
};

// The positions of the list's items in the order of their keys; equal keys keep their order.
// Keys of at most 16 ASCII characters (most of them) are compared as two numbers held in the
// index itself, which orders them as their character codes do; others by their texts.
std::vector<uint32_t> SortedByKey(const CBomRows::CategoryList& list,
                                  std::string CBomItem::*key) {
  // 24 bytes, so that the sort moves little; a key that is not packed is read from its item.
  struct Entry {
    uint64_t high = 0;  // the first 8 characters, the first in the highest byte
    uint64_t low = 0;   // the next 8
    uint32_t position = 0;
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
    const std::string_view text = (*list[i]).*key;
    entry.position = static_cast<uint32_t>(i);
    // No key holds a NUL character, so a shorter key padded with zeros sorts first.
    entry.packed = text.size() <= 16 && std::all_of(text.begin(), text.end(), [](char c) {
                     return c != '\0' && static_cast<unsigned char>(c) < 0x80;
                   });
    if (entry.packed) {
      entry.high = pack(text, 0);
      entry.low = pack(text, 8);
    }
  }
  std::stable_sort(index.begin(), index.end(), [&list, key](const Entry& a, const Entry& b) {
    if (a.packed && b.packed) return a.high != b.high ? a.high < b.high : a.low < b.low;
    return os::LessInWindows1252Order((*list[a.position]).*key, (*list[b.position]).*key);
  });
  std::vector<uint32_t> sorted;
  sorted.reserve(index.size());
  for (const Entry& entry : index) sorted.push_back(entry.position);
  return sorted;
}

// The item fields that the write-back sends, each beside the key map's value it fills.
struct WrittenField {
  std::string* value;
  const std::string CBomItem::*field;  // nullptr: the value is sent empty
};

// For each key of `keys`, the item field whose text the write-back sends under it.
std::vector<WrittenField> WrittenFields(BomTextMap& keys) {
  static const std::map<std::string, std::string CBomItem::*> written = {
      {"QTY", &CBomItem::quantity},         {"USERID", &CBomItem::userId},
      {"DESCR", &CBomItem::descr},          {"DESCR2", &CBomItem::descr2},
      {"STANDARD", &CBomItem::standard},    {"STANDARD2", &CBomItem::standard2},
      {"USER1", &CBomItem::user1},          {"USER2", &CBomItem::user2},
      {"USER3", &CBomItem::user3},
  };
  std::vector<WrittenField> fields;
  for (auto& [key, value] : keys) {
    const auto field = written.find(key);
    fields.push_back({&value, field != written.end() ? field->second : nullptr});
  }
  return fields;
}

void FillWrittenFields(const std::vector<WrittenField>& fields, const CBomItem& item) {
  for (const WrittenField& f : fields) {
    if (f.field != nullptr) {
      f.value->assign(item.*(f.field));
    } else {
      f.value->clear();
    }
  }
}

// The rows are written back in the order of their keys, which is random in memory. So that
// their misses overlap, what the write-back of a row some steps ahead reaches starts
// loading now: the texts of its item that the write-back reads and writes, then its
// record, then the record's groups. Only those lines, so that the loads in flight stay few.
void PrefetchAhead(CBomService& service, const CBomRows::CategoryList& list,
                   const std::vector<uint32_t>& order, size_t k,
                   const std::vector<WrittenField>& fields) {
  constexpr size_t kItemAhead = 24, kRecordAhead = 16, kGroupsAhead = 8;
  if (k + kItemAhead < order.size()) {
    const CBomItem& item = *list[order[k + kItemAhead]];
    __builtin_prefetch(&item.itemNumber);
    __builtin_prefetch(&item.rowId);
    for (const WrittenField& f : fields) {
      if (f.field != nullptr) __builtin_prefetch(&(item.*(f.field)));
    }
  }
  if (k + kRecordAhead < order.size()) service.PrefetchRow(list[order[k + kRecordAhead]]->rowId, false);
  if (k + kGroupsAhead < order.size()) service.PrefetchRow(list[order[k + kGroupsAhead]]->rowId, true);
}

// The write-back sends the quantity as the BOM manager reported it: the number of a
// whole-number text, and 0 for a text that travelled as it stands ("1.5", "ca. 2"), which
// the manager reports as 0 and so keeps as stored.
int32_t QuantityOf(const std::string& quantity) {
  int32_t value = 0;
  const char* end = quantity.data() + quantity.size();
  const auto [last, error] = std::from_chars(quantity.data(), end, value);
  return error == std::errc() && last == end ? value : 0;
}

// The item field that row data under `key` fills; nullptr for a key the item has no field of.
std::string CBomItem::*FieldOf(std::string_view key) {
  struct Field {
    std::string_view key;
    std::string CBomItem::*field;
  };
  static constexpr Field kFields[] = {
      {"GUPI", &CBomItem::gupi},         {"USERID", &CBomItem::userId},
      {"DESCR", &CBomItem::descr},       {"DESCR2", &CBomItem::descr2},
      {"STANDARD", &CBomItem::standard}, {"STANDARD2", &CBomItem::standard2},
      {"MATERIAL", &CBomItem::material}, {"MATERIAL2", &CBomItem::material2},
      {"MASS", &CBomItem::mass},         {"PRICE", &CBomItem::price},
      {"DIM", &CBomItem::dim},           {"USER1", &CBomItem::user1},
      {"USER2", &CBomItem::user2},       {"USER3", &CBomItem::user3},
      {"USER4", &CBomItem::user4},       {"USER5", &CBomItem::user5},
      {"USER6", &CBomItem::user6},       {"USER7", &CBomItem::user7},
      {"USER8", &CBomItem::user8},       {"NAME", &CBomItem::name},
  };
  for (const Field& f : kFields) {
    // Ten keys have five characters: the first one tells most of them apart.
    if (f.key.size() == key.size() && f.key[0] == key[0] && f.key == key) return f.field;
  }
  return nullptr;
}

}  // namespace

bool CBomRows::SortKeyLess::operator()(const std::string& a, const std::string& b) const {
  return os::LessInWindows1252Order(a, b);
}

BomLayout BomLayoutOf(const ExportSettings& settings) {
  return BomLayout{settings.PartListFirstPos, settings.PartListStepWidth, settings.PartListFreeNum,
                   settings.PartListFreeRows, settings.PartListIndexFt,  settings.PartListIndexKt,
                   settings.PartListIndexNt};
}

void CBomRows::ReadBom(CBomService* service, const BomLayout& layout, CBomProgress* progress) {
  exportedCount = 0;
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
  std::vector<DiscardedRow> discarded;
  for (; !iterator->done(); iterator->step()) {
    auto item = std::make_unique<CBomItem>();
    ReadBomRow(*service, iterator->rowId(), *item);
    switch (CategoryOf(*item)) {
      case PartCategory::Manufactured:
        InsertManufactured(std::move(item));
        break;
      case PartCategory::Purchased:
        InsertPurchased(std::move(item));
        break;
      case PartCategory::Standard:
        InsertStandard(std::move(item));
        break;
      case PartCategory::None:
        // Destroyed here; not counted. A number it carries is given anew below.
        if (!item->rowId.isNull() && !item->itemNumber.empty()) {
          discarded.push_back({item->rowId, QuantityOf(item->quantity)});
        }
        continue;
    }
    ++exportedCount;
  }
  iterator.reset();
  const int64_t next = LayOut(*service, layout, progress);
  NumberDiscarded(*service, discarded, next, layout);
  manufacturedRows.clear();
  purchasedRows.clear();
  standardRows.clear();
  bomKeys.clear();
}

int64_t CBomRows::LayOut(CBomService& service, const BomLayout& layout, CBomProgress* progress) {
  std::array<Group, 3> groups = {Group{layout.indexFt, &manufacturedRows, &CBomItem::userId},
                                 Group{layout.indexKt, &purchasedRows, &CBomItem::standard},
                                 Group{layout.indexNt, &standardRows, &CBomItem::standard}};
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
  const std::vector<WrittenField> fields = WrittenFields(bomKeys);
  for (size_t g = 0; g < groups.size(); ++g) {
    CategoryList& list = *groups[g].list;
    if (list.empty()) continue;
    if (g > 0) {
      position += layout.freeNum;
      for (int64_t i = 0; i < gapRows; ++i) rows.push_back(std::make_unique<CBomItem>());
    }
    const std::vector<uint32_t> order = SortedByKey(list, groups[g].key);
    for (size_t k = 0; k < order.size(); ++k) {
      PrefetchAhead(service, list, order, k, fields);
      std::unique_ptr<CBomItem> item = std::move(list[order[k]]);
      item->itemNumber = std::to_string(position);
      FillWrittenFields(fields, *item);
      service.SetRowData(item->rowId, item->itemNumber, QuantityOf(item->quantity), bomKeys);
      rows.push_back(std::move(item));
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

void CBomRows::DeleteRows() {
  while (!rows.empty()) rows.pop_back();
}

bool CBomRows::ReadBomRow(CBomService& service, AcDbObjectId row, CBomItem& item) {
  std::string itemNumber;
  int32_t quantity = 0;
  // A quantity that is no whole number comes as its stored text under QTY; it is the
  // row's quantity, not row data, so it neither fills a field nor counts as data.
  bool quantityText = false;
  const int status = service.VisitRowData(
      row, itemNumber, quantity, [&](std::string_view key, std::string_view value) {
        if (key == kQuantityKey) {
          item.quantity.assign(value);
          quantityText = true;
        } else {
          FillField(key, value, item);
        }
      });
  if (status != 0) return false;
  item.itemNumber = std::move(itemNumber);
  if (!quantityText) item.quantity = std::to_string(quantity);
  item.rowId = row;
  return true;
}

void CBomRows::FillItemFromRowData(const BomTextMap& data, CBomItem& item) {
  for (const auto& [key, value] : data) FillField(key, value, item);
}

// The item's field of `key` takes a non-empty value; any non-empty value makes the item
// one with other data unless it has a USERID or a GUPI. The pairs of a row may come in any
// order: each key names its own field, and what the flags say at the last non-empty value
// is what they say after all of them.
void CBomRows::FillField(std::string_view key, std::string_view value, CBomItem& item) {
  if (value.empty()) return;
  if (std::string CBomItem::*field = FieldOf(key)) {
    (item.*field).assign(value);
    if (field == &CBomItem::gupi) item.hasGupi = 1;
    if (field == &CBomItem::userId) item.hasUserId = 1;
  }
  item.hasOtherData = item.userId.empty() && item.gupi.empty() ? 1 : 0;
}

void CBomRows::FillRowDataFromItem(BomTextMap& keys, const CBomItem& item) {
  FillWrittenFields(WrittenFields(keys), item);
}

void CBomRows::InsertManufactured(std::unique_ptr<CBomItem> item) {
  manufacturedRows.push_back(std::move(item));
}

void CBomRows::InsertPurchased(std::unique_ptr<CBomItem> item) {
  purchasedRows.push_back(std::move(item));
}

void CBomRows::InsertStandard(std::unique_ptr<CBomItem> item) {
  standardRows.push_back(std::move(item));
}
