// libFuzzer target for binary DXF files: the input follows the binary sentinel, so that
// every input runs through the binary tokenizer and what is built on it. The checks are
// those of the DXF reader's target (dxf_fuzz_checks.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "cad/dxf/binary_tokenizer.h"
#include "tests/fuzz/dxf_reader/dxf_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  dxf_fuzz::CheckRead(std::string(dxf::kBinarySentinel) + input, dxf::ReadMode::Open);
  return 0;
}
