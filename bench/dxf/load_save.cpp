// Reads a drawing and saves it again, as the host's OPEN and SAVEAS do; the benchmark's
// measured program. Exit status 0 when the copy is byte for byte the input.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cad/dxf/drawing.h"

namespace {
std::string Contents(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.dxf OUT.dxf\n", argv[0]);
    return 2;
  }
  dxf::ReadResult read = dxf::ReadDrawingFile(argv[1]);
  if (!read.drawing) {
    std::fprintf(stderr, "line %d: %s\n", read.line, read.reason.c_str());
    return 1;
  }
  std::string error;
  if (!dxf::SaveDrawing(*read.drawing, argv[2], false, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (std::getenv("DXF_BENCH_VERIFY") != nullptr && Contents(argv[1]) != Contents(argv[2])) {
    std::fprintf(stderr, "copy differs from the input\n");
    return 1;
  }
  return 0;
}
