// The version benchmark: the load of the benchmark drawing as ezdxf saves it in binary R2018
// and in R12, beside the load of its ASCII R2018 form, in one run. Each load runs as a
// child process (best of five counts), so that its wall time and peak memory are its own.
// The aim: each form loads within 1.3 times the ASCII form.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "child_run.h"

namespace {

using bench::FileMiB;
using bench::Measure;

Measure Run(const std::vector<std::string>& argv) { return bench::RunChild(argv); }

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s LOADER SCRIPT_DIR WORK_DIR PYTHON\n", argv[0]);
    return 2;
  }
  const std::string loader = argv[1], scripts = argv[2], work = argv[3], python = argv[4];
  const std::string ascii = work + "/bench.dxf", binary = work + "/bench-bin.dxf";
  const std::string r12 = work + "/bench-r12.dxf", r12full = work + "/bench-r12-full.dxf";
  if (!Exists(ascii) && !Run({python, scripts + "/make_bench_drawing.py", ascii}).ok) return 1;
  if ((!Exists(binary) || !Exists(r12) || !Exists(r12full)) &&
      !Run({python, scripts + "/make_version_drawings.py", ascii, binary, r12, r12full}).ok) {
    return 1;
  }
  struct Form {
    const char* label;
    std::string path;
    Measure best;
  } forms[] = {{"ASCII R2018", ascii, {}},
               {"binary R2018", binary, {}},
               {"R12", r12, {}},
               {"R12 full", r12full, {}}};
  // Rounds over all forms, so that the machine's load falls on each alike.
  for (int round = 0; round < 5; ++round) {
    for (Form& form : forms) {
      const Measure m = Run({loader, form.path});
      if (!m.ok) {
        std::fprintf(stderr, "%s: the load failed\n", form.path.c_str());
        return 1;
      }
      if (round == 0 || m.seconds < form.best.seconds) form.best = m;
    }
  }
  std::printf("\nload of the benchmark drawing (200,000 entities) as python3-ezdxf saves it, best of 5\n"
              "(R12: ezdxf leaves out LWPOLYLINE and MTEXT, some 126,000 entities remain;\n"
              " R12 full: they are made POLYLINE and TEXT first, all 200,000 remain)\n");
  std::printf("%-14s %10s %10s %12s %8s %8s\n", "form", "file [MiB]", "wall [s]", "peak [MiB]", "ratio",
              "<= 1.3");
  for (const Form& form : forms) {
    const double ratio = form.best.seconds / forms[0].best.seconds;
    std::printf("%-14s %10.1f %10.3f %12.1f %8.2f %8s\n", form.label, FileMiB(form.path), form.best.seconds,
                form.best.peakMiB, ratio, ratio <= 1.3 ? "yes" : "no");
  }
  return 0;
}
