// libFuzzer target for the DXF reader: any input must either be read or be rejected with
// a line and a reason, never crash, hang or leak; a drawing read without repair must write
// back byte for byte, a repaired one as a drawing that reads without repair, and what it
// writes after a change must read again. The same checks serve the binary, R12 and recover
// mode targets (dxf_fuzz_checks.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/dxf_reader/dxf_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dxf_fuzz::CheckRead(std::string(reinterpret_cast<const char*>(data), size), dxf::ReadMode::Open);
  return 0;
}
