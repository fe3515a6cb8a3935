#include "resources/zelvant_resources.h"

#include <QtCore/qglobal.h>
#include <cstdio>
#include <string>

#include "ui/message_box.h"
#include "ui/resources.h"

// Qt's resource initialisers must be called outside any namespace.
static void InitResourceData() { Q_INIT_RESOURCE(zelvant); }
static void CleanupResourceData() { Q_CLEANUP_RESOURCE(zelvant); }

void* RegisterZelvantResources() {
  InitResourceData();
  std::string error;
  ui::ModuleHandle module = ui::RegisterResourceModule(":/zelvant/zelvant.rc", error);
  if (!module) {
    std::fprintf(stderr, "zelvant: %s\n", error.c_str());
    CleanupResourceData();
    return nullptr;
  }
  // The caption of the framework's own messages (validation) is the module's name.
  ui::SetApplicationName("zelvant");
  return ui::InstanceOf(module);
}

void UnregisterZelvantResources(void* instance) {
  ui::ModuleHandle module = ui::ModuleFromInstance(instance);
  if (!module) return;
  ui::UnregisterResourceModule(module);
  CleanupResourceData();
}
