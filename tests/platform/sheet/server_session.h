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

using Cells = std::vector<std::pair<std::string, std::string>>;  // address and text

// Saves the session's workbook as `target`, closes it unsaved and quits the application.
inline void SaveCopyAndQuit(ServerSession& s, const std::string& target) {
  s.book.SaveCopyAs(target);
  s.book.Close(false);
  s.app.Quit();
}

// Makes a workbook from `templatePath`, writes `cells`, saves its copy as `target`, closes
// the workbook unsaved and quits the application.
inline void WriteAndSave(const std::string& templatePath, const Cells& cells,
                         const std::string& target) {
  ServerSession s(templatePath);
  for (const auto& [address, text] : cells) s.Put(address, text);
  SaveCopyAndQuit(s, target);
}

// The same as the export fills a template: activates the workbook and its active sheet and
// names that sheet `sheetName` before the cells are written.
inline void ExportCopy(const std::string& templatePath, const std::string& sheetName,
                       const Cells& cells, const std::string& target) {
  ServerSession s(templatePath);
  s.book.Activate();
  s.sheet.Activate();
  s.sheet.SetName(sheetName);
  for (const auto& [address, text] : cells) s.Put(address, text);
  SaveCopyAndQuit(s, target);
}

}  // namespace sheet_test
