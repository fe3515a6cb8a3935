#include "engine/sheet_doc.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/engine_error.h"
#include "engine/xml_util.h"

namespace sheet::engine {
namespace {

bool IsTrue(const pugi::xml_attribute& attr) {
  const std::string_view v = attr.value();
  return v == "1" || v == "true";
}

void AppendNumber(std::string& out, int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Reads "A1:C5" or "A1" into its corners; false when it is neither.
bool ParseArea(std::string_view ref, CellPos& first, CellPos& last) {
  const size_t colon = ref.find(':');
  const auto a = ParseCellAddress(ref.substr(0, colon));
  const auto b = colon == std::string_view::npos ? a : ParseCellAddress(ref.substr(colon + 1));
  if (!a || !b) return false;
  first = *a;
  last = *b;
  return true;
}

}  // namespace

std::unique_ptr<SheetDoc> SheetDoc::Parse(std::string partName, std::string xml,
                                           std::string& problem) {
  std::unique_ptr<SheetDoc> sheet(new SheetDoc());
  sheet->partName_ = std::move(partName);
  // The cell-less rows that end the sheet's data are indexed from the stored bytes; the
  // parser gets the part without them.
  std::optional<StoredRun> run = FindStoredRun(xml);
  if (run && !sheet->ParseStored(xml, run->begin, run->end - run->begin, problem)) run.reset();
  // Parsed in a copy, since parsing in place overwrites what it reads: the part as stored
  // stays, and the names and values of the parsed nodes tell where they stand in it. A
  // part that does not parse without its run is parsed whole, which says what is wrong.
  if (!run && !sheet->ParseStored(xml, 0, 0, problem)) return nullptr;
  if (run) sheet->storedRun_ = std::move(run->rows);
  sheet->stored_ = std::move(xml);
  const pugi::xml_node root = sheet->doc_->document_element();
  // A part in another encoding was converted and its nodes point elsewhere; entities that a
  // document type declares are gone from the written part.
  const std::optional<size_t> rootAt = sheet->StoredOffset(root.name());
  sheet->storedRows_ = rootAt && *rootAt > 0 &&
                       std::string_view(sheet->stored_).substr(0, *rootAt).find("<!DOCTYPE") ==
                           std::string_view::npos;
  const pugi::xml_node protection = ChildByLocalName(root, "sheetProtection");
  sheet->protected_ = IsTrue(protection.attribute("sheet"));
  sheet->sheetData_ = ChildByLocalName(root, "sheetData");
  return sheet;
}

bool SheetDoc::ParseStored(const std::string& xml, size_t spliceAt, size_t spliceLength,
                           std::string& problem) {
  spliceAt_ = spliceAt;
  spliceLength_ = spliceLength;
  parsedSize_ = xml.size() - spliceLength;
  parsed_ = std::make_unique_for_overwrite<char[]>(parsedSize_ + 1);
  std::memcpy(parsed_.get(), xml.data(), spliceAt);
  std::memcpy(parsed_.get() + spliceAt, xml.data() + spliceAt + spliceLength,
              xml.size() - spliceAt - spliceLength);
  doc_ = std::make_unique<pugi::xml_document>();
  problem = ParseXmlInPlace(*doc_, parsed_.get(), parsedSize_);
  return problem.empty();
}

std::optional<size_t> SheetDoc::StoredOffset(const char* parsed) const {
  // Compared as addresses: only a pointer into the buffer has a place in the part.
  const auto at = reinterpret_cast<uintptr_t>(parsed);
  const auto begin = reinterpret_cast<uintptr_t>(parsed_.get());
  if (at < begin || at >= begin + parsedSize_) return std::nullopt;
  const auto offset = static_cast<size_t>(at - begin);
  return offset < spliceAt_ ? offset : offset + spliceLength_;
}

void SheetDoc::BuildIndex() {
  const pugi::xml_node root = doc_->document_element();
  prefix_ = NamePrefix(root);
  rows_.clear();
  columnStyles_.clear();
  sheetData_ = ChildByLocalName(root, "sheetData");
  if (!sheetData_) Fail("Das Tabellenblatt " + partName_ + " ist beschädigt: sheetData fehlt.");
  for (pugi::xml_node cols = root.first_child(); cols; cols = cols.next_sibling()) {
    if (LocalName(cols) != "cols") continue;
    for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
      if (LocalName(col) != "col" || !col.attribute("style")) continue;
      columnStyles_.push_back({col.attribute("min").as_uint(), col.attribute("max").as_uint(),
                               col.attribute("style").as_uint()});
    }
  }
  // A list asks for its columns' styles with every cell it adds.
  firstColumnStyles_.assign(kFirstColumns, 0);
  for (uint32_t col = 1; col < kFirstColumns; ++col) firstColumnStyles_[col] = ColumnStyleOf(col);
  uint32_t previous = 0;
  for (pugi::xml_node row = sheetData_.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element || LocalName(row) != "row") continue;
    pugi::xml_attribute r = row.attribute("r");
    const uint32_t number = r ? r.as_uint() : previous + 1;
    if (number <= previous || number > kMaxRow) {
      Fail("Das Tabellenblatt " + partName_ + " ist beschädigt: Zeile " +
           std::to_string(number) + " steht nicht in aufsteigender Folge.");
    }
    // A row without number counts on from the one before; give it its number, so that
    // rows added before it cannot shift it.
    Row indexed;
    indexed.number = number;
    indexed.node = row;
    if (!r) {
      row.append_attribute("r") = number;
      indexed.numbered = true;
    }
    if (IsTrue(row.attribute("customFormat"))) {
      indexed.styled = true;
      indexed.style = row.attribute("s").as_uint();
    }
    rows_.push_back(std::move(indexed));
    previous = number;
  }
  // One allocation for the stored run's rows (tens of thousands in a template), not a
  // doubling for each of them to be copied into.
  rows_.reserve(rows_.size() + storedRun_.size());
  for (const StoredRow& stored : storedRun_) {
    if (stored.number <= previous || stored.number > kMaxRow) {
      Fail("Das Tabellenblatt " + partName_ + " ist beschädigt: Zeile " +
           std::to_string(stored.number) + " steht nicht in aufsteigender Folge.");
    }
    Row indexed;
    indexed.number = stored.number;
    indexed.styled = stored.styled;
    indexed.style = stored.style;
    indexed.storedBegin = stored.begin;
    indexed.storedEnd = stored.end;
    rows_.push_back(std::move(indexed));
    previous = stored.number;
  }
  std::vector<StoredRow>().swap(storedRun_);  // the index holds them now
  indexed_ = true;
}

void SheetDoc::Materialize(uint32_t rowNumber, Row& row) {
  std::vector<Cell> cells;
  uint32_t previous = 0;
  for (pugi::xml_node c = row.node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || LocalName(c) != "c") continue;
    pugi::xml_attribute r = c.attribute("r");
    const uint32_t col = r ? ParseColumnLetters(r.value()) : previous + 1;
    if (col <= previous || col > kMaxColumn) {
      Fail("Das Tabellenblatt " + partName_ + " ist beschädigt: Zeile " +
           std::to_string(rowNumber) + " hat Zellen außer der Reihe.");
    }
    if (!r) c.append_attribute("r") = CellAddress({rowNumber, col}).c_str();
    Cell cell;
    cell.col = col;
    cell.style = c.attribute("s").as_uint();
    cell.node = c.internal_object();
    cells.push_back(cell);
    previous = col;
  }
  cellCount_ += cells.size();
  row.cells = std::move(cells);
  row.materialized = true;
}

uint32_t SheetDoc::InheritedStyle(const Row& row, uint32_t col) const {
  if (row.styled) return row.style;
  if (col < firstColumnStyles_.size()) return firstColumnStyles_[col];
  return ColumnStyleOf(col);
}

uint32_t SheetDoc::ColumnStyleOf(uint32_t col) const {
  for (const ColumnStyle& range : columnStyles_) {
    if (col >= range.min && col <= range.max) return range.style;
  }
  return 0;
}

SheetDoc::Row& SheetDoc::FindOrAddRow(uint32_t number) {
  Row added;
  added.number = number;
  if (rows_.empty() || rows_.back().number < number) {
    rows_.push_back(std::move(added));
    lastRow_ = rows_.size() - 1;
    return rows_.back();
  }
  auto it = std::lower_bound(rows_.begin(), rows_.end(), number,
                             [](const Row& row, uint32_t n) { return row.number < n; });
  if (it == rows_.end() || it->number != number) it = rows_.insert(it, std::move(added));
  lastRow_ = static_cast<size_t>(it - rows_.begin());
  return *it;
}

Cell& SheetDoc::CellAt(CellPos pos) {
  if (!indexed_) BuildIndex();
  Row& row = RowAt(pos.row);
  if (!row.materialized) {
    if (row.node) {
      Materialize(pos.row, row);
    } else {
      row.materialized = true;
    }
  }
  modified_ = true;
  // Stored only when they change, which a list's cells past its first line seldom do.
  if (pos.row < writtenMin_.row) writtenMin_.row = pos.row;
  if (pos.col < writtenMin_.col) writtenMin_.col = pos.col;
  if (pos.row > writtenMax_.row) writtenMax_.row = pos.row;
  if (pos.col > writtenMax_.col) writtenMax_.col = pos.col;
  std::vector<Cell>& cells = row.cells;
  Cell added;
  added.col = pos.col;
  added.kind = CellKind::Empty;
  if (cells.empty() || cells.back().col < pos.col) {
    // Rows of a list hold as many cells as the row before them.
    if (cells.capacity() == 0) cells.reserve(std::max<size_t>(lastRowCells_, 1));
    added.style = InheritedStyle(row, pos.col);
    cells.push_back(added);
    ++cellCount_;
    lastRowCells_ = cells.size();
    return cells.back();
  }
  lastRowCells_ = cells.size();
  auto it = std::lower_bound(cells.begin(), cells.end(), pos.col,
                             [](const Cell& c, uint32_t col) { return c.col < col; });
  if (it != cells.end() && it->col == pos.col) {
    if (it->kind != CellKind::Original) return *it;
    const pugi::xml_node f = ChildByLocalName(pugi::xml_node(it->node), "f");
    const std::string_view ref = f.attribute("ref").value();
    if (!ref.empty() && ref.find(':') != std::string_view::npos) {
      Fail("Die Zelle " + CellAddress(pos) + " trägt eine Formel über mehrere Zellen (" +
           std::string(ref) + ") und kann nicht einzeln beschrieben werden.");
    }
    return *it;
  }
  added.style = InheritedStyle(row, pos.col);
  ++cellCount_;
  return *cells.insert(it, added);
}

uint32_t SheetDoc::StyleAt(CellPos pos) {
  if (!indexed_) BuildIndex();
  const auto row = std::lower_bound(rows_.begin(), rows_.end(), pos.row,
                                    [](const Row& r, uint32_t n) { return r.number < n; });
  if (row == rows_.end() || row->number != pos.row) return InheritedStyle(Row{}, pos.col);
  if (!row->materialized) {
    // Read from the parsed row, which stays as it is (a row that is written loses its hints).
    uint32_t previous = 0;
    for (pugi::xml_node c = row->node.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || LocalName(c) != "c") continue;
      const pugi::xml_attribute r = c.attribute("r");
      const uint32_t col = r ? ParseColumnLetters(r.value()) : previous + 1;
      if (col == pos.col) return c.attribute("s").as_uint();
      if (col > pos.col) break;
      previous = col;
    }
    return InheritedStyle(*row, pos.col);
  }
  const auto cell = std::lower_bound(row->cells.begin(), row->cells.end(), pos.col,
                                     [](const Cell& c, uint32_t col) { return c.col < col; });
  if (cell != row->cells.end() && cell->col == pos.col) return cell->style;
  return InheritedStyle(*row, pos.col);
}

bool SheetDoc::OriginalHoldsSharedString(const Cell& cell) {
  return std::strcmp(pugi::xml_node(cell.node).attribute("t").value(), "s") == 0;
}

void SheetDoc::SetTabSelected(bool selected) {
  pugi::xml_node root = doc_->document_element();
  pugi::xml_node views = ChildByLocalName(root, "sheetViews");
  pugi::xml_node view = ChildByLocalName(views, "sheetView");
  if (!view && !selected) return;
  if (!view) {
    // A sheet without a view gets one; it goes before the sheet's format and data.
    const std::string prefix(NamePrefix(root));
    if (!views) {
      pugi::xml_node before;
      for (const char* name : {"sheetData", "cols", "sheetFormatPr"}) {
        if (pugi::xml_node found = ChildByLocalName(root, name)) before = found;
      }
      views = root.insert_child_before((prefix + "sheetViews").c_str(), before);
    }
    view = views.append_child((prefix + "sheetView").c_str());
    view.append_attribute("workbookViewId") = 0;
  }
  pugi::xml_attribute attr = view.attribute("tabSelected");
  if (IsTrue(attr) == selected) return;
  if (!attr) attr = view.prepend_attribute("tabSelected");
  attr = selected ? "1" : "0";
  modified_ = true;
}

bool SheetDoc::DropFormulaResults() {
  bool dropped = false;
  const pugi::xml_node data = ChildByLocalName(doc_->document_element(), "sheetData");
  for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (!ChildByLocalName(c, "f")) continue;
      const pugi::xml_node v = ChildByLocalName(c, "v");
      if (!v) continue;
      c.remove_child(v);
      c.remove_attribute("t");  // the type of the dropped result
      dropped = true;
    }
  }
  if (dropped) modified_ = true;
  return dropped;
}

void SheetDoc::UpdateDimension() {
  if (writtenMax_.row == 0) return;
  pugi::xml_node dimension = ChildByLocalName(doc_->document_element(), "dimension");
  if (!dimension) return;
  CellPos first = writtenMin_;
  CellPos last = writtenMax_;
  CellPos oldFirst;
  CellPos oldLast;
  if (ParseArea(dimension.attribute("ref").value(), oldFirst, oldLast)) {
    first = {std::min(first.row, oldFirst.row), std::min(first.col, oldFirst.col)};
    last = {std::max(last.row, oldLast.row), std::max(last.col, oldLast.col)};
  }
  std::string ref = CellAddress(first);
  if (!(first == last)) ref += ':' + CellAddress(last);
  pugi::xml_attribute attr = dimension.attribute("ref");
  if (!attr) attr = dimension.append_attribute("ref");
  attr = ref.c_str();
}

void SheetDoc::Serialize(PartSink& sink, const SharedStrings& strings) {
  strings_ = &strings;
  if (!indexed_ && storedRun_.empty()) {
    sink.AppendNode(*doc_);
    return;
  }
  // A sheet no cell was written into is written as parsed, with the stored run where it
  // stood (AppendRoot); the sheet's rows are not indexed for it.
  if (indexed_) UpdateDimension();
  for (pugi::xml_node child = doc_->first_child(); child; child = child.next_sibling()) {
    if (child == doc_->document_element()) {
      AppendRoot(sink);
    } else {
      sink.AppendNode(child);
    }
  }
}

bool SheetDoc::MayReach4GiB() const {
  // The part as parsed is at most 1 GiB; no written cell takes 128 bytes.
  constexpr size_t kCellsBelow2GiB = (size_t{1} << 31) / 128;
  return cellCount_ >= kCellsBelow2GiB;
}

void SheetDoc::AppendRoot(PartSink& sink) {
  const pugi::xml_node root = doc_->document_element();
  AppendStartTag(sink.Text(), root);
  sink.Text() += '>';
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child == sheetData_ && indexed_) {
      AppendSheetData(sink);
    } else if (child == sheetData_) {
      AppendParsedSheetData(sink);
    } else {
      sink.AppendNode(child);
    }
  }
  std::string& out = sink.Text();
  out += "</";
  out += root.name();
  out += '>';
}

void SheetDoc::AppendParsedSheetData(PartSink& sink) {
  std::string& out = sink.Text();
  AppendStartTag(out, sheetData_);
  out += '>';
  for (pugi::xml_node child = sheetData_.first_child(); child; child = child.next_sibling()) {
    sink.AppendNode(child);
  }
  sink.Append(std::string_view(stored_).substr(spliceAt_, spliceLength_));
  out += "</";
  out += sheetData_.name();
  out += '>';
}

void SheetDoc::AppendSheetData(PartSink& sink) {
  std::string& out = sink.Text();  // the sink's buffer: it stays while chunks are taken
  AppendStartTag(out, sheetData_);
  if (rows_.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  // Runs of rows of about a chunk each. A sink that produces apart writes them on its
  // workers: the rows are written the same way wherever they are written, and only read
  // while they are. A sheet of one run is written here.
  std::vector<size_t> runEnds;
  if (sink.ProducesApart()) {
    size_t bytes = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
      bytes += EstimatedBytes(rows_[i]);
      if (bytes < PartSink::kChunkSize && i + 1 < rows_.size()) continue;
      runEnds.push_back(i + 1);
      bytes = 0;
    }
  }
  if (runEnds.size() < 2) {
    AppendRows(sink, 0, rows_.size());
  } else {
    size_t begin = 0;
    for (const size_t end : runEnds) {
      sink.Produce([this, begin, end](PartSink& piece) { AppendRows(piece, begin, end); });
      begin = end;
    }
  }
  out += "</";
  out += sheetData_.name();
  out += '>';
}

void SheetDoc::AppendRows(PartSink& sink, size_t begin, size_t end) const {
  for (size_t i = begin; i < end; ++i) {
    const Row& row = rows_[i];
    if (row.materialized) {
      AppendRow(sink, row.number, row);
    } else if (const std::optional<std::string_view> stored = StoredBytes(row)) {
      sink.Append(*stored);
    } else {
      sink.AppendNode(row.node);
    }
    sink.Poll();
  }
}

size_t SheetDoc::EstimatedBytes(const Row& row) {
  // About what a written cell of a list takes; a parsed row is mostly short.
  constexpr size_t kCellBytes = 40;
  constexpr size_t kRowBytes = 64;
  if (row.materialized) return kRowBytes + row.cells.size() * kCellBytes;
  if (row.storedEnd != 0) return row.storedEnd - row.storedBegin;
  return kRowBytes;
}

namespace {

// Where a node begins in the part it was parsed from in place, or nullptr for a kind of
// node whose beginning its name and value do not tell.
const char* ParsedStart(const pugi::xml_node& node) {
  switch (node.type()) {
    case pugi::node_element: return node.name() - 1;    // <name
    case pugi::node_pcdata: return node.value();
    case pugi::node_comment: return node.value() - 4;   // <!--
    case pugi::node_cdata: return node.value() - 9;     // <![CDATA[
    case pugi::node_pi: return node.name() - 2;         // <?name
    default: return nullptr;
  }
}

// True for a text that pugixml writes as it stands: no character it escapes or that XML
// cannot carry (a stored reference, which the parse decoded, shows as such a character).
struct EscapedBytes {
  constexpr EscapedBytes() {
    for (int c = 0; c < 0x20; ++c) is[c] = c != '\t' && c != '\n' && c != '\r';
    is[static_cast<unsigned char>('&')] = is[static_cast<unsigned char>('<')] =
        is[static_cast<unsigned char>('>')] = true;
  }
  bool is[256] = {};  // the terminating NUL counts as escaped: it ends the scan
};
constexpr EscapedBytes kEscaped;

bool WrittenAsItStands(const char* text) {
  const char* c = text;
  while (!kEscaped.is[static_cast<unsigned char>(*c)]) ++c;
  return *c == '\0';
}

bool IsFormula(std::string_view localName) {
  return localName == "f" || localName == "formula" || localName == "formula1" ||
         localName == "formula2";
}

// True when nothing below `row` but elements and text written as they stand, and no
// formula: a save drops formula results and a rename rewrites formulas in the parsed nodes.
bool PlainRow(const pugi::xml_node& row) {
  pugi::xml_node node = row;
  for (;;) {
    if (node.type() == pugi::node_element) {
      if (IsFormula(LocalName(node))) return false;
      for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
        if (!WrittenAsItStands(attr.value())) return false;
      }
    } else if (node.type() != pugi::node_pcdata || !WrittenAsItStands(node.value())) {
      return false;
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != row && !node.next_sibling()) node = node.parent();
    if (node == row) return true;
    node = node.next_sibling();
  }
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<std::string_view> SheetDoc::StoredBytes(const Row& row) const {
  if (row.storedEnd != 0) {
    return std::string_view(stored_).substr(row.storedBegin, row.storedEnd - row.storedBegin);
  }
  if (!storedRows_ || row.numbered) return std::nullopt;
  // A row ends where the node after it begins; the last one of the sheet's data, whose end
  // no node tells, is written by pugixml.
  const pugi::xml_node next = row.node.next_sibling();
  if (!next) return std::nullopt;
  const std::optional<size_t> begin = StoredOffset(row.node.name());
  const char* nextStart = ParsedStart(next);
  const std::optional<size_t> after = nextStart ? StoredOffset(nextStart) : std::nullopt;
  if (!begin || !after || *begin == 0 || *after <= *begin) return std::nullopt;
  const std::string_view part(stored_);
  size_t end = *after;
  while (end > *begin && IsXmlSpace(part[end - 1])) --end;
  const std::string_view name = row.node.name();
  if (part[*begin - 1] != '<' || part[end - 1] != '>' ||
      part.substr(*begin, name.size()) != name) {
    return std::nullopt;
  }
  if (!PlainRow(row.node)) return std::nullopt;
  return part.substr(*begin - 1, end - *begin + 1);
}

void SheetDoc::AppendRow(PartSink& sink, uint32_t rowNumber, const Row& row) const {
  std::string& out = sink.Text();
  out += '<';
  out += prefix_;
  out += "row r=\"";
  AppendNumber(out, rowNumber);
  out += '"';
  if (row.node) {
    // The row's own attributes stay; its column span hint would be stale, so it goes.
    AppendAttributes(out, row.node, {"r", "spans"});
  } else if (row.storedEnd != 0) {
    AppendStoredAttributes(out, *StoredBytes(row));
  }
  out += '>';
  char digits[12];  // the row's number, which every cell's address ends with
  const std::string_view rowDigits(
      digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, rowNumber).ptr - digits));
  for (const Cell& cell : row.cells) AppendCell(out, rowNumber, rowDigits, cell);
  if (row.node) {
    for (pugi::xml_node child = row.node.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element && LocalName(child) != "c") AppendNode(out, child);
    }
  }
  out += "</";
  out += prefix_;
  out += "row>";
}

namespace {

// A cell's XML put together in a buffer of its own, so that it reaches the part in one
// append: the rows of a long list hold millions of cells.
class CellWriter {
 public:
  void Put(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void PutNumber(int64_t value) { at_ = std::to_chars(at_, End(), value).ptr; }
  void PutDecimal(int64_t value, uint32_t scale) {
    if (value < 0) *at_++ = '-';
    char digits[24];
    // The magnitude of the most negative value still fits an unsigned number.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const char* last = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const auto length = static_cast<uint32_t>(last - digits);
    if (length <= scale) {  // 0.00ddd
      *at_++ = '0';
      *at_++ = '.';
      for (uint32_t i = length; i < scale; ++i) *at_++ = '0';
      Put({digits, length});
      return;
    }
    Put({digits, length - scale});
    *at_++ = '.';
    Put({digits + length - scale, scale});
  }
  // A namespace prefix, which is empty in most sheets.
  void PutPrefix(std::string_view prefix) {
    if (!prefix.empty()) Put(prefix);
  }
  void PutColumn(uint32_t col) {
    char letters[4];
    int n = 0;
    while (col > 0 && n < 4) {
      letters[n++] = static_cast<char>('A' + (col - 1) % 26);
      col = (col - 1) / 26;
    }
    while (n > 0) *at_++ = letters[--n];
  }
  void AppendTo(std::string& out) const { out.append(buffer_, static_cast<size_t>(at_ - buffer_)); }

  // Room for the longest cell with a namespace prefix of this length at most.
  static constexpr size_t kMaxPrefix = 32;

 private:
  char* End() { return buffer_ + sizeof buffer_; }
  char buffer_[128 + 4 * kMaxPrefix];
  char* at_ = buffer_;
};

}  // namespace

int64_t SheetDoc::ValueOf(const Cell& cell) const {
  if (cell.kind != CellKind::SharedString) return cell.value;
  return strings_->Entry(static_cast<uint32_t>(cell.value));
}

void SheetDoc::AppendCell(std::string& out, uint32_t rowNumber, std::string_view rowDigits,
                          const Cell& cell) const {
  if (cell.kind == CellKind::Original) {
    AppendNode(out, pugi::xml_node(cell.node));
    return;
  }
  if (cell.kind == CellKind::Empty && cell.style == 0) return;
  if (prefix_.size() > CellWriter::kMaxPrefix) {
    AppendCellPiecewise(out, rowNumber, cell);
    return;
  }
  CellWriter w;
  w.Put("<");
  w.PutPrefix(prefix_);
  w.Put("c r=\"");
  w.PutColumn(cell.col);
  w.Put(rowDigits);
  w.Put("\"");
  if (cell.style != 0) {
    w.Put(" s=\"");
    w.PutNumber(cell.style);
    w.Put("\"");
  }
  if (cell.kind == CellKind::Empty) {
    w.Put("/>");
    w.AppendTo(out);
    return;
  }
  if (cell.kind == CellKind::SharedString) w.Put(" t=\"s\"");
  if (cell.kind == CellKind::Bool) w.Put(" t=\"b\"");
  w.Put("><");
  w.PutPrefix(prefix_);
  w.Put("v>");
  if (cell.kind == CellKind::Number && cell.scale > 0) {
    w.PutDecimal(cell.value, cell.scale);
  } else {
    w.PutNumber(ValueOf(cell));
  }
  w.Put("</");
  w.PutPrefix(prefix_);
  w.Put("v></");
  w.PutPrefix(prefix_);
  w.Put("c>");
  w.AppendTo(out);
}

void SheetDoc::AppendCellPiecewise(std::string& out, uint32_t rowNumber, const Cell& cell) const {
  out += '<';
  out += prefix_;
  out += "c r=\"";
  AppendCellAddress(out, {rowNumber, cell.col});
  out += '"';
  if (cell.style != 0) {
    out += " s=\"";
    AppendNumber(out, cell.style);
    out += '"';
  }
  if (cell.kind == CellKind::Empty) {
    out += "/>";
    return;
  }
  if (cell.kind == CellKind::SharedString) out += " t=\"s\"";
  if (cell.kind == CellKind::Bool) out += " t=\"b\"";
  out += "><";
  out += prefix_;
  out += "v>";
  CellWriter value;  // the value alone always fits
  if (cell.kind == CellKind::Number && cell.scale > 0) {
    value.PutDecimal(cell.value, cell.scale);
  } else {
    value.PutNumber(ValueOf(cell));
  }
  value.AppendTo(out);
  out += "</";
  out += prefix_;
  out += "v></";
  out += prefix_;
  out += "c>";
}

}  // namespace sheet::engine
