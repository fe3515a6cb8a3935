// What makes zelvant_core a loadable module: the operating system's attach and detach,
// the two exported functions the host looks for, and the line pauses' totals for
// measurements.
#include "app/export_app.h"
#include "cad/linker.h"
#include "export/line_pause.h"
#include "resources/zelvant_resources.h"

namespace {

// Attach and detach run as static construction and destruction of the module. The
// priority puts the attach after the settings' defaults (priority 1000), and so the detach
// before their destruction on unload.
struct ModuleAttachment {
  // The module's resources are made known to the dialog framework first; the handle that
  // comes back is the module's instance handle.
  ModuleAttachment() : instance(RegisterZelvantResources()) { zelvant::AttachModule(instance); }
  ~ModuleAttachment() {
    zelvant::DetachModule();
    UnregisterZelvantResources(instance);
  }
  void* instance;
};

__attribute__((init_priority(2000))) ModuleAttachment attachment;

}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(
    AcRx::AppMsgCode message, void* packet) {
  CExportApp* app = GetExportApp();
  if (app == nullptr) return AcRx::kRetError;  // the attach could not build it
  return app->HandleAppMessage(message, packet) == 0 ? AcRx::kRetOK : AcRx::kRetError;
}

CAD_IMPLEMENT_API_VERSION()

// The wall time in nanoseconds and the number of the export's line pauses in this process
// so far, for a tool that measures a run from outside (it looks the function up in the
// loaded module).
extern "C" __attribute__((visibility("default"))) void zelvantLinePauses(long long* nanoseconds,
                                                                         long long* count) {
  const LinePauseTotal total = LinePausesSoFar();
  *nanoseconds = total.time.count();
  *count = total.count;
}
