// A module that reports its life on the command line, for the linker tests.
#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/linker.h"

namespace {

void ProbeCommand() { acutPrintf("\n[probe command]"); }

struct StaticLife {
  StaticLife() { acutPrintf("\n[probe static init]"); }
  ~StaticLife() { acutPrintf("\n[probe static exit]"); }
} life;

void* moduleId = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(
    AcRx::AppMsgCode message, void* packet) {
  switch (message) {
    case AcRx::kInitAppMsg:
      moduleId = packet;
      acutPrintf("\n[probe init %s]", acedGetAppName());
      acrxUnlockApplication(packet);
      // Left registered on purpose: the host must remove it at unload.
      acedRegCmds()->addCommand("PROBE", "PROBE", "PROBE", 0, ProbeCommand);
      break;
    case AcRx::kUnloadAppMsg:
      acutPrintf("\n[probe unload]");
      break;
    case AcRx::kDependencyMsg:
      acrxDynamicLinker()->lockApplication(moduleId);
      break;
    case AcRx::kNoDependencyMsg:
      acrxDynamicLinker()->unlockApplication(moduleId);
      break;
    default:
      break;
  }
  return AcRx::kRetOK;
}

CAD_IMPLEMENT_API_VERSION()
