#include "host/registry_values.h"

#include "os/registry.h"
#include "os/text.h"
#include "os/version.h"

bool ReadRegistryText(const std::string& keyPath, const std::string& valueName,
                      std::string& text) {
  os::RegKey key;
  if (!key.Open(os::Hive::LocalMachine, keyPath)) return false;
  char buffer[512] = {};
  uint32_t size = sizeof buffer;
  os::ValueKind kind = os::ValueKind::Text;
  if (key.QueryValue(valueName, &kind, buffer, &size) && kind == os::ValueKind::Text) {
    buffer[sizeof buffer - 1] = '\0';
    text = os::TrimRight(buffer);
  } else {
    text.clear();
  }
  return true;
}

bool ReadRegistryNumber(const std::string& keyPath, const std::string& valueName,
                        uint32_t& number) {
  os::RegKey key;
  if (!key.Open(os::Hive::LocalMachine, keyPath)) return false;
  unsigned char bytes[4] = {};
  uint32_t size = sizeof bytes;
  os::ValueKind kind = os::ValueKind::Text;
  if (key.QueryValue(valueName, &kind, bytes, &size) && kind == os::ValueKind::Dword) {
    number = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
             (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  }
  return true;
}

bool IsNtFiveOrLater() {
  os::VersionInfo info;
  if (!os::GetVersionInfo(info, true) && !os::GetVersionInfo(info, false)) return false;
  return info.platformId == os::kPlatformNt && info.majorVersion >= 5;
}
