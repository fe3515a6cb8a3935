// Feeds arbitrary bytes to the reader of the host's settings file. Besides the sanitizers'
// checks: the values stay in their bounds, and what the host writes back reads as the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host_preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using cadhost::HostPreferences;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const HostPreferences read = HostPreferences::Parse(bytes);
  if (read.undoSteps < 1 || read.undoSteps > HostPreferences::kMaxUndoSteps) std::abort();
  if (read.recentFiles.size() > HostPreferences::kMaxRecentFiles) std::abort();
  const HostPreferences again = HostPreferences::Parse(read.Format());
  if (again.undoSteps != read.undoSteps || again.recentFiles != read.recentFiles) std::abort();
  return 0;
}
