// A module that registers three commands in one group and never removes them: the host
// must remove all of them when the module is unloaded.
#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/linker.h"

namespace {

void First() { acutPrintf("\n[erster Befehl]"); }
void Second() { acutPrintf("\n[zweiter Befehl]"); }
void Third() { acutPrintf("\n[dritter Befehl]"); }

}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(
    AcRx::AppMsgCode message, void* packet) {
  if (message == AcRx::kInitAppMsg) {
    acrxUnlockApplication(packet);
    // Names longer than a short string's inline buffer, so that they live on the heap.
    AcEdCommandStack* stack = acedRegCmds();
    stack->addCommand("DREI_BEFEHLE_GRUPPE", "DREIBEFEHLE_ERSTER", "DREIBEFEHLE_ERSTER", 0, First);
    stack->addCommand("DREI_BEFEHLE_GRUPPE", "DREIBEFEHLE_ZWEITER", "DREIBEFEHLE_ZWEITER", 0,
                      Second);
    stack->addCommand("DREI_BEFEHLE_GRUPPE", "DREIBEFEHLE_DRITTER", "DREIBEFEHLE_DRITTER", 0,
                      Third);
  }
  return AcRx::kRetOK;
}

CAD_IMPLEMENT_API_VERSION()
