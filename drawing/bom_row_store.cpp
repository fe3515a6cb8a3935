#include "drawing/bom_row_store.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr std::string CBomItem::*kItemFields[kBomTextCount] = {
    &CBomItem::gupi,     &CBomItem::itemNumber, &CBomItem::quantity,  &CBomItem::userId,
    &CBomItem::descr,    &CBomItem::descr2,     &CBomItem::standard,  &CBomItem::standard2,
    &CBomItem::material, &CBomItem::material2,  &CBomItem::mass,      &CBomItem::price,
    &CBomItem::dim,      &CBomItem::user1,      &CBomItem::user2,     &CBomItem::user3,
    &CBomItem::user4,    &CBomItem::user5,      &CBomItem::user6,     &CBomItem::user7,
    &CBomItem::user8,    &CBomItem::name,
};

// The text that row data under `key` fills; none for a key the item has no field of.
std::optional<BomText> TextOfKey(std::string_view key) {
  struct Field {
    std::string_view key;
    BomText text;
  };
  static constexpr Field kFields[] = {
      {"GUPI", BomText::kGupi},           {"USERID", BomText::kUserId},
      {"DESCR", BomText::kDescr},         {"DESCR2", BomText::kDescr2},
      {"STANDARD", BomText::kStandard},   {"STANDARD2", BomText::kStandard2},
      {"MATERIAL", BomText::kMaterial},   {"MATERIAL2", BomText::kMaterial2},
      {"MASS", BomText::kMass},           {"PRICE", BomText::kPrice},
      {"DIM", BomText::kDim},             {"USER1", BomText::kUser1},
      {"USER2", BomText::kUser2},         {"USER3", BomText::kUser3},
      {"USER4", BomText::kUser4},         {"USER5", BomText::kUser5},
      {"USER6", BomText::kUser6},         {"USER7", BomText::kUser7},
      {"USER8", BomText::kUser8},         {"NAME", BomText::kName},
  };
  if (key.empty()) return std::nullopt;
  for (const Field& f : kFields) {
    // Ten keys have five characters: the first one tells most of them apart.
    if (f.key.size() == key.size() && f.key[0] == key[0] && f.key == key) return f.text;
  }
  return std::nullopt;
}

}  // namespace

std::string CBomItem::*ItemFieldOf(BomText text) { return kItemFields[static_cast<size_t>(text)]; }

uint32_t BomRowStore::BeginRow(AcDbObjectId rowId) {
  Row row;
  row.rowId = rowId;
  row.firstText = static_cast<uint32_t>(texts_.size());
  row.begin = charCount_;
  rows_.push_back(row);
  return static_cast<uint32_t>(rows_.size() - 1);
}

void BomRowStore::DropLastRow() {
  if (rows_.empty()) return;
  texts_.resize(rows_.back().firstText);
  charCount_ = rows_.back().begin;
  rows_.pop_back();
}

void BomRowStore::GrowChars(size_t capacity) {
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (charCount_ > 0) std::memcpy(grown.get(), chars_.get(), charCount_);
  chars_ = std::move(grown);
  charCapacity_ = capacity;
}

void BomRowStore::AppendChars(std::string_view text) {
  if (charCount_ + text.size() > charCapacity_) {
    GrowChars(std::max({charCapacity_ * 2, charCount_ + text.size(), size_t{4096}}));
  }
  if (!text.empty()) std::memcpy(chars_.get() + charCount_, text.data(), text.size());
  charCount_ += text.size();
}

void BomRowStore::SetText(BomText text, std::string_view value) {
  Row& row = rows_.back();
  const Span span{static_cast<uint32_t>(charCount_ - row.begin), static_cast<uint32_t>(value.size()), text};
  AppendChars(value);
  if ((row.texts & Bit(text)) != 0) {
    for (size_t i = row.firstText; i < texts_.size(); ++i) {
      if (texts_[i].text == text) texts_[i] = span;
    }
    return;
  }
  texts_.push_back(span);
  row.texts |= Bit(text);
  // Kept in the order of BomText; most rows bring their pairs in one order, so that a new
  // text seldom moves.
  for (size_t i = texts_.size() - 1; i > row.firstText && texts_[i - 1].text > text; --i) {
    std::swap(texts_[i - 1], texts_[i]);
  }
}

void BomRowStore::AddRowData(std::string_view key, std::string_view value) {
  if (value.empty()) return;
  if (const std::optional<BomText> text = TextOfKey(key)) {
    SetText(*text, value);
    if (*text == BomText::kGupi) rows_.back().hasGupi = 1;
    if (*text == BomText::kUserId) rows_.back().hasUserId = 1;
  }
  // USERID and GUPI take only non-empty values, so their flags say whether they are empty.
  Row& row = rows_.back();
  row.hasOtherData = row.hasUserId == 0 && row.hasGupi == 0 ? 1 : 0;
}

uint32_t BomRowStore::CopyRow(const BomRowStore& from, uint32_t row) {
  const Row& source = from.rows_[row];
  const Span* first = from.texts_.data() + source.firstText;
  const Span* last = first + CountBits(source.texts);
  // The row's characters lie together, from its begin to the end of its last text.
  size_t size = 0;
  for (const Span* span = first; span != last; ++span) size = std::max<size_t>(size, span->offset + span->size);
  Row copy = source;
  copy.firstText = static_cast<uint32_t>(texts_.size());
  copy.begin = charCount_;
  texts_.insert(texts_.end(), first, last);
  AppendChars(std::string_view(from.chars_.get() + source.begin, size));
  rows_.push_back(copy);
  return static_cast<uint32_t>(rows_.size() - 1);
}

void BomRowStore::ReserveFor(const BomRowStore& other) {
  rows_.reserve(rows_.size() + other.rows_.size());
  texts_.reserve(texts_.size() + other.texts_.size());
  if (charCount_ + other.charCount_ > charCapacity_) GrowChars(charCount_ + other.charCount_);
}

PartCategory BomRowStore::Category(uint32_t row) const {
  const Row& r = rows_[row];
  return CategoryOf(r.hasUserId == 1, r.hasOtherData == 1, r.hasGupi == 1);
}

void BomRowStore::Fill(uint32_t row, CBomItem& item) const {
  const Row& r = rows_[row];
  const Span* span = texts_.data() + r.firstText;
  for (size_t t = 0; t < kBomTextCount; ++t) {
    std::string& field = item.*kItemFields[t];
    if ((r.texts & Bit(static_cast<BomText>(t))) == 0) {
      field.clear();
      continue;
    }
    field.assign(chars_.get() + r.begin + span->offset, span->size);
    ++span;
  }
  item.hasUserId = r.hasUserId;
  item.hasGupi = r.hasGupi;
  item.hasOtherData = r.hasOtherData;
  item.rowId = r.rowId;
}

void BomRowStore::Prefetch(uint32_t row, bool texts) const {
  const Row* r = rows_.data() + row;
  if (!texts) {
    __builtin_prefetch(r);
    return;
  }
  const Span* first = texts_.data() + r->firstText;
  __builtin_prefetch(first);
  if (r->texts != 0) __builtin_prefetch(first + CountBits(r->texts) - 1);
  __builtin_prefetch(chars_.get() + r->begin);
}

void BomRowStore::Clear() {
  rows_.clear();
  texts_.clear();
  chars_.reset();
  charCount_ = charCapacity_ = 0;
}
