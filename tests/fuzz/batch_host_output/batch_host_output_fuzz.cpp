// The first byte is the host's exit status; the rest, split at the first zero byte, is what
// it printed on standard output and standard error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int status = data[0] == 0xFF ? -1 : data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = rest.find('\0');
  const std::string out = rest.substr(0, split);
  const std::string err = split == std::string::npos ? std::string() : rest.substr(split + 1);
  const batch::HostOutcome outcome = batch::ReadHostOutcome(status, out, err);
  if (outcome.succeeded && outcome.message.empty()) __builtin_trap();
  if (!outcome.succeeded && outcome.lines != 0) __builtin_trap();
  return 0;
}
