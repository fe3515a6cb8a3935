// The DXF benchmark: load and save of a large generated drawing by the host's reader and
// writer, and by python3-ezdxf on the same file, in one run. Each program runs as a child
// process, so that its wall time and peak memory (maximum resident set) are its own.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "child_run.h"

namespace {

using bench::FileMiB;
using bench::Measure;

// `argv` as a child; with `verify` the loader also checks that its copy is the input.
Measure Run(const std::vector<std::string>& argv, bool verify) {
  if (!verify) return bench::RunChild(argv);
  return bench::RunChild(argv, {{"DXF_BENCH_VERIFY", "1"}});
}

// Measures one drawing: the host and the peer three times each (the best runs count). False
// when a run fails or the host's copy differs from the input.
bool Compare(const std::string& label, const std::string& drawing, const std::string& loader,
             const std::string& scripts, const std::string& work, const std::string& python) {
  std::printf("\n%s: %s, %.1f MiB\n", label.c_str(), drawing.c_str(), FileMiB(drawing));
  // First a run that also checks the copy is byte for byte the input; not measured.
  if (!Run({loader, drawing, work + "/bench.cadhost.dxf"}, true).ok) {
    std::fprintf(stderr, "the host's copy differs from the input\n");
    return false;
  }
  std::vector<Measure> ours;
  for (int i = 0; i < 3; ++i) ours.push_back(Run({loader, drawing, work + "/bench.cadhost.dxf"}, false));
  std::vector<Measure> peers;
  for (int i = 0; i < 3; ++i) {
    peers.push_back(Run({python, scripts + "/ezdxf_load_save.py", drawing, work + "/bench.ezdxf.dxf"}, false));
  }
  auto allOk = [](const std::vector<Measure>& runs) {
    return std::all_of(runs.begin(), runs.end(), [](const Measure& m) { return m.ok; });
  };
  if (!allOk(ours) || !allOk(peers)) {
    std::fprintf(stderr, "a run failed\n");
    return false;
  }
  auto faster = [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; };
  const Measure best = *std::min_element(ours.begin(), ours.end(), faster);
  const Measure peer = *std::min_element(peers.begin(), peers.end(), faster);
  std::printf("%-22s %10s %12s\n", "load + save", "wall [s]", "peak [MiB]");
  for (size_t i = 0; i < ours.size(); ++i) {
    std::printf("cadhost run %zu %18.3f %12.1f\n", i + 1, ours[i].seconds, ours[i].peakMiB);
  }
  std::printf("%-22s %10.3f %12.1f  (best of 3)\n", "python3-ezdxf", peer.seconds, peer.peakMiB);
  std::printf("speed: cadhost %.1f times faster than ezdxf (best run)\n", peer.seconds / best.seconds);
  std::printf("memory: cadhost %.2f of ezdxf's peak; %.2f times the file size\n",
              best.peakMiB / peer.peakMiB, best.peakMiB / FileMiB(drawing));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s LOADER SCRIPT_DIR WORK_DIR PYTHON\n", argv[0]);
    return 2;
  }
  const std::string loader = argv[1], scripts = argv[2], work = argv[3], python = argv[4];
  // The same content twice: handles rising through the file, as most programs write them,
  // and falling, which must cost no more.
  struct Case {
    const char* label;
    std::string path;
    std::vector<std::string> options;
  } cases[] = {
      {"rising handles", work + "/bench.dxf", {}},
      {"falling handles", work + "/bench-falling.dxf", {"--falling"}},
  };
  std::printf("drawings: 200,000 entities, 2,000 inserts with 5 attributes\n");
  for (const Case& c : cases) {
    if (FileMiB(c.path) == 0) {
      std::printf("generating %s ...\n", c.path.c_str());
      std::vector<std::string> generate{python, scripts + "/make_bench_drawing.py"};
      generate.insert(generate.end(), c.options.begin(), c.options.end());
      generate.push_back(c.path);
      if (!Run(generate, false).ok) return 1;
    }
    if (!Compare(c.label, c.path, loader, scripts, work, python)) return 1;
  }
  return 0;
}
