// Reads a drawing, as the host's OPEN does; the version benchmark's measured program.
// Exit status 0 when the drawing was read.

#include <cstdio>

#include "cad/dxf/drawing.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IN.dxf\n", argv[0]);
    return 2;
  }
  const dxf::ReadResult read = dxf::ReadDrawingFile(argv[1]);
  if (!read.drawing) {
    std::fprintf(stderr, "line %d: %s\n", read.line, read.reason.c_str());
    return 1;
  }
  return 0;
}
