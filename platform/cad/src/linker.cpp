/*
 * Loads shared libraries as application modules, exchanges messages with them through their entry
 * point and unloads them again. The linker's module list owns the libraries, and the address of a
 * list entry doubles as the application id that modules hand back to lock, unlock or describe
 * themselves. Loading runs from the path and version checks to the init message; unloading runs
 * from the lock check and the unload message to the removal of commands and the closing of the
 * library. While a message is being handled, the linker remembers which module received it.
 */
#include "cad/linker.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

#include "cad/ads.h"
#include "cad/commands.h"
#include "os/text.h"

CAD_RX_DEFINE(AcRxDynamicLinker, AcRxObject, "", nullptr)

namespace {

// Lets a unique_ptr own a dlopen handle, so the early returns of loadModule after the dlopen close
// the library by themselves.
struct DlCloser {
  void operator()(void* handle) const {
    if (handle != nullptr) dlclose(handle);
  }
};
using LibraryHandle = std::unique_ptr<void, DlCloser>;

std::string ModuleName(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

}  // namespace

// Lives on the heap behind a unique_ptr, so its address stays the same while the list grows and
// can serve as the application id.
struct AcRxDynamicLinker::Module {
  ModuleInfo info;
  LibraryHandle library;
  AcRxEntryPoint entry = nullptr;
};

// Defined here and not in the class, because destroying the module list needs the complete Module
// type.
AcRxDynamicLinker::AcRxDynamicLinker() = default;
AcRxDynamicLinker::~AcRxDynamicLinker() = default;

AcRxDynamicLinker::Module* AcRxDynamicLinker::find(const std::string& name) const {
  for (const auto& module : modules_) {
    // Names match without regard to case, paths only exactly, and a path also matches by its stem:
    // "/a/Draw.so" finds a loaded module named "draw". Two files with the same stem in different
    // folders therefore cannot be loaded together.
    if (os::EqualsNoCase(module->info.name, name) || module->info.path == name ||
        os::EqualsNoCase(ModuleName(name), module->info.name)) {
      return module.get();
    }
  }
  return nullptr;
}

AcRxDynamicLinker::Module* AcRxDynamicLinker::byId(void* appId) const {
  // The id is only compared, not dereferenced, so an id that belongs to no loaded module simply
  // gives null.
  for (const auto& module : modules_) {
    if (module.get() == appId) return module.get();
  }
  return nullptr;
}

AcRx::AppRetCode AcRxDynamicLinker::send(Module& module, AcRx::AppMsgCode msg, void* packet) {
  // Messages can nest: when module A, while handling one, sends to module B, the current module
  // goes from A to B and back to A.
  void* previous = current_;
  current_ = &module;
  const AcRx::AppRetCode result = module.entry(msg, packet);
  current_ = previous;
  return result;
}

bool AcRxDynamicLinker::loadModule(const std::string& path, std::string& reason) {
  // The error_code overloads report a bad path through the reason text instead of throwing.
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  if (error || !std::filesystem::is_regular_file(absolute, error)) {
    reason = "Datei nicht gefunden";
    return false;
  }
  // Removes "." and ".." parts by text alone, so "/a/../b.so" and "/b.so" are recognised as the
  // same module. Symbolic links are not resolved.
  const std::string fullPath = absolute.lexically_normal().string();
  if (find(fullPath) != nullptr || find(ModuleName(fullPath)) != nullptr) {
    reason = "Modul ist bereits geladen";
    return false;
  }
  // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a later call.
  // RTLD_LOCAL keeps the module's symbols from satisfying those of libraries loaded after it.
  LibraryHandle library(dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!library) {
    const char* why = dlerror();
    reason = std::string("kein ladbares Modul (") + (why ? why : "unbekannter Fehler") + ")";
    return false;
  }
  // The version is asked before the entry point is used, so a module built for another API version
  // gets no message.
  auto version = reinterpret_cast<int (*)()>(dlsym(library.get(), "acrxGetApiVersion"));
  if (version == nullptr) {
    reason = "das Modul hat keine Versionsabfrage acrxGetApiVersion";
    return false;
  }
  if (const int found = version(); found != CAD_API_VERSION) {
    reason = "das Modul ist für die API-Version " + std::to_string(found) + " gebaut, der Host hat " +
             std::to_string(CAD_API_VERSION);
    return false;
  }
  auto entry = reinterpret_cast<AcRxEntryPoint>(dlsym(library.get(), "acrxEntryPoint"));
  if (entry == nullptr) {
    reason = "das Modul hat keinen Einsprungpunkt acrxEntryPoint";
    return false;
  }
  auto module = std::make_unique<Module>();
  module->info.name = ModuleName(fullPath);
  module->info.path = fullPath;
  module->library = std::move(library);
  module->entry = entry;
  module->info.locked = true;  // until the module allows its unloading
  // The module enters the list before its init message, because lockApplication and
  // unlockApplication find only listed modules and it may call them while initialising. The
  // reference survives the move, since only the unique_ptr moves.
  Module& loaded = *module;
  modules_.push_back(std::move(module));
  if (send(loaded, AcRx::kInitAppMsg, &loaded) != AcRx::kRetOK) {
    reason = "das Modul hat die Initialisierung abgelehnt";
    send(loaded, AcRx::kUnloadAppMsg, nullptr);
    std::erase_if(modules_, [&](const auto& m) { return m.get() == &loaded; });
    return false;
  }
  return true;
}

bool AcRxDynamicLinker::unloadModule(const std::string& name, std::string& reason) {
  Module* module = find(name);
  if (module == nullptr) {
    reason = "Modul ist nicht geladen";
    return false;
  }
  // A module starts out locked, so this refuses until unlockApplication has been called with its
  // id.
  if (module->info.locked) {
    reason = "Modul ist gesperrt und kann nicht entladen werden";
    return false;
  }
  if (send(*module, AcRx::kUnloadAppMsg, nullptr) != AcRx::kRetOK) {
    reason = "das Modul hat das Entladen abgelehnt";
    return false;
  }
  // Commands left behind would point into unmapped code.
  AcEdCommandStack* stack = acedRegCmds();
  for (const std::string& group : stack->groups()) {
    for (const AcEdCommand* command : stack->commands(group)) {
      if (command->module == module) stack->removeCmd(group.c_str(), command->globalName.c_str());
    }
  }
  // Comes last, because erasing the entry closes the library, and module is dangling from here on.
  std::erase_if(modules_, [&](const auto& m) { return m.get() == module; });
  return true;
}

void AcRxDynamicLinker::unloadAll() {
  // Newest first, so a module goes before the ones that were loaded ahead of it.
  while (!modules_.empty()) {
    modules_.back()->info.locked = false;
    std::string reason;
    const std::string name = modules_.back()->info.path;
    if (!unloadModule(name, reason)) modules_.pop_back();
  }
}

bool AcRxDynamicLinker::lockApplication(void* appId) {
  Module* module = byId(appId);
  if (module == nullptr) return false;
  module->info.locked = true;
  return true;
}

bool AcRxDynamicLinker::unlockApplication(void* appId) {
  Module* module = byId(appId);
  if (module == nullptr) return false;
  module->info.locked = false;
  return true;
}

bool AcRxDynamicLinker::isApplicationLocked(const std::string& name) const {
  const Module* module = find(name);
  return module != nullptr && module->info.locked;
}

bool AcRxDynamicLinker::registerAppMDIAware(void* appId) {
  Module* module = byId(appId);
  if (module == nullptr) return false;
  module->info.mdiAware = true;
  return true;
}

// The return value says only whether the module was found; the module's own answer goes to result,
// which may be null.
bool AcRxDynamicLinker::sendAppMessage(const std::string& name, AcRx::AppMsgCode msg,
                                       void* packet, AcRx::AppRetCode* result) {
  Module* module = find(name);
  if (module == nullptr) return false;
  const AcRx::AppRetCode code = send(*module, msg, packet);
  if (result != nullptr) *result = code;
  return true;
}

// Returns copies, which stay usable after the modules are unloaded.
std::vector<AcRxDynamicLinker::ModuleInfo> AcRxDynamicLinker::loadedModules() const {
  std::vector<ModuleInfo> infos;
  for (const auto& module : modules_) infos.push_back(module->info);
  return infos;
}

void* AcRxDynamicLinker::moduleId(const std::string& name) const { return find(name); }

// The text belongs to the module's entry, so the pointer is good only until that module is
// unloaded.
const char* AcRxDynamicLinker::modulePath(void* appId) const {
  const Module* module = byId(appId);
  return module ? module->info.path.c_str() : nullptr;
}

AcRxDynamicLinker* acrxDynamicLinker() {
  static AcRxDynamicLinker linker;
  return &linker;
}

bool acrxUnlockApplication(void* appId) { return acrxDynamicLinker()->unlockApplication(appId); }

extern "C" const char* acedGetAppName() {
  AcRxDynamicLinker* linker = acrxDynamicLinker();
  // An id without a loaded module gives an empty text, so callers need no null check.
  const char* path = linker->modulePath(linker->currentModule());
  return path ? path : "";
}
