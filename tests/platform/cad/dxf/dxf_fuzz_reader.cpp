// libFuzzer target for the DXF reader: any input must either be read or be rejected with
// a DxfError, never crash, hang or leak; what is read must write back byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cad/dxf/document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  try {
    const dxf::Document doc = dxf::Document::Parse(input);
    dxf::StringOutput out;
    doc.WriteTo(out);
    if (out.text != input) std::abort();
  } catch (const dxf::DxfError&) {
    // Rejected with a message: the expected outcome for most inputs.
  }
  return 0;
}
