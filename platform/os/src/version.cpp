/*
 * Fills the version record with constants and always succeeds; only an extended query clears the
 * service pack field.
 */
#include "os/version.h"

namespace os {

bool GetVersionInfo(VersionInfo& info, bool extended) {
  info.platformId = kPlatformNt;
  info.majorVersion = 10;
  info.minorVersion = 0;
  info.buildNumber = 19045;
  info.servicePackMajor = extended ? 0 : info.servicePackMajor;
  return true;
}

}  // namespace os
