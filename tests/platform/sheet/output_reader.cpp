/*
 * Unpacks a written workbook into memory and answers questions about its parts. The constructor
 * reads the entries and then the shared strings, which Cells needs to turn string indexes into
 * text. Cells and NumberFormat parse their part again at each call.
 */
#include "output_reader.h"

#include <stdexcept>

namespace sheet_test {

WrittenWorkbook::WrittenWorkbook(const std::string& path) : entries_(ReadZip(path)) {
  // A workbook without shared strings is accepted; the list then stays empty.
  if (entries_.count("xl/sharedStrings.xml") == 0) return;
  const pugi::xml_document sst = Parse("xl/sharedStrings.xml");
  for (pugi::xml_node si : sst.document_element().children("si")) {
    std::string text;
    // Formatted text is split into runs, so the pieces are joined: "Men" and "ge" give "Menge".
    for (const pugi::xpath_node& t : si.select_nodes(".//t")) text += t.node().text().get();
    strings_.push_back(text);
  }
}

const std::string& WrittenWorkbook::Entry(const std::string& name) const {
  const auto found = entries_.find(name);
  if (found == entries_.end()) throw std::runtime_error("no entry " + name);
  return found->second.data;
}

pugi::xml_document WrittenWorkbook::Parse(const std::string& name) const {
  pugi::xml_document doc;
  const std::string& data = Entry(name);
  // By default pugixml drops text that consists only of white space; parse_ws_pcdata keeps it, so
  // a cell holding just spaces is not read as empty.
  if (!doc.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata)) {
    throw std::runtime_error("not XML: " + name);
  }
  return doc;
}

std::map<std::string, CellRecord> WrittenWorkbook::Cells(const std::string& sheetPart) const {
  std::map<std::string, CellRecord> cells;
  const pugi::xml_document doc = Parse(sheetPart);
  for (pugi::xml_node row : doc.document_element().child("sheetData").children("row")) {
    for (pugi::xml_node c : row.children("c")) {
      CellRecord record{c.attribute("t").value(), c.attribute("s").value(),
                        c.child("v").text().get(), c.child("f").text().get(), ""};
      if (record.type == "s") {
        const size_t index = std::stoul(record.value);
        // A wrong index becomes a visible marker, so the test fails on the comparison instead of
        // reading past the list.
        record.text = index < strings_.size() ? strings_[index] : "<bad index>";
      }
      cells[c.attribute("r").value()] = record;
    }
  }
  return cells;
}

std::string WrittenWorkbook::NumberFormat(const std::string& style) const {
  const pugi::xml_document doc = Parse("xl/styles.xml");
  const pugi::xml_node root = doc.document_element();
  pugi::xml_node xf = root.child("cellXfs").first_child();
  // Style "4" means four steps from the first format to the fifth; an empty style counts as 0.
  // Past the end the node is null and its format id reads as 0.
  for (int i = style.empty() ? 0 : std::stoi(style); i > 0 && xf; --i) xf = xf.next_sibling();
  const unsigned id = xf.attribute("numFmtId").as_uint();
  for (pugi::xml_node fmt : root.child("numFmts").children("numFmt")) {
    if (fmt.attribute("numFmtId").as_uint() == id) return fmt.attribute("formatCode").value();
  }
  // Ids without a code in the part are reported by number, such as "builtin 14".
  return id == 0 ? "" : "builtin " + std::to_string(id);
}

}  // namespace sheet_test
