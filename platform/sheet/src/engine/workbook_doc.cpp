#include "engine/workbook_doc.h"

#include <sys/stat.h>

#include <cstring>

#include "engine/cell_text.h"
#include "engine/engine_error.h"
#include "engine/ooxml_types.h"
#include "engine/part_names.h"
#include "engine/sheet_names.h"
#include "engine/xml_util.h"
#include "os/text.h"

namespace sheet::engine {
namespace {

// Counted in UTF-16 units. The message in PutText spells the number out, so the two must change
// together.
constexpr size_t kMaxCellText = 32767;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// XML booleans may be written either way; a missing attribute has an empty value and is false.
bool IsTrue(const pugi::xml_attribute& attr) {
  const std::string_view v = attr.value();
  return v == "1" || v == "true";
}

// The relationship id attribute of <sheet> (r:id, whatever its prefix).
const char* RelationId(const pugi::xml_node& sheet) {
  // The size test demands a prefix of at least one character: "r:id" matches, a plain ":id" or
  // "id" does not.
  for (const pugi::xml_attribute& attr : sheet.attributes()) {
    const std::string_view name = attr.name();
    if (name.size() > 3 && name.substr(name.size() - 3) == ":id") return attr.value();
  }
  return "";
}

// Visits every element below `node` whose local name is one that holds a formula.
template <typename Visit>
void ForEachFormula(pugi::xml_node root, Visit&& visit) {
  // Iterative, so that the depth of a part's nesting costs no stack.
  pugi::xml_node node = root.first_child();
  // Walks in document order: down to the first child, else on to the next sibling, climbing until
  // an ancestor has one. Climbing back to `root` ends the loop, and an empty root never enters it.
  while (node && node != root) {
    bool descend = false;
    if (node.type() == pugi::node_element) {
      const std::string_view name = LocalName(node);
      // Cells and charts use f, conditional formats formula, data validations formula1 and
      // formula2. The walk does not go below such an element, so `visit` may replace its text.
      if (name == "f" || name == "formula" || name == "formula1" || name == "formula2") {
        visit(node);
      } else {
        descend = static_cast<bool>(node.first_child());
      }
    }
    if (descend) {
      node = node.first_child();
      continue;
    }
    while (node != root && !node.next_sibling()) node = node.parent();
    if (node != root) node = node.next_sibling();
  }
}

}  // namespace

// Device and inode identify the template file itself, whatever path or hard link names it. They
// stay 0 when stat fails, which does not stop the opening.
std::unique_ptr<WorkbookDoc> WorkbookDoc::Open(const std::string& path) {
  std::unique_ptr<WorkbookDoc> doc(new WorkbookDoc());
  doc->package_ = Package::Open(path);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    doc->templateDevice_ = info.st_dev;
    doc->templateInode_ = info.st_ino;
  }
  doc->LoadPackageParts();
  return doc;
}

// An empty `problem` means that the part was parsed, so callers can pass the parser's result on
// unchecked.
void WorkbookDoc::FailUnlessParsed(const std::string& entry, const std::string& problem) const {
  if (!problem.empty()) {
    Fail("Die Datei " + Quoted(package_->Path()) + " ist beschädigt: " + entry +
         " ist kein gültiges XML (" + problem + ").");
  }
}

void WorkbookDoc::ParseInto(pugi::xml_document& doc, const std::string& entry) {
  FailUnlessParsed(entry, ParseXml(doc, package_->Take(entry)));
}

// The document lives on the heap because node handles and the style table point into it; its
// address stays the same when the owning pointer moves.
std::unique_ptr<pugi::xml_document> WorkbookDoc::ParsePart(const std::string& entry) {
  auto doc = std::make_unique<pugi::xml_document>();
  ParseInto(*doc, entry);
  return doc;
}

// An empty `sourcePart` stands for the package itself. Without a relationships part the list is
// empty and `relsEntry` is left alone. The caller supplies `doc` and so decides how long the
// parsed part lives: the package's is dropped after loading, the workbook's is kept.
std::vector<WorkbookDoc::Relation> WorkbookDoc::ReadRelations(const std::string& sourcePart,
                                                              pugi::xml_document& doc,
                                                              std::string* relsEntry) {
  std::vector<Relation> relations;
  const auto entry = package_->FindEntry(RelationshipsEntry(sourcePart));
  if (!entry) return relations;
  if (relsEntry != nullptr) *relsEntry = *entry;
  ParseInto(doc, *entry);
  for (pugi::xml_node rel = doc.document_element().first_child(); rel;
       rel = rel.next_sibling()) {
    if (LocalName(rel) != "Relationship") continue;
    Relation relation{rel.attribute("Id").value(), rel.attribute("Type").value(), {}};
    // An external target is no entry of the package. It gets an empty entry name, as does a target
    // the package lacks, and callers test for that.
    if (std::strcmp(rel.attribute("TargetMode").value(), "External") != 0) {
      const std::string target = ResolveTarget(sourcePart, rel.attribute("Target").value());
      relation.entry = package_->FindEntry(target).value_or("");
    }
    relations.push_back(std::move(relation));
  }
  return relations;
}

// Each step needs the one before: the package relationships name the workbook part, the content
// types tell whether it is a workbook at all, and the workbook's relationships lead to styles,
// strings and sheets.
void WorkbookDoc::LoadPackageParts() {
  const std::string& path = package_->Path();
  const std::string notWorkbook = "Die Datei " + Quoted(path) + " ist keine Arbeitsmappe: ";
  const auto types = package_->FindEntry("[Content_Types].xml");
  if (!types) Fail(notWorkbook + "[Content_Types].xml fehlt.");
  contentTypesEntry_ = *types;
  ParseInto(contentTypes_, contentTypesEntry_);

  pugi::xml_document packageRels;
  for (const Relation& rel : ReadRelations("", packageRels, nullptr)) {
    if (ooxml::IsRelType(rel.type, "officeDocument") && !rel.entry.empty()) {
      workbookEntry_ = rel.entry;
    }
  }
  if (workbookEntry_.empty()) Fail(notWorkbook + "das Paket hat kein Hauptdokument.");
  std::string type;
  for (pugi::xml_node o = contentTypes_.document_element().first_child(); o;
       o = o.next_sibling()) {
    // Content types name parts with a leading slash and entry names have none: "/xl/workbook.xml"
    // belongs to "xl/workbook.xml". Part names are compared without regard to case.
    if (LocalName(o) == "Override" &&
        os::EqualsNoCase(o.attribute("PartName").value(), "/" + workbookEntry_)) {
      type = o.attribute("ContentType").value();
    }
  }
  // Workbooks and templates are accepted, each with or without macros. The declared type decides,
  // not the file's extension.
  if (type != ooxml::kWorkbookType && type != ooxml::kTemplateType &&
      type != ooxml::kMacroWorkbookType && type != ooxml::kMacroTemplateType) {
    Fail(notWorkbook + "das Hauptdokument hat den Typ " + Quoted(type) + ".");
  }
  macroEnabled_ = type == ooxml::kMacroWorkbookType || type == ooxml::kMacroTemplateType;
  ParseInto(workbook_, workbookEntry_);
  const pugi::xml_node root = workbook_.document_element();
  if (LocalName(root) != "workbook") Fail(notWorkbook + workbookEntry_ + " ist kein Arbeitsmappenteil.");
  date1904_ = IsTrue(ChildByLocalName(root, "workbookPr").attribute("date1904"));
  // Only a protection that locks the structure keeps sheets from being renamed; an element
  // without lockStructure protects nothing.
  structureLocked_ =
      IsTrue(ChildByLocalName(root, "workbookProtection").attribute("lockStructure"));

  const std::vector<Relation> relations =
      ReadRelations(workbookEntry_, workbookRels_, &workbookRelsEntry_);
  for (const Relation& rel : relations) {
    // Styles, strings and the calculation chain are optional; a relation without an entry counts
    // as absent.
    if (rel.entry.empty()) continue;
    if (ooxml::IsRelType(rel.type, "styles")) stylesEntry_ = rel.entry;
    if (ooxml::IsRelType(rel.type, "sharedStrings")) stringsEntry_ = rel.entry;
    if (ooxml::IsRelType(rel.type, "calcChain")) calcChainEntry_ = rel.entry;
  }
  // Without a style part the table is loaded with null and answers with its defaults until
  // EnsureStylePart creates one.
  if (!stylesEntry_.empty()) stylesDoc_ = ParsePart(stylesEntry_);
  styles_.Load(stylesDoc_.get());
  if (!stringsEntry_.empty()) stringsDoc_ = ParsePart(stringsEntry_);
  strings_.Load(stringsDoc_.get());
  LoadSheets(relations);
}

// Each sheet element gets a place in sheets_, in tab order. One whose relation is no worksheet,
// such as a chart sheet, keeps a null doc; leaving it out would shift the indices that activeTab
// refers to.
void WorkbookDoc::LoadSheets(const std::vector<Relation>& relations) {
  const pugi::xml_node list = ChildByLocalName(workbook_.document_element(), "sheets");
  for (pugi::xml_node node = list.first_child(); node; node = node.next_sibling()) {
    if (LocalName(node) != "sheet") continue;
    Sheet sheet{node.attribute("name").value(), node, nullptr};
    const std::string id = RelationId(node);
    for (const Relation& rel : relations) {
      if (rel.id != id || !ooxml::IsRelType(rel.type, "worksheet")) continue;
      // A worksheet that is listed but not in the package is damage, unlike a sheet of another
      // kind, which is kept without a document.
      if (rel.entry.empty()) {
        Fail("Die Datei " + Quoted(package_->Path()) + " ist beschädigt: das Tabellenblatt " +
             Quoted(sheet.name) + " fehlt im Paket.");
      }
      std::string problem;
      sheet.doc = SheetDoc::Parse(rel.entry, package_->Take(rel.entry), problem);
      FailUnlessParsed(rel.entry, problem);
    }
    sheets_.push_back(std::move(sheet));
  }
  if (Worksheets().empty()) {
    Fail("Die Datei " + Quoted(package_->Path()) + " ist keine Arbeitsmappe: sie hat kein Tabellenblatt.");
  }
}

std::vector<size_t> WorkbookDoc::Worksheets() const {
  std::vector<size_t> result;
  for (size_t i = 0; i < sheets_.size(); ++i) {
    if (IsWorksheet(i)) result.push_back(i);
  }
  return result;
}

// With a worksheet, a chart sheet and a worksheet in the tabs, the one after 0 is 2, and after 2
// there is none.
std::optional<size_t> WorkbookDoc::NextWorksheet(size_t sheet) const {
  for (size_t i = sheet + 1; i < sheets_.size(); ++i) {
    if (IsWorksheet(i)) return i;
  }
  return std::nullopt;
}

// Without `create` the result may be a null node and the workbook part stays as it is.
pugi::xml_node WorkbookDoc::WorkbookView(bool create) {
  pugi::xml_node root = workbook_.document_element();
  pugi::xml_node views = ChildByLocalName(root, "bookViews");
  pugi::xml_node view = ChildByLocalName(views, "workbookView");
  if (view || !create) return view;
  const std::string prefix(NamePrefix(root));
  if (!views) {
    // The schema wants bookViews before sheets.
    views = root.insert_child_before((prefix + "bookViews").c_str(),
                                     ChildByLocalName(root, "sheets"));
  }
  return views.append_child((prefix + "workbookView").c_str());
}

// A missing activeTab reads as 0, and an index past the end falls back to 0: 5 in a workbook of
// three sheets gives the first.
size_t WorkbookDoc::ActiveSheet() const {
  const pugi::xml_node views = ChildByLocalName(workbook_.document_element(), "bookViews");
  const size_t tab = ChildByLocalName(views, "workbookView").attribute("activeTab").as_uint(0);
  return tab < sheets_.size() ? tab : 0;
}

void WorkbookDoc::Activate(size_t sheet) {
  // Tested before anything is changed, and also when the sheet is the active one already.
  const std::string_view state = sheets_[sheet].node.attribute("state").value();
  if (state == "hidden" || state == "veryHidden") {
    Fail("Das Blatt " + Quoted(sheets_[sheet].name) +
         " ist ausgeblendet und kann nicht aktiviert werden.");
  }
  // Must be read before activeTab is overwritten, since the old sheet has to lose its selection
  // below.
  const size_t previous = ActiveSheet();
  if (previous == sheet) return;
  pugi::xml_node view = WorkbookView(true);
  pugi::xml_attribute tab = view.attribute("activeTab");
  if (!tab) tab = view.append_attribute("activeTab");
  tab = static_cast<unsigned>(sheet);
  pugi::xml_attribute first = view.attribute("firstSheet");
  // firstSheet is the leftmost tab shown. With 3 stored and sheet 1 activated it becomes 1, else
  // the active tab would lie scrolled out of view.
  if (first && first.as_uint() > sheet) first = static_cast<unsigned>(sheet);
  // The mark moves from the old sheet to the new one. Two marked sheets would open as a group, in
  // which an entry goes into both.
  if (sheets_[previous].doc) sheets_[previous].doc->SetTabSelected(false);
  if (sheets_[sheet].doc) sheets_[sheet].doc->SetTabSelected(true);
}

// All checks and the loading of the charts come before the first change, so a failed check leaves
// the workbook as it was.
void WorkbookDoc::RenameSheet(size_t sheet, const std::string& name) {
  if (const auto problem = SheetNameProblem(name)) {
    Fail("Der Blattname " + Quoted(name) + " ist ungültig: " + *problem + ".");
  }
  for (size_t i = 0; i < sheets_.size(); ++i) {
    // The sheet itself is left out of the comparison, so a change of case alone, "plan" to "Plan",
    // is allowed.
    if (i != sheet && os::EqualsNoCase(sheets_[i].name, name)) {
      Fail("Der Blattname " + Quoted(name) + " ist ungültig: ein Blatt dieses Namens gibt es "
           "bereits.");
    }
  }
  const std::string oldName = sheets_[sheet].name;
  // Keeping the name is no change, so it succeeds even when the structure is protected.
  if (oldName == name) return;
  if (structureLocked_) {
    Fail("Das Blatt " + Quoted(oldName) + " kann nicht umbenannt werden: die Struktur der "
         "Arbeitsmappe ist geschützt.");
  }
  LoadCharts();  // a damaged chart fails the rename before anything changed
  // The name is held twice, in the workbook part and in sheets_, and both must agree.
  sheets_[sheet].node.attribute("name") = name.c_str();
  sheets_[sheet].name = name;
  RewriteSheetReferences(oldName, name);
}

// RenameSheetInFormula gives no text when there is nothing to replace, and the formula is then
// left untouched. Covers defined names, the formulas in worksheets and the charts, which
// LoadCharts must have parsed before.
void WorkbookDoc::RewriteSheetReferences(const std::string& oldName, const std::string& newName) {
  const pugi::xml_node names = ChildByLocalName(workbook_.document_element(), "definedNames");
  for (pugi::xml_node name = names.first_child(); name; name = name.next_sibling()) {
    if (LocalName(name) != "definedName") continue;
    if (auto text = RenameSheetInFormula(name.text().get(), oldName, newName)) {
      name.text().set(text->c_str());
    }
  }
  for (Sheet& sheet : sheets_) {
    if (!sheet.doc) continue;
    ForEachFormula(sheet.doc->Doc().document_element(), [&](pugi::xml_node formula) {
      auto text = RenameSheetInFormula(formula.text().get(), oldName, newName);
      if (!text) return;
      formula.text().set(text->c_str());
      // Marked only for a real change, so sheets that do not mention the old name are not counted
      // as modified.
      sheet.doc->MarkModified();
    });
  }
  RewriteChartReferences(oldName, newName);
}

// Takes entries such as "xl/charts/chart1.xml", but not "xl/charts/style1.xml". A chart already
// held is not parsed again, which would lose the references an earlier rename rewrote.
void WorkbookDoc::LoadCharts() {
  for (const std::string& entry : package_->Entries()) {
    const bool chart = entry.rfind("xl/charts/chart", 0) == 0 && entry.size() > 4 &&
                       entry.compare(entry.size() - 4, 4, ".xml") == 0;
    if (chart && charts_.count(entry) == 0) charts_[entry] = ParsePart(entry);
  }
}

void WorkbookDoc::RewriteChartReferences(const std::string& oldName, const std::string& newName) {
  for (auto& chart : charts_) {
    // A named copy of the key, since a lambda cannot capture a structured binding (clang 14).
    const std::string& entry = chart.first;
    // Series and labels name their cells in <c:f> elements.
    ForEachFormula(chart.second->document_element(), [&](pugi::xml_node formula) {
      auto text = RenameSheetInFormula(formula.text().get(), oldName, newName);
      if (!text) return;
      formula.text().set(text->c_str());
      // Only charts noted here differ from their stored part; being in charts_ means no more than
      // parsed.
      changedCharts_.insert(entry);
    });
  }
}

// Does nothing when there is a style part, stored or created earlier. The table must be loaded
// again, since it was loaded with null when the workbook was opened.
void WorkbookDoc::EnsureStylePart() {
  if (stylesDoc_) return;
  stylesDoc_ = std::make_unique<pugi::xml_document>();
  ParseXml(*stylesDoc_, StyleTable::MinimalStylePart());
  styles_.Load(stylesDoc_.get());
  stylesEntry_ = AddWorkbookPart("styles.xml", std::string(ooxml::kRelStyles),
                                 std::string(ooxml::kStylesType));
  stylesCreated_ = true;
}

// The way into a cell for every Put; `sheet` must be a worksheet, as its document is used without
// a test. The protection is checked first, so a refused write changes neither cell nor counts. An
// old shared string gives up its reference here, so the caller must then set a new kind, or the
// next write would drop it twice.
Cell& WorkbookDoc::TakeCell(size_t sheet, CellPos pos) {
  SheetDoc& doc = *sheets_[sheet].doc;
  if (doc.Protected() && styles_.IsLocked(doc.StyleAt(pos))) {
    Fail("Die Zelle " + CellAddress(pos) + " des Blatts " + Quoted(sheets_[sheet].name) +
         " ist gesperrt, und das Blatt ist geschützt: sie kann nicht geändert werden.");
  }
  Cell& cell = doc.CellAt(pos);
  cellsWritten_ = true;
  if (SheetDoc::HoldsSharedString(cell)) strings_.DropReference();
  return cell;
}

void WorkbookDoc::PutText(size_t sheet, CellPos pos, std::string_view text) {
  // Most texts are ASCII: valid, and as long in UTF-16 units as in bytes.
  const bool ascii = IsAscii(text);
  if (!ascii && !os::IsValidUtf8(text)) {
    Fail("Der Text für die Zelle " + CellAddress(pos) + " ist kein gültiger UTF-8-Text.");
  }
  const size_t length = ascii ? text.size() : Utf16Length(text);
  if (length > kMaxCellText) {
    Fail("Der Text für die Zelle " + CellAddress(pos) + " ist " + std::to_string(length) +
         " Zeichen lang; eine Zelle fasst höchstens 32767 Zeichen.");
  }
  Cell& cell = TakeCell(sheet, pos);
  cell.node = {};
  if (text.empty()) {
    cell.kind = CellKind::Empty;
    return;
  }
  // Numbers and dates start with a digit or a minus; most texts are words and skip them.
  const auto first = static_cast<unsigned char>(text.front());
  const bool mayBeNumber = (first >= '0' && first <= '9') || first == '-';
  if (mayBeNumber && !styles_.IsTextFormat(cell.style)) {
    if (const auto number = ParseWholeNumber(text)) {
      cell.kind = CellKind::Number;
      cell.scale = 0;
      cell.value = *number;
      return;
    }
    if (const auto decimal = ParseDecimalNumber(text)) {
      cell.kind = CellKind::Number;
      cell.scale = decimal->scale;
      cell.value = decimal->mantissa;
      return;
    }
    if (const auto serial = ParseDateSerial(text, date1904_)) {
      if (!styles_.IsDateFormat(cell.style)) {
        EnsureStylePart();
        cell.style = styles_.DateVariant(cell.style);
      }
      cell.kind = CellKind::Number;
      cell.scale = 0;
      cell.value = *serial;
      return;
    }
  }
  cell.kind = CellKind::SharedString;
  cell.value = strings_.Reference(text);
  strings_.AddReference();
}

// Stores the number whatever the format: unlike PutText it neither looks at a text format nor
// changes the style.
void WorkbookDoc::PutNumber(size_t sheet, CellPos pos, int64_t value) {
  Cell& cell = TakeCell(sheet, pos);
  cell.node = {};
  cell.kind = CellKind::Number;
  cell.scale = 0;
  cell.value = value;
}

void WorkbookDoc::PutBool(size_t sheet, CellPos pos, bool value) {
  Cell& cell = TakeCell(sheet, pos);
  cell.node = {};
  cell.kind = CellKind::Bool;
  // Truth values share the number field, as 1 and 0; the kind tells them apart from numbers.
  cell.value = value ? 1 : 0;
}

}  // namespace sheet::engine
