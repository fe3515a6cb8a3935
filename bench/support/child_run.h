#pragma once
// Runs one program of a benchmark as a child process, so that its wall time and peak memory
// (maximum resident set) are its own and not the benchmark's.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Measure {
  bool ok = false;  // the program ran and ended with status 0
  double seconds = 0;
  double peakMiB = 0;
};

// Runs `argv` (argv[0] a path, no shell) with the variables `environment` set in the child.
inline Measure RunChild(const std::vector<std::string>& argv,
                        const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  Measure result;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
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
  result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// The size of the file at `path` in MiB; 0 when there is none.
inline double FileMiB(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / (1024.0 * 1024.0) : 0;
}

}  // namespace bench
