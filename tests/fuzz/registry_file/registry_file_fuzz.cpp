// Feeds arbitrary bytes to the registry file reader. Besides the sanitizers' checks: every
// value the reader kept can be looked up and copied out through a buffer of the size it asks
// for, a buffer one byte short is refused, and the lines it split hold no line ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "os/registry.h"
#include "os/text.h"

namespace {

// Looks up the names quoted on each line of the first key the file names, as a caller would.
void QueryWhatWasRead(const std::string& text) {
  os::Registry& registry = os::Registry::Machine();
  std::string keyPath;
  for (const std::string& line : os::SplitLines(text)) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    if (line.size() > 2 && line.front() == '[' && line.back() == ']' && keyPath.empty()) {
      const std::string inner = line.substr(1, line.size() - 2);
      const size_t slash = inner.find('\\');
      keyPath = slash == std::string::npos ? "" : inner.substr(slash + 1);
      continue;
    }
    const size_t open = line.find('"'), close = line.find('"', open + 1);
    if (keyPath.empty() || open != 0 || close == std::string::npos) continue;
    const std::string name = line.substr(1, close - 1);
    if (!registry.Value(os::Hive::LocalMachine, keyPath, name)) continue;
    os::RegKey key;
    if (!key.Open(os::Hive::LocalMachine, keyPath)) std::abort();  // a value without its key
    os::ValueKind kind = os::ValueKind::Text;
    uint32_t size = 0;
    if (key.QueryValue(name, &kind, nullptr, &size)) std::abort();  // no room: refused
    std::vector<char> buffer(size);
    uint32_t exact = size;
    if (!key.QueryValue(name, &kind, buffer.data(), &exact) || exact != size) std::abort();
    if (size > 0) {
      uint32_t shortSize = size - 1;
      if (key.QueryValue(name, &kind, buffer.data(), &shortSize)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  os::Registry::Machine().LoadText(bytes, "fuzz.reg", [](const std::string&) {});
  QueryWhatWasRead(os::DecodeTextFile(bytes));
  os::Registry::Machine().Clear();
  return 0;
}
