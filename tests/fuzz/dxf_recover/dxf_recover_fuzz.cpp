// libFuzzer target for the recover mode, which also cuts a damaged end of the file. The
// checks are those of the DXF reader's target (dxf_fuzz_checks.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/dxf_reader/dxf_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  dxf_fuzz::CheckRead(input, dxf::ReadMode::Recover);
  return 0;
}
