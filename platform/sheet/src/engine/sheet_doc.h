#pragma once
// One worksheet part. Its XML is parsed once; the rows are indexed in a sorted map on the
// first cell access. Rows that no write reached are written back from their parsed nodes
// unchanged; rows with written cells are written by a plain string writer.

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cell_address.h"
#include "engine/part_sink.h"
#include "engine/shared_strings.h"
#include "engine/stored_rows.h"

namespace sheet::engine {

enum class CellKind : uint8_t { Original, Empty, Number, SharedString, Bool };

// 16 bytes: the rows of a large sheet hold millions of these.
struct Cell {
  uint32_t col : 16 = 0;     // 1 to 16384
  CellKind kind : 8 = CellKind::Original;
  uint32_t scale : 8 = 0;    // a Number is value / 10^scale (a decimal text's places)
  uint32_t style = 0;
  union {
    int64_t value = 0;              // the number, the shared string reference or the truth value
    pugi::xml_node_struct* node;    // the parsed cell, for kind Original
  };
};
static_assert(sizeof(Cell) == 16);

class SheetDoc {
 public:
  // Parses `xml`, the sheet's part as stored; `partName` is its entry
  // ("xl/worksheets/sheet1.xml"), also used in descriptions of damage. Empty, with the
  // parser's description in `problem`, when the part is no well-formed XML.
  static std::unique_ptr<SheetDoc> Parse(std::string partName, std::string xml,
                                         std::string& problem);

  const std::string& PartName() const { return partName_; }
  pugi::xml_document& Doc() { return *doc_; }
  bool Modified() const { return modified_; }
  void MarkModified() { modified_ = true; }

  // The cell at `pos`, created with the style a new cell takes there (the row's style
  // when the row has one, otherwise the column's) when it does not exist yet. Fails when
  // the sheet's rows are damaged or the cell anchors a formula over several cells.
  Cell& CellAt(CellPos pos);

  // True when the sheet is protected (<sheetProtection sheet="1">): its locked cells
  // cannot be written then.
  bool Protected() const { return protected_; }

  // The style of the cell at `pos` as CellAt would give it, without creating the cell or
  // its row. Fails when the sheet's rows are damaged.
  uint32_t StyleAt(CellPos pos);

  // True when the cell held a shared string before it was taken by CellAt.
  static bool HoldsSharedString(const Cell& cell) {
    if (cell.kind == CellKind::SharedString) return true;
    return cell.kind == CellKind::Original && OriginalHoldsSharedString(cell);
  }

  // Marks the sheet's first view as selected tab or not.
  void SetTabSelected(bool selected);

  // Removes the stored results of the sheet's formulas, so that every program that opens
  // the file calculates them (some use stored results as they stand). True when there
  // were any.
  bool DropFormulaResults();

  // Writes the part into `sink`, row by row; the cells' shared strings are references of
  // `strings`, settled.
  void Serialize(PartSink& sink, const SharedStrings& strings);
  // True when the written part could reach 4 GiB (its zip entry needs room for that).
  bool MayReach4GiB() const;

 private:
  struct Row {
    uint32_t number = 0;
    // The style new cells of the row take (customFormat="1" with s), read once from the
    // parsed row: a list asks for it with every cell it adds.
    uint32_t style = 0;
    pugi::xml_node node;  // the parsed row; empty for a new row
    std::vector<Cell> cells;
    bool materialized = false;
    bool styled = false;  // `style` applies to the row's new cells
    bool numbered = false;  // the row had no number, the index gave it one
    // A row of the stored run, which was never parsed: its bytes in stored_.
    uint32_t storedBegin = 0;
    uint32_t storedEnd = 0;
  };
  struct ColumnStyle {
    uint32_t min = 0;
    uint32_t max = 0;
    uint32_t style = 0;
  };

  SheetDoc() = default;
  // The parsed cell's type is "s".
  static bool OriginalHoldsSharedString(const Cell& cell);
  // Parses `xml` without the bytes from `spliceAt` on for `spliceLength` into doc_.
  bool ParseStored(const std::string& xml, size_t spliceAt, size_t spliceLength,
                   std::string& problem);
  // The offset in stored_ of a name or value of the parsed part.
  std::optional<size_t> StoredOffset(const char* parsed) const;
  void BuildIndex();
  // The row's bytes as the part stored them, when they may be written back as they are:
  // a UTF-8 part without a document type, a row the engine did not change and whose
  // content pugixml would write the same way in substance (no references, no characters it
  // escapes, no formula that a save or a rename could change).
  std::optional<std::string_view> StoredBytes(const Row& row) const;
  // The row, added where it belongs if the sheet has none of that number yet. Cells come
  // line by line, so the row written last is found here without a call.
  Row& RowAt(uint32_t number) {
    if (lastRow_ < rows_.size() && rows_[lastRow_].number == number) return rows_[lastRow_];
    return FindOrAddRow(number);
  }
  Row& FindOrAddRow(uint32_t number);
  void Materialize(uint32_t rowNumber, Row& row);
  uint32_t InheritedStyle(const Row& row, uint32_t col) const;
  // The style of the first column range that holds `col`, or 0.
  uint32_t ColumnStyleOf(uint32_t col) const;
  void UpdateDimension();
  void AppendRoot(PartSink& sink);
  void AppendSheetData(PartSink& sink);
  // The sheet data as parsed, and the stored run after it: for a sheet without writes.
  void AppendParsedSheetData(PartSink& sink);
  // Rows [begin, end) of rows_; reads the sheet only, so that runs of rows can be written
  // at the same time.
  void AppendRows(PartSink& sink, size_t begin, size_t end) const;
  // About how many bytes a row takes written, to cut the rows into runs of a chunk.
  static size_t EstimatedBytes(const Row& row);
  void AppendRow(PartSink& sink, uint32_t rowNumber, const Row& row) const;
  // The number a written cell's <v> holds: a shared string's entry, any other its value.
  int64_t ValueOf(const Cell& cell) const;
  void AppendCell(std::string& out, uint32_t rowNumber, std::string_view rowDigits,
                  const Cell& cell) const;
  // The same for a sheet with a long namespace prefix, append by append; AppendCell has
  // passed on original cells and empty cells without style already.
  void AppendCellPiecewise(std::string& out, uint32_t rowNumber, const Cell& cell) const;

  std::string partName_;
  std::string stored_;  // the part as stored, for rows written back as they are
  std::unique_ptr<char[]> parsed_;  // the buffer doc_ was parsed in; it lives as long
  size_t parsedSize_ = 0;
  bool storedRows_ = false;  // stored_ may give rows (a UTF-8 part without a document type)
  // The cell-less rows that end the sheet's data, left out of what was parsed: parsed_
  // holds stored_ without the bytes from spliceAt_ on for spliceLength_.
  std::vector<StoredRow> storedRun_;
  size_t spliceAt_ = 0;
  size_t spliceLength_ = 0;
  std::unique_ptr<pugi::xml_document> doc_;
  bool modified_ = false;
  bool protected_ = false;
  bool indexed_ = false;
  pugi::xml_node sheetData_;
  std::string prefix_;  // namespace prefix of the sheet's elements ("" or "x:")
  const SharedStrings* strings_ = nullptr;  // while the sheet is written
  std::vector<Row> rows_;  // sorted by number
  size_t lastRow_ = 0;     // index of the row written last: cells come line by line
  size_t lastRowCells_ = 0;  // cells of the row written last: a new row makes room for as many
  size_t cellCount_ = 0;
  std::vector<ColumnStyle> columnStyles_;
  // The style of columns 1 to kFirstColumns - 1 (index 0 unused), from columnStyles_.
  static constexpr uint32_t kFirstColumns = 64;
  std::vector<uint32_t> firstColumnStyles_;
  CellPos writtenMin_{kMaxRow + 1, kMaxColumn + 1};
  CellPos writtenMax_{0, 0};
};

}  // namespace sheet::engine
