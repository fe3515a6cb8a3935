/*
 * Reads single values below the local machine's key and checks the Windows version. Both readers
 * report only whether the key opened, so a missing value has to be recognised from the output: an
 * empty text, or a number left as it was.
 */
#include "host/registry_values.h"

#include <vector>

#include "os/registry.h"
#include "os/text.h"
#include "os/version.h"

bool ReadRegistryText(const std::string& keyPath, const std::string& valueName,
                      std::string& text) {
  os::RegKey key;
  if (!key.Open(os::Hive::LocalMachine, keyPath)) return false;
  // A buffer of 512 bytes serves the usual paths; a longer value is read again through a
  // buffer of the size the registry asks for, so that it is never lost.
  std::vector<char> buffer(512);
  // `size` goes in as the room available and comes back as the size of the value, which the retry
  // below relies on.
  uint32_t size = static_cast<uint32_t>(buffer.size());
  os::ValueKind kind = os::ValueKind::Text;
  bool read = key.QueryValue(valueName, &kind, buffer.data(), &size);
  if (!read && kind == os::ValueKind::Text && size > buffer.size()) {
    buffer.resize(size);
    read = key.QueryValue(valueName, &kind, buffer.data(), &size);
  }
  if (read && kind == os::ValueKind::Text) {
    // Registry text may be stored without a terminator. The buffer starts zero-filled, and setting
    // its last byte to zero keeps the read inside it even when the value fills it.
    buffer.back() = '\0';
    text = os::TrimRight(buffer.data());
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
    // The bytes are joined with the lowest first: 78 56 34 12 gives 0x12345678. The casts come
    // before the shifts so that the top byte is not shifted into a signed int's sign bit.
    number = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
             (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  }
  return true;
}

bool IsNtFiveOrLater() {
  os::VersionInfo info;
  // The second form of the query is tried only when the first fails; if both fail, the answer is
  // false.
  if (!os::GetVersionInfo(info, true) && !os::GetVersionInfo(info, false)) return false;
  return info.platformId == os::kPlatformNt && info.majorVersion >= 5;
}
