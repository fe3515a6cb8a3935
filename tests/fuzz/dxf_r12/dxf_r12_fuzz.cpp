// libFuzzer target for drawings of R12 and older and files without header or handles,
// which are read through a rebuilt text (the seeds are such files). The checks are those
// of the DXF reader's target (dxf_fuzz_checks.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/dxf_reader/dxf_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  dxf_fuzz::CheckRead(input, dxf::ReadMode::Open);
  return 0;
}
