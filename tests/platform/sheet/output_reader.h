#pragma once
// Reads the cells of a written workbook back for assertions.

#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

#include "test_workbooks.h"

namespace sheet_test {

struct CellRecord {
  std::string type;     // the t attribute ("" for a number)
  std::string style;    // the s attribute
  std::string value;    // <v>
  std::string formula;  // <f>
  std::string text;     // the shared string for t="s"
};

class WrittenWorkbook {
 public:
  explicit WrittenWorkbook(const std::string& path);
  const std::map<std::string, StoredEntry>& Entries() const { return entries_; }
  const std::string& Entry(const std::string& name) const;
  // Cells of a worksheet part by address.
  std::map<std::string, CellRecord> Cells(const std::string& sheetPart) const;
  // The number format code of cell format `style` ("" for format id 0).
  std::string NumberFormat(const std::string& style) const;
  pugi::xml_document Parse(const std::string& name) const;

 private:
  std::map<std::string, StoredEntry> entries_;
  std::vector<std::string> strings_;
};

}  // namespace sheet_test
