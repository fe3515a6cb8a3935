#pragma once
// An automation session on the spreadsheet server as the export runs it.

#include <string>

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

}  // namespace sheet_test
