#pragma once
// The module's one application object: its life in the host, the host messages it answers,
// and what the module's windows and commands share.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "app/command_table.h"
#include "cad/db.h"

class COptionsDialog;
class CWizzProp;

class CExportApp {
 public:
  CExportApp();
  virtual ~CExportApp();
  CExportApp(const CExportApp&) = delete;
  CExportApp& operator=(const CExportApp&) = delete;

  // Answers an application message of the host; 0 means success.
  int HandleAppMessage(int message, void* packet);
  virtual int OnInitApp();
  virtual int OnUnloadApp();

  // Creates the settings carrier when there is none (it loads the settings from the store);
  // reports whether one exists afterwards.
  bool EnsureOptionsDialog();

  // The export command's body: builds the wizard when there is none, reads the title block
  // into it, shows it and acts on how it was closed. A request for the configuration dialog
  // shows that dialog and then the same wizard again, as often as the user asks.
  void RunExport();
  // Loads the wizard's bitmaps, makes sure of the settings carrier, builds the wizard and
  // sets its two options from the store; false (and no wizard) without a carrier.
  bool PrepareWizard();
  // The configuration dialog asked for from the wizard; its OK sets `configChanged`.
  void ConfigureFromWizard();
  // Writes the wizard's two options into the store as 1 or 0.
  void StoreWizardOptions();
  // The configuration command's body: makes sure the settings carrier exists (nothing
  // happens when it cannot be made), then ShowConfigDialog.
  void Configure();
  // Shows the configuration dialog modally over the host's drawing view with the title
  // "zelvant Konfiguration" and the module's resources; on OK sets configChanged and
  // returns true. The dialog is gone when it returns; the settings carrier stays.
  bool ShowConfigDialog();

  // The menu file loaded at init: "AcadLocation" followed by this.
  static constexpr const char* kMenuFile = "acadm\\wendelkit.mns";
  static constexpr const char* kRegistryKey =
      "Software\\Fenrook\\ACM-Wendelkit\\Applications\\zelvant";

  std::string helpFile;
  std::string moduleBasePath;
  std::string appName = "zelvant";
  int reconfigureRequested = 0;
  int configChanged = 0;
  int configTabIndex = 0;
  std::string targetFile;
  std::map<std::string, std::string> titleAttributes;
  void* appId = nullptr;
  void* serviceObject = nullptr;  // the module registers no service, so it stays empty
  std::string version = "2.1.0.1";
  bool commandsRegistered = false;
  std::vector<std::unique_ptr<CCommandTable>> commandTables;
  // The settings carrier and the wizard, from the first export command until the wizard
  // ends with Finish or Cancel.
  std::unique_ptr<COptionsDialog> optionsDialog;
  std::unique_ptr<CWizzProp> wizard;
  QImage watermarkBitmap;
  QImage headerBitmap;

  static constexpr int kWatermarkBitmapId = 1033;
  static constexpr int kHeaderBitmapId = 1034;

 private:
  void OnInitMessage(void* packet);
  // Shows the wizard once, prepared and with the title block read; returns how it closed,
  // or 0 when no wizard could be prepared.
  int ShowWizard();
  void DiscardWizard();
};

// The one application object, or nullptr while the module is not attached.
CExportApp* GetExportApp();
// The module's instance handle, through which its own resources are loaded.
void* GetModuleInstance();

namespace zelvant {
// The operating system's attach: remembers the instance and constructs the application
// object. Returns false when it could not be constructed.
bool AttachModule(void* instance);
// The detach: destroys the application object.
void DetachModule();
}  // namespace zelvant
