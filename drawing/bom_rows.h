#pragma once
// The BOM reader: reads every row of the drawing's BOM, classifies and sorts the rows,
// numbers them, writes the new numbers back into the drawing, and lays the groups out as
// the worksheet lines of the export. The finish page of the export wizard owns one.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/bom_item.h"
#include "drawing/bom_row_store.h"
#include "drawing/bom_service.h"

// The settings that shape the numbering and the layout.
struct BomLayout {
  int32_t firstPos = 1;   // PartListFirstPos
  int32_t stepWidth = 1;  // PartListStepWidth: numbers within a group differ by it (< 1 as 1)
  int32_t freeNum = 0;    // PartListFreeNum: numbers skipped before a group
  int32_t freeRows = 0;   // PartListFreeRows: gap lines before a group
  // PartListIndexFt, PartListIndexKt, PartListIndexNt: the groups are laid out in the order
  // of these indexes; equal indexes keep the order manufactured, purchased, standard.
  int32_t indexFt = 1;
  int32_t indexKt = 2;
  int32_t indexNt = 3;
};

class ExportSettings;
// The layout that the settings give.
BomLayout BomLayoutOf(const ExportSettings& settings);

// The finish page's progress control, as far as the reader uses it.
class CBomProgress {
 public:
  virtual ~CBomProgress() = default;
  virtual void SetRange(int32_t lower, int32_t upper) = 0;
};

class CBomRows {
 public:
  // A category list in the order of insertion: the rows' places in the compact store of
  // the rows as read. The lay-out sorts it by its key (the manufactured parts'
  // USERID, the others' STANDARD) with a stable sort of an index of the keys, so that equal
  // keys keep the order of insertion. Keys compare ordinally by the character codes of the
  // host's code page (os::LessInWindows1252Order), case-sensitively; the empty key first.
  using CategoryList = std::vector<uint32_t>;

  CBomRows() = default;
  virtual ~CBomRows() = default;
  CBomRows(const CBomRows&) = delete;
  CBomRows& operator=(const CBomRows&) = delete;

  // Reads, classifies, sorts and numbers all rows; afterwards the reader holds the
  // worksheet lines and the category lists are empty. Rows left out (no values) that carry
  // an item number are numbered after the last line's number, so that no number is stored
  // twice. Failures are printed on the command line and leave no lines. A missing service
  // counts as a drawing without BOM. The lines are kept compactly; an item is made for a
  // line only when GetRow asks for it.
  void ReadBom(CBomService* service, const BomLayout& layout, CBomProgress* progress);
  // The line at `index` as an item (a gap line has every text empty and a null row id); the
  // caller keeps the index below RowCount(). The reader makes it on demand into one item
  // of its own, so the item stays valid and keeps what it says only until GetRow is asked
  // for another line, or until DeleteRows or ReadBom; changes made to it are not kept.
  // Asking for the lines in order makes each line's texts once.
  CBomItem* GetRow(size_t index) const;
  size_t RowCount() const { return rows.size(); }
  // Forgets every line.
  void DeleteRows();

  // One step of ReadBom: reads the row into `item`, every field of which it sets (the
  // texts the row has, the others empty); false, with `item` as it was, when the row cannot
  // be read. It takes the quantity as the manager reports it: the decimal whole number, or
  // the stored text itself when the row data carries it under kQuantityKey (a QTY such as
  // "1.5" or "ca. 2", which the whole number cannot hold).
  static constexpr const char* kQuantityKey = "QTY";
  static bool ReadBomRow(CBomService& service, AcDbObjectId row, CBomItem& item);

  CategoryList manufacturedRows;
  CategoryList purchasedRows;
  CategoryList standardRows;
  int32_t exportedCount = 0;
  BomTextMap bomKeys;  // the BOM's key map, sent with every write-back

 private:
  // A worksheet line: a row of store_ with its new number, or a gap line.
  struct Line {
    static constexpr uint32_t kGap = UINT32_MAX;
    uint32_t row = kGap;
    int64_t position = 0;
  };
  // A row left out for want of data that carries an item number.
  struct DiscardedRow {
    AcDbObjectId rowId;
    int32_t quantity = 0;
  };
  // A value of the key map that the write-back sends, and the row's text it is given
  // (none: the value is sent empty).
  struct WrittenField {
    std::string* value;
    std::optional<BomText> text;
  };
  // Reads the row into the store as its last row; false, with the store as it was, when
  // the row cannot be read.
  static bool ReadRow(CBomService& service, AcDbObjectId row, BomRowStore& store);
  // One pair of the row data of the row begun last in `store`: a pair under kQuantityKey is
  // the row's quantity text and returns true; any other fills the row as
  // BomRowStore::AddRowData says and returns false.
  static bool FillItemFromRowData(std::string_view key, std::string_view value,
                                  BomRowStore& store);
  // The key map's values for the write-back, found once per read: QTY, USERID, DESCR, DESCR2,
  // STANDARD, STANDARD2 and USER1 to USER3 are given the row's texts, every other key the
  // empty text; no key is added or removed.
  static std::vector<WrittenField> WrittenFieldsOf(BomTextMap& keys);
  // Gives the key map's values (through `fields`) the texts of row `row` of `store`.
  static void FillRowDataFromItem(const std::vector<WrittenField>& fields,
                                  const BomRowStore& store, uint32_t row);
  // Row `row` of the rows read joins its category list. The lists keep the order of
  // insertion; the lay-out's stable sort by key then orders them as inserting each row
  // before the first one with a greater key would.
  void InsertManufactured(uint32_t row) { manufacturedRows.push_back(row); }
  void InsertPurchased(uint32_t row) { purchasedRows.push_back(row); }
  void InsertStandard(uint32_t row) { standardRows.push_back(row); }
  // Numbers and lays out the groups; returns the number that would come next.
  // The lines' rows are copied from `read` into the reader's store in line order, so that
  // the lines are reached one after the other in memory.
  int64_t LayOut(CBomService& service, const BomRowStore& read, const BomLayout& layout,
                 CBomProgress* progress);
  // So that no number is stored twice, rows left out that carry an item number take the
  // numbers after the last one given (from `next`, by the step width), in drawing order;
  // every other stored value stays.
  static void NumberDiscarded(CBomService& service, const std::vector<DiscardedRow>& discarded,
                              int64_t next, const BomLayout& layout);

  BomRowStore store_;  // the rows of the lines, in line order
  std::vector<Line> rows;  // the worksheet lines, in order: rows of store_ and gap lines
  // The item GetRow made last, and the line it shows.
  mutable std::unique_ptr<CBomItem> shown_;
  mutable size_t shownLine_ = SIZE_MAX;
};
