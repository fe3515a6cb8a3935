/*
 * Owns the application object from attach to detach and answers the host's messages for it.
 * Attaching stores the instance handle and builds the object; the init message then records the
 * application id, derives the module's paths and registers the command tables, and the unload
 * message removes both command groups. The settings carrier is made at first need and kept in
 * optionsDialog.
 */
#include "app/export_app.h"
#include "app/batch_export.h"

#include <filesystem>
#include <new>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/documents.h"
#include "cad/linker.h"
#include "config/config_dialog.h"
#include "host/registry_values.h"
#include "settings/export_settings.h"
#include "settings/options_dialog.h"
#include "ui/resources.h"
#include "wizard/wizz_prop.h"

namespace {

// The static is first built during ModuleAttachment's constructor, so it is destroyed after that
// object, and DetachModule still finds it alive on unload.
std::unique_ptr<CExportApp>& TheApp() {
  static std::unique_ptr<CExportApp> app;
  return app;
}

void*& TheInstance() {
  static void* instance = nullptr;
  return instance;
}

// The system registry's entry `name`, if it is of class T.
template <typename T>
T* RegistryEntry(const char* name) {
  AcRxDictionary* registry = acrxSysRegistry();
  return registry ? T::cast(registry->at(name)) : nullptr;
}

// The folder of a module path, with its trailing separator ("/opt/lib/").
std::string ModuleFolder(const std::string& modulePath) {
  const std::filesystem::path path(modulePath);
  if (!path.has_parent_path()) return "";
  return path.parent_path().string() + "/";
}

}  // namespace

// Defaulted here and not in the header, where COptionsDialog and CWizzProp are only declared:
// unique_ptr needs their full types to delete them.
CExportApp::CExportApp() = default;
CExportApp::~CExportApp() = default;

int CExportApp::HandleAppMessage(int message, void* packet) {
  switch (message) {
    case AcRx::kInitAppMsg:
      // Runs first because OnInitApp needs the appId that this takes from the packet.
      OnInitMessage(packet);
      return OnInitApp();
    case AcRx::kUnloadAppMsg:
      OnUnloadApp();
      return 0;
    case AcRx::kDependencyMsg:
      // serviceObject stays null, so a message that names a service leaves the lock as it is.
      if (packet == serviceObject) {
        if (auto* linker = RegistryEntry<AcRxDynamicLinker>("DynamicLinker")) {
          linker->lockApplication(appId);
        }
      }
      return 0;
    case AcRx::kNoDependencyMsg:
      if (packet == serviceObject) {
        if (auto* linker = RegistryEntry<AcRxDynamicLinker>("DynamicLinker")) {
          linker->unlockApplication(appId);
        }
      }
      return 0;
    default:
      return 0;
  }
}

void CExportApp::OnInitMessage(void* packet) {
  appId = packet;
  uint32_t loadMenu = 0;
  std::string acadLocation;
  ReadRegistryNumber(kRegistryKey, "LoadMenu", loadMenu);
  ReadRegistryText(kRegistryKey, "AcadLocation", acadLocation);

  // Nothing is put between the two parts, so AcadLocation has to end with its separator.
  const std::string menuPath = acadLocation + kMenuFile;
  if (loadMenu == 1) acedCommand(RTSTR, "_menuload", RTSTR, menuPath.c_str(), 0);
}

int CExportApp::OnInitApp() {
  acrxUnlockApplication(appId);
  if (auto* linker = RegistryEntry<AcRxDynamicLinker>("DynamicLinker")) {
    linker->registerAppMDIAware(appId);
  }

  const std::string folder = ModuleFolder(acedGetAppName());
  moduleBasePath = folder + appName;
  helpFile = folder + appName + ".chm";

  commandTables.push_back(std::make_unique<CExportCommands>());
  if (auto* stack = RegistryEntry<AcEdCommandStack>("ACAD_REGISTERED_COMMANDS")) {
    for (const auto& table : commandTables) table->AddCommands(stack, appName);
    // The batch export's command stands in a group of its own beside the module's four.
    CBatchCommands().AddCommands(stack, kBatchCommandGroup);
  }
  // Set even when no command stack was found, so that OnUnloadApp still clears the tables.
  commandsRegistered = true;
  return 0;
}

int CExportApp::OnUnloadApp() {
  if (!commandsRegistered) return 0;
  commandTables.clear();
  if (auto* stack = RegistryEntry<AcEdCommandStack>("ACAD_REGISTERED_COMMANDS")) {
    stack->removeGroup(appName.c_str());
    stack->removeGroup(kBatchCommandGroup);
  }
  return 0;
}

bool CExportApp::EnsureOptionsDialog() {
  if (optionsDialog) return true;
  // Built in a local first: when CreateCarrier fails, optionsDialog stays empty and the next call
  // tries again.
  auto carrier = std::make_unique<COptionsDialog>();
  if (!carrier->CreateCarrier()) return false;
  optionsDialog = std::move(carrier);
  return true;
}

void CExportApp::Configure() {
  if (!EnsureOptionsDialog()) return;
  ShowConfigDialog();
}

bool CExportApp::ShowConfigDialog() {
  // Stays in scope until the dialog has closed, so that the dialog finds this module's resources.
  const ui::ResourceOverride resources(ui::ModuleFromInstance(GetModuleInstance()));
  CWnd* view = CWnd::FromHandle(static_cast<QWidget*>(acedGetAcadDwgView()));
  if (!zelvant::RunConfigDialog(view, configTabIndex, helpFile)) return false;
  configChanged = 1;
  return true;
}

CExportApp* GetExportApp() { return TheApp().get(); }

void* GetModuleInstance() { return TheInstance(); }

namespace zelvant {

bool AttachModule(void* instance) {
  TheInstance() = instance;
  // The nothrow form turns a failed allocation into a null pointer, which the return value reports
  // and acrxEntryPoint later answers with kRetError.
  TheApp().reset(new (std::nothrow) CExportApp());
  return TheApp() != nullptr;
}

void DetachModule() {
  TheApp().reset();
  TheInstance() = nullptr;
}

}  // namespace zelvant
