#pragma once
// The large benchmark drawing (~200,000 entities) that the DXF, view and plot benchmarks
// share: made once by bench/dxf/make_bench_drawing.py, then read by each.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// Makes the drawing at `path` with the generator script `generator` unless it is there;
// false when the generator failed.
inline bool EnsureLargeDrawing(const std::string& path, const std::string& generator) {
  if (std::filesystem::exists(path)) return true;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::printf("generating %s ...\n", path.c_str());
  const std::string command = "/usr/bin/python3 '" + generator + "' '" + path + "'";
  return std::system(command.c_str()) == 0;
}

}  // namespace bench
