#pragma once
// An automation session on the spreadsheet server as the export runs it.

#include <string>
#include <utility>
#include <vector>

#include "sheet/excel.h"
#include "sheet/server.h"

namespace sheet_test {

struct ServerSession {
  sheet::Application app;
  sheet::Workbook book;
  sheet::Worksheet sheet;

  // Creates the application, opens `templatePath` and takes the active sheet.
  explicit ServerSession(const std::string& templatePath) {
    app.Create(sheet::kProgramId);
    book = app.GetWorkbooks().Open(templatePath);
    sheet = book.GetActiveSheet();
  }
  void Put(const std::string& address, const std::string& text) const {
    sheet.GetRange(address).SetValue(sheet::Variant(text));
  }
};

// Makes a workbook from `templatePath`, writes `cells` (address and text), saves its copy as
// `target`, closes the workbook unsaved and quits the application.
inline void WriteAndSave(const std::string& templatePath,
                         const std::vector<std::pair<std::string, std::string>>& cells,
                         const std::string& target) {
  ServerSession s(templatePath);
  for (const auto& [address, text] : cells) s.Put(address, text);
  s.book.SaveCopyAs(target);
  s.book.Close(false);
  s.app.Quit();
}

}  // namespace sheet_test
