#include "app/batch_export.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>

#include "app/export_app.h"
#include "cad/ads.h"
#include "cad/commands.h"
#include "config/tab_values.h"
#include "drawing/title_block.h"
#include "export/export_page.h"
#include "export/workbook_extension.h"
#include "host/drawing_utils.h"
#include "settings/config_file.h"
#include "settings/disk_file.h"
#include "settings/export_settings.h"
#include "settings/options_dialog.h"
#include "ui/resources.h"
#include "wizard/first_page.h"

namespace {

// The finish page's part of the run without its window: the summary texts come from the
// title data, the progress goes nowhere, and a message is printed on the command line.
class CBatchExportPage final : public CExportPage {
 public:
  CBatchExportPage(std::string target, const TitleData& title, const ExportSettings& settings,
                   const std::map<std::string, std::string>& titleAttributes,
                   const std::string& appName)
      : target_(std::move(target)),
        title_(title),
        date_(FormatTitleDate(title.date)),
        settings_(settings),
        titleAttributes_(titleAttributes),
        appName_(appName) {}

  std::string TargetFileText() const override { return target_; }
  std::string DrawingNumberText() const override { return title_.drawingNumber; }
  std::string Descr1Text() const override { return title_.description1; }
  std::string Descr2Text() const override { return title_.description2; }
  std::string AuthorText() const override { return title_.author; }
  std::string DateText() const override { return date_; }
  void SetRange(int32_t, int32_t) override {}
  void SetProgressPos(int) override {}
  void SetStatusText(const std::string& text) override { status_ = text; }
  // The run transfers its texts only at the end of a run that wrote the workbook.
  void TransferTextsToControls() override { written_ = true; }
  CWnd* MessageBoxOwner() override { return nullptr; }
  void ShowMessage(const std::string& text) override { acutPrintf("\n%s\n", text.c_str()); }
  const std::string& AppName() const override { return appName_; }
  const std::map<std::string, std::string>& TitleAttributes() const override {
    return titleAttributes_;
  }
  const ExportSettings& Settings() const override { return settings_; }
  CBomRows& BomRows() override { return rows_; }

  bool Written() const { return written_; }
  const std::string& Status() const { return status_; }

 private:
  std::string target_;
  TitleData title_;
  std::string date_;
  const ExportSettings& settings_;
  const std::map<std::string, std::string>& titleAttributes_;
  const std::string& appName_;
  std::string status_;
  bool written_ = false;
  CBomRows rows_;
};

// A text answer with blanks; nullopt when the prompt was cancelled or failed.
std::optional<std::string> AskText(const std::string& prompt) {
  char answer[4096] = {};
  if (acedGetString(1, prompt.c_str(), answer, sizeof answer) != RTNORM) return std::nullopt;
  return std::string(answer);
}

// The settings of the configuration file at `path`; nullopt, with the reason printed, when
// it cannot be read. A file with wide texts prints the message that the import shows.
std::optional<ExportSettings> SettingsFromFile(const std::string& path) {
  FileOpenCause cause = FileOpenCause::Generic;
  std::unique_ptr<CDiskFile> file = CDiskFile::OpenForReading(path, cause);
  if (!file) {
    acutPrintf("\nDatei %s kann nicht geöffnet werden, Fehler: %u\n", path.c_str(),
               static_cast<unsigned>(cause));
    return std::nullopt;
  }
  ConfigRecord record;
  const auto printMessage = [](int stringId) {
    acutPrintf("\n%s\n", ui::LoadResourceString(stringId).value_or("").c_str());
  };
  if (ReadConfigFile(*file, record, printMessage) != ConfigImport::Imported) {
    acutPrintf("\nDatei %s ist keine lesbare Konfigurationsdatei.\n", path.c_str());
    return std::nullopt;
  }
  // The record holds every setting under its own name, as the configuration tabs move them.
  ExportSettings settings;
  CopyPartListValues(record, settings);
  CopyTitleBlockValues(record, settings);
  CopyPartRefValues(record, settings);
  return settings;
}

// The settings of the store, loaded as the export command loads them (through the settings
// carrier, which is discarded again when this command made it).
std::optional<ExportSettings> SettingsFromStore(CExportApp& app) {
  const bool hadCarrier = app.optionsDialog != nullptr;
  if (!app.EnsureOptionsDialog()) {
    acutPrintf("\nDie Einstellungen können nicht geladen werden.\n");
    return std::nullopt;
  }
  ExportSettings settings = GetExportSettings();
  if (!hadCarrier) app.optionsDialog.reset();
  return settings;
}

// The title data as the export command reads it: without a title block empty and dated today.
TitleData ReadTitle(const ExportSettings& settings, std::map<std::string, std::string>& attributes) {
  TitleData title;
  if (ReadTitleBlock(title, attributes, TitleBlockSettingsOf(settings)) == 0) {
    title = TitleData{};
    title.date = static_cast<int64_t>(std::time(nullptr));
  }
  return title;
}

bool DrawingHasBom(CExportPage& page) {
  const std::unique_ptr<CBomService> service = page.BomService();
  AcDbObjectId bom;
  return service != nullptr && service->FindBom(bom) == 0;
}

void RunBatchExport(CExportApp& app) {
  const ui::ResourceOverride resources(ui::ModuleFromInstance(GetModuleInstance()));
  const std::optional<std::string> configFile = AskText("\nKonfigurationsdatei <Dialogdaten>: ");
  if (!configFile) return;
  const std::optional<ExportSettings> settings =
      configFile->empty() ? SettingsFromStore(app) : SettingsFromFile(*configFile);

  // The target is asked for even when the settings failed, so that a journal's answer to
  // it is never taken for a command.
  std::string drawingName;
  DatabaseDisplayName(acdbHostApplicationServices()->workingDatabase(), drawingName);
  const std::string proposed = ProposedWorkbookName(
      drawingName, WorkbookExtensionFor(settings ? settings->PartListTemplate : std::string()));
  const std::optional<std::string> answer = AskText("\nExcel-Datei <" + proposed + ">: ");
  if (!answer) return;
  const std::string target = answer->empty() ? proposed : *answer;

  const auto fail = [&target] {
    acutPrintf("\nExport fehlgeschlagen: %s wurde nicht geschrieben.\n", target.c_str());
  };
  if (!settings) return fail();
  const TitleData title = ReadTitle(*settings, app.titleAttributes);
  CBatchExportPage page(target, title, *settings, app.titleAttributes, app.appName);
  if (!DrawingHasBom(page)) {
    acutPrintf("\nFehler - keine BOM in Zeichnung.\n");
    return fail();
  }
  RunExcelExport(page, LinePause::kNone);
  page.BomRows().DeleteRows();
  if (!page.Written()) return fail();
  acutPrintf("\n%s\n", page.Status().c_str());
}

}  // namespace

void CBatchCommands::AddCommands(AcEdCommandStack* stack, const std::string& group) {
  if (stack == nullptr) return;
  stack->addCommand(group.c_str(), "WKREXBATCH", "REXBATCH", ACRX_CMD::kModal, BatchExportCommand);
}

void BatchExportCommand() {
  if (CExportApp* app = GetExportApp()) RunBatchExport(*app);
}
