// The version benchmark: the load of the benchmark drawing as ezdxf saves it in binary R2018
// and in R12, beside the load of its ASCII R2018 form, in one run. Each load runs as a
// child process (best of five counts), so that its wall time and peak memory are its own.
// The aim: each form loads within 1.3 times the ASCII form.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Measure {
  bool ok = false;
  double seconds = 0;
  double peakMiB = 0;
};

Measure Run(const std::vector<std::string>& argv) {
  Measure result;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

double FileMiB(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / (1024.0 * 1024.0) : 0;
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
