#pragma once
// The module's one application object: its life in the host, the host messages it answers,
// and what the module's windows and commands share.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "cad/db.h"
#include "drawing/title_data.h"

class COptionsDialog;
class ExportSettings;

// What the title block reader takes from the settings: the block's name and the tags of the
// attributes that fill the title data.
struct TitleBlockSettings {
  std::string blockName;
  std::string znrAttribute;
  std::string descr1Attribute;
  std::string descr2Attribute;
  std::string authorAttribute;
  std::string dateAttribute;
};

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

  // Reads the last insertion of the title block of the working drawing into `data` and
  // `titleAttributes`; returns the number of its attributes, 0 without a title block.
  // Every object opened is closed again.
  int ReadTitleBlock(TitleData& data, const TitleBlockSettings& settings);
  // Fills `data` and `titleAttributes` from the attributes `ids`; empty texts change nothing.
  void ApplyTitleAttributes(AcDbObjectIdArray ids, TitleData& data,
                            const TitleBlockSettings& settings);

  // Creates the settings carrier when there is none (it loads the settings from the store);
  // reports whether one exists afterwards.
  bool EnsureOptionsDialog();

  // The export command's body (the export wizard).
  void RunExport();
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
  std::unique_ptr<COptionsDialog> optionsDialog;

 private:
  void OnInitMessage(void* packet);
};

// What the title block reader takes from the settings.
TitleBlockSettings TitleBlockSettingsOf(const ExportSettings& settings);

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
