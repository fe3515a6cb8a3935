#pragma once
// The dynamic linker: loads and unloads modules and sends them application messages.
//
// A module is a shared object that exports
//   extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* packet);
//   extern "C" int acrxGetApiVersion();   // must return CAD_API_VERSION
// The init message carries the module's id as packet; the module passes that id back to
// lockApplication, unlockApplication and registerAppMDIAware.

#include <memory>
#include <string>
#include <vector>

#include "cad/rx.h"

// Version of this host's programming interface; a module built against another refuses to load.
#define CAD_API_VERSION 1502

// Defines the module's API version query; expand once in a module.
#define CAD_IMPLEMENT_API_VERSION() \
  extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion() { return CAD_API_VERSION; }

using AcRxEntryPoint = AcRx::AppRetCode (*)(AcRx::AppMsgCode, void*);

class CAD_API AcRxDynamicLinker : public AcRxObject {
  CAD_RX_DECLARE(AcRxDynamicLinker)
 public:
  AcRxDynamicLinker();
  ~AcRxDynamicLinker() override;
  struct ModuleInfo {
    std::string name;  // file name without folder and extension ("zelvant")
    std::string path;  // absolute file path
    bool locked = false;
    bool mdiAware = false;
  };

  // Loads the module at `path`, checks its API version and sends the init message. On
  // failure `reason` tells why (German) and nothing stays loaded.
  bool loadModule(const std::string& path, std::string& reason);
  // Sends the unload message and unloads. Refused for a locked module or an unknown name;
  // `name` is the module's name or file path, compared without regard to case.
  bool unloadModule(const std::string& name, std::string& reason);
  // Unloads every module, locked or not (host exit).
  void unloadAll();

  bool lockApplication(void* appId);
  bool unlockApplication(void* appId);
  bool isApplicationLocked(const std::string& name) const;
  bool registerAppMDIAware(void* appId);

  // Sends an application message to a loaded module; false when it is not loaded.
  bool sendAppMessage(const std::string& name, AcRx::AppMsgCode msg, void* packet,
                      AcRx::AppRetCode* result = nullptr);

  std::vector<ModuleInfo> loadedModules() const;
  // The id of a loaded module (as its init message carried it), or nullptr.
  void* moduleId(const std::string& name) const;
  // File path of a loaded module's id, or nullptr.
  const char* modulePath(void* appId) const;

  // The module whose entry point is running (for acedGetAppName), or nullptr.
  void* currentModule() const { return current_; }
  // Makes `appId` the running module while a scope lasts (commands of a module).
  void setCurrentModule(void* appId) { current_ = appId; }

  struct Module;

 private:
  Module* find(const std::string& name) const;
  Module* byId(void* appId) const;
  AcRx::AppRetCode send(Module& module, AcRx::AppMsgCode msg, void* packet);

  std::vector<std::unique_ptr<Module>> modules_;
  void* current_ = nullptr;
};

CAD_API AcRxDynamicLinker* acrxDynamicLinker();
// Lets the host unload the module with this id.
CAD_API bool acrxUnlockApplication(void* appId);
