// A module built for another version of the host's interface.
#include "cad/linker.h"

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(
    AcRx::AppMsgCode, void*) {
  return AcRx::kRetOK;
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion() {
  return CAD_API_VERSION + 1;
}
