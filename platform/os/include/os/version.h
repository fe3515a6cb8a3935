#pragma once
// The operating system's version query.

#include <cstdint>

namespace os {

constexpr uint32_t kPlatformNt = 2;  // the NT family

struct VersionInfo {
  uint32_t platformId = 0;
  uint32_t majorVersion = 0;
  uint32_t minorVersion = 0;
  uint32_t buildNumber = 0;
  uint16_t servicePackMajor = 0;  // filled only by the extended query
};

// Fills `info`; `extended` asks for the extended structure. This platform answers both
// queries as a current member of the NT family.
bool GetVersionInfo(VersionInfo& info, bool extended);

}  // namespace os
