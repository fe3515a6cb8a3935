#include <cstdio>
#include <optional>
#include <string>

#include "cad/ads.h"
#include "drawing/host_bom_service.h"
#include "export/export_page.h"
#include "export/line_pause.h"
#include "export/print_area.h"
#include "export/workbook_extension.h"
#include "resources/zelvant_resources.h"
#include "settings/export_settings.h"
#include "sheet/excel.h"
#include "sheet/server.h"
#include "ui/message_box.h"
#include "ui/resources.h"

namespace {

using sheet::AutomationError;

// A BOM column setting and the item field written into that column, in writing order.
struct BomColumn {
  std::string ExportSettings::*column;
  std::string CBomItem::*field;
};

constexpr BomColumn kBomColumns[] = {
    {&ExportSettings::ExcelItemColumn, &CBomItem::itemNumber},
    {&ExportSettings::ExcelQtyColumn, &CBomItem::quantity},
    {&ExportSettings::ExcelUserIdColumn, &CBomItem::userId},
    {&ExportSettings::ExcelDescrColumn, &CBomItem::descr},
    {&ExportSettings::ExcelDescr2Column, &CBomItem::descr2},
    {&ExportSettings::ExcelStandardColumn, &CBomItem::standard},
    {&ExportSettings::ExcelStandard2Column, &CBomItem::standard2},
    {&ExportSettings::ExcelMaterialColumn, &CBomItem::material},
    {&ExportSettings::ExcelMaterial2Column, &CBomItem::material2},
    {&ExportSettings::ExcelMassColumn, &CBomItem::mass},
    {&ExportSettings::ExcelPriceColumn, &CBomItem::price},
    {&ExportSettings::ExcelDimColumn, &CBomItem::dim},
    {&ExportSettings::ExcelUser1Column, &CBomItem::user1},
    {&ExportSettings::ExcelUser2Column, &CBomItem::user2},
    {&ExportSettings::ExcelUser3Column, &CBomItem::user3},
    {&ExportSettings::ExcelUser4Column, &CBomItem::user4},
    {&ExportSettings::ExcelUser5Column, &CBomItem::user5},
    {&ExportSettings::ExcelUser6Column, &CBomItem::user6},
    {&ExportSettings::ExcelUser7Column, &CBomItem::user7},
    {&ExportSettings::ExcelUser8Column, &CBomItem::user8},
    {&ExportSettings::ExcelNameColumn, &CBomItem::name},
};

// "%s%d": the column letters and the row number.
std::string CellRef(const std::string& column, int32_t row) {
  return column + std::to_string(row);
}

void PutText(const sheet::Worksheet& worksheet, const std::string& cellRef,
             const std::string& text) {
  worksheet.GetRange(cellRef).SetValue(sheet::Variant(text));
}

// Cleanup calls of a failure path: their own errors are not reported again.
void CloseQuietly(const sheet::Workbook& workbook, bool giveSaveChanges) {
  try {
    if (giveSaveChanges) {
      workbook.Close(false);
    } else {
      workbook.Close();
    }
  } catch (const AutomationError&) {
  }
}

void QuitQuietly(const sheet::Application& application) {
  try {
    application.Quit();
  } catch (const AutomationError&) {
  }
}

void WriteTitleCells(CExportPage& page, const ExportSettings& settings,
                     const sheet::Worksheet& worksheet) {
  const std::pair<const std::string&, std::string> cells[] = {
      {settings.TitleZnrField, page.DrawingNumberText()},
      {settings.TitleDescr1Field, page.Descr1Text()},
      {settings.TitleDescr2Field, page.Descr2Text()},
      {settings.TitleAuthorField, page.AuthorText()},
      {settings.TitleDateField, page.DateText()},
  };
  for (const auto& [cellRef, text] : cells) {
    if (!cellRef.empty()) PutText(worksheet, cellRef, text);
  }
}

// True when the line wrote a cell.
bool WriteBomLine(const ExportSettings& settings, const sheet::Worksheet& worksheet,
                  const CBomItem& item, int32_t row) {
  bool written = false;
  for (const BomColumn& c : kBomColumns) {
    const std::string& column = settings.*c.column;
    const std::string& text = item.*c.field;
    if (column.empty() || text.empty()) continue;
    PutText(worksheet, CellRef(column, row), text);
    written = true;
  }
  return written;
}

// The worksheet that receives the data: the active sheet for position 1, and for higher
// positions the sheet reached by stepping that many places minus one with Next from it.
// Without object when the steps run past the last worksheet.
sheet::Worksheet TargetWorksheet(const sheet::Workbook& workbook, int32_t position) {
  sheet::Worksheet worksheet = workbook.GetActiveSheet();
  for (int32_t p = 1; p < position && worksheet.HasObject(); ++p) worksheet = worksheet.GetNext();
  return worksheet;
}

// A print area that ends above the last written line would leave lines unprinted: it is
// extended to that line, keeping its columns. A sheet without print area stays without.
void FitPrintAreaToLines(const sheet::Worksheet& worksheet, int32_t lastRow) {
  const sheet::PageSetup pageSetup = worksheet.GetPageSetup();
  if (const auto extended = ExtendedPrintArea(pageSetup.GetPrintArea(), lastRow)) {
    pageSetup.SetPrintArea(*extended);
  }
}

// Steps 3 to 14 on an opened workbook; automation errors pass to the caller. Returns false
// when the run ended early without an error, with a message: the worksheet position lies
// beyond the worksheets, or the target cannot take the template's kind of workbook. Both
// are found before the drawing's BOM is read, so that such a run changes nothing.
bool FillAndSave(CExportPage& page, const sheet::Workbook& workbook, LinePause pause,
                 std::string& refusal) {
  const ExportSettings& settings = page.Settings();
  workbook.Activate();
  const std::string noSuchWorksheet =
      ui::LoadResourceString(zelvant::IDS_NO_SUCH_WORKSHEET).value_or(std::string());
  if (settings.WorksheetPosition > workbook.GetWorksheets().GetCount()) {
    refusal = noSuchWorksheet;
    page.ShowMessage(noSuchWorksheet);
    return false;
  }
  // Stepping from an active sheet that is not the first can run past the last one although
  // the position does not exceed the count.
  const sheet::Worksheet worksheet = TargetWorksheet(workbook, settings.WorksheetPosition);
  if (!worksheet.HasObject()) {
    refusal = noSuchWorksheet;
    page.ShowMessage(noSuchWorksheet);
    return false;
  }
  if (!TargetFitsTemplate(page.TargetFileText(), settings.PartListTemplate)) {
    const std::string extension = WorkbookExtensionFor(settings.PartListTemplate);
    refusal = "Die Excel-Datei \"" + page.TargetFileText() +
              "\" kann nicht gespeichert werden: eine Arbeitsmappe aus der Vorlage \"" +
              settings.PartListTemplate + "\" braucht die Dateiendung ." + extension +
              ".\nWählen Sie einen Dateinamen mit dieser Endung!";
    page.ShowMessage(refusal);
    return false;
  }
  worksheet.Activate();
  if (!settings.WorksheetName.empty()) {
    worksheet.SetName(LookupWorksheetName(settings.WorksheetName, page.TitleAttributes()));
  }
  WriteTitleCells(page, settings, worksheet);

  CBomRows& rows = page.BomRows();
  const std::unique_ptr<CBomService> service = page.BomService();
  rows.ReadBom(service.get(), BomLayoutOf(settings), &page);
  const size_t count = rows.RowCount();
  int32_t lastWrittenRow = 0;
  std::optional<LinePauses> pauses;
  if (pause == LinePause::kAfterEachLine) pauses.emplace();
  for (size_t i = 0; i < count; ++i) {
    const auto row = static_cast<int32_t>(settings.PartListFirstRow + static_cast<int64_t>(i));
    if (WriteBomLine(settings, worksheet, *rows.GetRow(i), row)) lastWrittenRow = row;
    page.SetProgressPos(static_cast<int>(i));
    if (pauses) pauses->Pause();
  }
  page.SetProgressPos(static_cast<int>(count + 1));
  rows.DeleteRows();
  if (lastWrittenRow > 0) FitPrintAreaToLines(worksheet, lastWrittenRow);

  workbook.SaveCopyAs(page.TargetFileText());
  workbook.Close(false);
  return true;
}

void ShowResult(CExportPage& page) {
  page.SetRange(0, 0);
  char text[96];
  std::snprintf(text, sizeof text, "%d %s", page.BomRows().exportedCount,
                "Einträge wurden erfolgreich exportiert");
  page.SetStatusText(text);
  page.TransferTextsToControls();
}

// A failed run says so on the finish page, in place of "Warte...", with what went wrong.
void ShowFailure(CExportPage& page, const std::string& reason) {
  page.SetStatusText("Export fehlgeschlagen: " + reason);
  page.TransferTextsToControls();
}

// The five-line report on the command line, and the description (or, without one, the
// code's meaning) on the finish page.
void ReportFailure(CExportPage& page, const AutomationError& error) {
  ReportComError(error);
  ShowFailure(page, error.Description().empty() ? ComErrorMessage(error.Code()) : error.Description());
}

// The first line of a message that refused the run.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

void Run(CExportPage& page, LinePause pause) {
  sheet::Application application;
  if (sheet::Failed(application.Create(sheet::kProgramId, sheet::server_kind::kAny)) ||
      !application.HasObject()) {
    ReportFailure(page, AutomationError(sheet::hr::kPointer));
    return;
  }
  sheet::Workbook workbook;
  try {
    workbook = application.GetWorkbooks().Open(page.Settings().PartListTemplate);
  } catch (const AutomationError& error) {
    ReportFailure(page, error);
    QuitQuietly(application);
    return;
  }
  try {
    std::string refusal;
    if (!FillAndSave(page, workbook, pause, refusal)) {
      // The run was refused with a message: cleanup only, whose errors are not reported.
      ShowFailure(page, FirstLine(refusal));
      CloseQuietly(workbook, false);
      workbook.Reset();
      QuitQuietly(application);
      return;
    }
    workbook.Reset();
    application.Quit();
  } catch (const AutomationError& error) {
    ReportFailure(page, error);
    if (workbook.HasObject()) CloseQuietly(workbook, true);
    workbook.Reset();
    QuitQuietly(application);
    return;
  }
  ShowResult(page);
}

}  // namespace

std::unique_ptr<CBomService> CExportPage::BomService() { return HostBomService(); }

void CExportPage::ShowMessage(const std::string& text) {
  MessageBoxFor(MessageBoxOwner(), text, AppName(), MB_OK);
}

std::string LookupWorksheetName(const std::string& worksheetName,
                                const std::map<std::string, std::string>& titleAttributes) {
  const auto found = titleAttributes.find(worksheetName);
  return found != titleAttributes.end() ? found->second : worksheetName;
}

void RunExcelExport(CExportPage& page, LinePause pause) {
  try {
    Run(page, pause);
  } catch (const AutomationError& error) {
    ReportFailure(page, error);
  } catch (const std::exception& error) {
    acutPrintf("\nFehler beim Export: %s\n", error.what());
    ShowFailure(page, error.what());
  } catch (...) {
    acutPrintf("\nFehler beim Export.\n");
  }
}
