#pragma once
// The export run: makes a workbook from the configured template through the spreadsheet
// automation server ("Excel.Application"), writes the title data and the drawing's BOM lines
// into it, saves a copy under the target file name and shows the outcome on the page it runs
// on. Automation failures are caught inside the run and printed as a five-line report on the
// command line; nothing escapes to the caller.
//
// The run's page is the export wizard's finish page. It implements CExportPage and runs
// the export from its Finish handler with one delegation:
//
//     void CFinishPage::ExportToExcel() { RunExcelExport(*this); }
//
// and then calls DeleteRows on its row lists as usual. The run reads the page's summary texts
// as the page shows them, drives its progress control (SetRange from the BOM reader, then
// SetProgressPos after every line, which must repaint at once because the run blocks the
// event loop), sets the status text and asks the page to transfer its texts to the controls
// only at the end of a successful run, and owns message boxes by MessageBoxOwner(). The
// page's BOM row lists (CBomRows) are read, written back and emptied by the run.

#include <map>
#include <memory>
#include <string>

#include "drawing/bom_rows.h"
#include "drawing/bom_service.h"
#include "sheet/automation.h"

class CWnd;
class ExportSettings;

class CExportPage : public CBomProgress {
 public:
  // The summary texts, exactly as the page shows them.
  virtual std::string TargetFileText() const = 0;     // "Excel-Datei:"
  virtual std::string DrawingNumberText() const = 0;  // "Zeichnungsnummer:"
  virtual std::string Descr1Text() const = 0;         // "Benennung Zeile 1:"
  virtual std::string Descr2Text() const = 0;         // "Benennung Zeile 2:"
  virtual std::string AuthorText() const = 0;         // "bearbeitet von:"
  virtual std::string DateText() const = 0;           // "bearbeitet am:", "dd.mm.yyyy"

  // The progress control. SetRange (from CBomProgress) is called by the BOM reader;
  // SetProgressPos must show the new position before it returns.
  virtual void SetProgressPos(int position) = 0;
  // The status line's text; shown when the page transfers its texts to the controls.
  virtual void SetStatusText(const std::string& text) = 0;
  // Copies the page's texts into its controls.
  virtual void TransferTextsToControls() = 0;
  // The owner of the run's message boxes (nullptr: the active window).
  virtual CWnd* MessageBoxOwner() = 0;
  // Tells the user `text` (the worksheet position message): by default a message box owned
  // by MessageBoxOwner() with AppName() as caption and an OK button; a page without a window
  // may print it instead. Returns when the user has seen it.
  virtual void ShowMessage(const std::string& text);

  // The application's name (caption of message boxes) and the title block's attribute map
  // (tag to text) that the title block reader filled.
  virtual const std::string& AppName() const = 0;
  virtual const std::map<std::string, std::string>& TitleAttributes() const = 0;
  // The export settings the run follows.
  virtual const ExportSettings& Settings() const = 0;
  // The row lists and counter of the BOM reader that the page owns.
  virtual CBomRows& BomRows() = 0;
  // The drawing's BOM manager; by default the host's (HostBomService).
  virtual std::unique_ptr<CBomService> BomService();
};

// Whether the run waits 2 ms after each line. The wait exists so that the wizard's progress
// bar can be watched; a run without a window to watch (the batch export) leaves it out.
enum class LinePause { kAfterEachLine, kNone };

// Runs the export on `page` (see above). Never throws.
void RunExcelExport(CExportPage& page, LinePause pause = LinePause::kAfterEachLine);

// The worksheet's new name for the setting `worksheetName`: the text of the title block
// attribute whose tag is exactly `worksheetName` (letter case significant), otherwise
// `worksheetName` itself.
std::string LookupWorksheetName(const std::string& worksheetName,
                                const std::map<std::string, std::string>& titleAttributes);

// Prints the five-line report of a failed automation call on the command line:
// "Oops - hit an error!", the code in eight small hex digits, the system's text for it (or
// "IDispatch error #n" / "Unknown error 0x..." when it has none), the source and the
// description from the error information (empty without it).
void ReportComError(const sheet::AutomationError& error);
// The message text that the report's third line shows for `code`.
std::string ComErrorMessage(sheet::HResult code);
