// A worksheet's print area: the defined name _xlnm.Print_Area local to the sheet, read and
// written in A1 form without the sheet's name, as the spreadsheet application's page setup
// offers it.

#include "engine/engine_error.h"
#include "engine/sheet_names.h"
#include "engine/workbook_doc.h"
#include "engine/xml_util.h"

namespace sheet::engine {
namespace {

constexpr const char* kPrintArea = "_xlnm.Print_Area";

// Schema order of the workbook part's children: definedNames follows these.
bool PrecedesDefinedNames(std::string_view name) {
  static constexpr std::string_view kBefore[] = {
      "fileVersion", "fileSharing", "workbookPr", "AlternateContent", "absPath",
      "workbookProtection", "bookViews", "sheets", "functionGroups", "externalReferences"};
  for (std::string_view before : kBefore) {
    if (name == before) return true;
  }
  return false;
}

// "A1:C5" or "A1" with or without '$', every corner a cell of the sheet.
bool IsArea(std::string_view area) {
  const size_t colon = area.find(':');
  if (!ParseCellAddress(area.substr(0, colon))) return false;
  return colon == std::string_view::npos || ParseCellAddress(area.substr(colon + 1));
}

// The parts of a comma-separated list of areas (commas inside a quoted sheet name do not
// count), each without its sheet prefix: an area holds no '!', so the last one ends it.
std::vector<std::string> AreaParts(std::string_view text) {
  std::vector<std::string> parts;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '\'') quoted = !quoted;
    if (i < text.size() && (quoted || text[i] != ',')) continue;
    std::string_view part = text.substr(start, i - start);
    const size_t bang = part.rfind('!');
    if (bang != std::string_view::npos) part.remove_prefix(bang + 1);
    parts.emplace_back(part);
    start = i + 1;
  }
  return parts;
}

}  // namespace

pugi::xml_node WorkbookDoc::PrintAreaName(size_t sheet) const {
  const pugi::xml_node names = ChildByLocalName(workbook_.document_element(), "definedNames");
  for (pugi::xml_node name = names.first_child(); name; name = name.next_sibling()) {
    if (LocalName(name) != "definedName") continue;
    const pugi::xml_attribute local = name.attribute("localSheetId");
    if (local && local.as_uint() == sheet && std::string_view(name.attribute("name").value()) == kPrintArea) {
      return name;
    }
  }
  return {};
}

std::string WorkbookDoc::PrintArea(size_t sheet) const {
  const pugi::xml_node name = PrintAreaName(sheet);
  if (!name) return {};
  std::string area;
  for (const std::string& part : AreaParts(name.text().get())) {
    if (!area.empty()) area += ',';
    area += part;
  }
  return area;
}

void WorkbookDoc::SetPrintArea(size_t sheet, const std::string& area) {
  const std::vector<std::string> parts = AreaParts(area);
  if (!area.empty()) {
    for (const std::string& part : parts) {
      if (!IsArea(part)) {
        Fail("Der Druckbereich \"" + area + "\" ist ungültig: erwartet werden Bereiche wie "
             "$A$1:$H$60.");
      }
    }
  }
  pugi::xml_node name = PrintAreaName(sheet);
  if (area.empty()) {
    if (name) name.parent().remove_child(name);
    return;
  }
  std::string text;
  const std::string prefix = FormulaSheetName(sheets_[sheet].name) + "!";
  for (const std::string& part : parts) {
    if (!text.empty()) text += ',';
    text += prefix + part;
  }
  if (!name) {
    pugi::xml_node root = workbook_.document_element();
    const std::string ns(NamePrefix(root));
    pugi::xml_node names = ChildByLocalName(root, "definedNames");
    if (!names) {
      pugi::xml_node after;
      for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && PrecedesDefinedNames(LocalName(child))) after = child;
      }
      names = after ? root.insert_child_after((ns + "definedNames").c_str(), after)
                    : root.prepend_child((ns + "definedNames").c_str());
    }
    name = names.append_child((ns + "definedName").c_str());
    name.append_attribute("name") = kPrintArea;
    name.append_attribute("localSheetId") = static_cast<unsigned>(sheet);
  }
  name.text().set(text.c_str());
}

}  // namespace sheet::engine
