#pragma once
// The rows of one read of the BOM, kept compactly until a caller asks for an item: every
// text of every row in one buffer, each row a few words that name its texts. 100,000 rows
// take some 15 MB here against some 80 MB as items.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cad/db.h"
#include "drawing/bom_item.h"

// The texts of an item, in the order of CBomItem's fields.
enum class BomText : uint8_t {
  kGupi,
  kItemNumber,
  kQuantity,
  kUserId,
  kDescr,
  kDescr2,
  kStandard,
  kStandard2,
  kMaterial,
  kMaterial2,
  kMass,
  kPrice,
  kDim,
  kUser1,
  kUser2,
  kUser3,
  kUser4,
  kUser5,
  kUser6,
  kUser7,
  kUser8,
  kName,
};
inline constexpr size_t kBomTextCount = static_cast<size_t>(BomText::kName) + 1;

// The item field that holds `text`.
std::string CBomItem::*ItemFieldOf(BomText text);

class BomRowStore {
 public:
  // Starts a row; the texts and values set until the next BeginRow are the new row's.
  // Returns its position, by which the row is reached afterwards.
  uint32_t BeginRow(AcDbObjectId rowId);
  // Forgets the row begun last, with its texts (a row that could not be read, or one that
  // is left out).
  void DropLastRow();
  // The row's `text` (of the row begun last); a text set again replaces the one before.
  void SetText(BomText text, std::string_view value);
  // Row data of the row begun last, as the reader takes it: a non-empty value under a key
  // of an item field fills that field; any non-empty value makes the row one with other
  // data unless it has a USERID or a GUPI by then (CBomItem's flags).
  void AddRowData(std::string_view key, std::string_view value);
  // Appends a copy of row `row` of `from` (texts, flags, row id); returns its position here.
  uint32_t CopyRow(const BomRowStore& from, uint32_t row);
  // Makes room for as many rows and texts as `other` holds.
  void ReserveFor(const BomRowStore& other);

  size_t RowCount() const { return rows_.size(); }
  AcDbObjectId RowId(uint32_t row) const { return rows_[row].rowId; }
  // The row's text; empty when it has none. Valid until the store changes.
  std::string_view Text(uint32_t row, BomText text) const {
    const Row& r = rows_[row];
    if ((r.texts & Bit(text)) == 0) return {};
    const Span& span = texts_[r.firstText + CountBits(r.texts & (Bit(text) - 1))];
    return std::string_view(chars_.get() + r.begin + span.offset, span.size);
  }
  PartCategory Category(uint32_t row) const;
  // Every field of `item` from the row: the texts it has, the others empty, and the flags.
  void Fill(uint32_t row, CBomItem& item) const;
  // A hint that the row is reached soon, which changes nothing: starts loading its words,
  // or with `texts` its texts (the words should have been hinted a while before).
  void Prefetch(uint32_t row, bool texts) const;
  void Clear();

 private:
  // The texts of a row follow each other in texts_ in the order of BomText, so that the
  // bits of `texts` below a text's own bit count the texts before it.
  struct Row {
    AcDbObjectId rowId;
    uint32_t firstText = 0;  // in texts_
    uint64_t begin = 0;      // of its characters in chars_
    uint32_t texts = 0;      // bit t: the row has BomText t
    uint8_t hasUserId = 0, hasGupi = 0, hasOtherData = 0;
  };
  struct Span {
    uint32_t offset;  // from the row's begin
    uint32_t size;
    BomText text;
  };
  static uint32_t Bit(BomText text) { return uint32_t{1} << static_cast<unsigned>(text); }
  // The number of bits set; std::popcount is a library call where the target is not known
  // to have an instruction for it, as here.
  static uint32_t CountBits(uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return (x * 0x01010101u) >> 24;
  }
  void GrowChars(size_t capacity);
  void AppendChars(std::string_view text);

  std::vector<Row> rows_;
  std::vector<Span> texts_;
  // The characters of all texts, one after the other; grown without clearing.
  std::unique_ptr<char[]> chars_;
  size_t charCount_ = 0;
  size_t charCapacity_ = 0;
};
