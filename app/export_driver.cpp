// The export command's driver: builds the export wizard, reads the title block into it
// before every showing, shows it, and acts on how it was closed.
#include <ctime>

#include "app/export_app.h"
#include "cad/documents.h"
#include "drawing/title_block.h"
#include "settings/export_settings.h"
#include "settings/options_dialog.h"
#include "ui/resources.h"
#include "wizard/wizz_prop.h"

namespace {

// The host's drawing view as the parent of the module's windows.
CWnd* DrawingViewWindow() { return CWnd::FromHandle(static_cast<QWidget*>(acedGetAcadDwgView())); }

// A stored wizard option, when the store holds it, sets the check box; absent leaves it.
void ApplyStoredOption(COptionsDialog& carrier, const char* name, int32_t& option) {
  uint32_t value = 0;
  if (carrier.GetDialogData(name, value)) option = value != 0 ? 1 : 0;
}

}  // namespace

void CExportApp::RunExport() {
  const ui::ResourceOverride resources(ui::ModuleFromInstance(GetModuleInstance()));
  // Each visit to the configuration dialog shows the same wizard again afterwards.
  for (;;) {
    const int result = ShowWizard();
    if (result == 0) return;
    if (result == ID_WIZFINISH) {
      StoreWizardOptions();
      DiscardWizard();
      return;
    }
    if (result == IDCANCEL && reconfigureRequested) {
      ConfigureFromWizard();
      reconfigureRequested = 0;
      continue;
    }
    if (result == IDCANCEL) {
      DiscardWizard();
      return;
    }
    // Any other result keeps the wizard and the carrier for the next command.
    reconfigureRequested = 0;
    return;
  }
}

int CExportApp::ShowWizard() {
  if (!wizard && !PrepareWizard()) return 0;
  TitleData& title = wizard->TitlePage().titleData;
  if (ReadTitleBlock(title, titleAttributes, TitleBlockSettingsOf(GetExportSettings())) == 0) {
    title.drawingNumber.clear();
    title.description1.clear();
    title.description2.clear();
    title.author.clear();
    title.date = static_cast<int64_t>(std::time(nullptr));
  }
  return wizard->DoModal();
}

void CExportApp::DiscardWizard() {
  wizard.reset();
  optionsDialog.reset();
  targetFile.clear();
  reconfigureRequested = 0;
}

bool CExportApp::PrepareWizard() {
  watermarkBitmap = ui::LoadResourceImage(kWatermarkBitmapId);
  headerBitmap = ui::LoadResourceImage(kHeaderBitmapId);
  if (!EnsureOptionsDialog()) return false;
  if (!wizard) {
    wizard = std::make_unique<CWizzProp>(
        "", DrawingViewWindow(), 0, watermarkBitmap, nullptr, headerBitmap,
        WizardShared{targetFile, reconfigureRequested, configChanged, appName, helpFile,
                     titleAttributes});
  }
  CFirstPage& first = wizard->FirstPage();
  ApplyStoredOption(*optionsDialog, store_keys::kCloseWhenFinished, first.closeWhenFinished);
  ApplyStoredOption(*optionsDialog, store_keys::kOverwriteFiles, first.overwriteFiles);
  return true;
}

void CExportApp::StoreWizardOptions() {
  if (!optionsDialog || !wizard) return;
  const CFirstPage& first = wizard->FirstPage();
  optionsDialog->SetDialogData(store_keys::kCloseWhenFinished,
                               static_cast<uint32_t>(first.closeWhenFinished ? 1 : 0));
  optionsDialog->SetDialogData(store_keys::kOverwriteFiles,
                               static_cast<uint32_t>(first.overwriteFiles ? 1 : 0));
}

void CExportApp::ConfigureFromWizard() { ShowConfigDialog(); }
