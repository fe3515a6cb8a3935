#pragma once
// Runs the built cadhost program headless with the zelvant module and a journal in a folder
// of its own (with the dialog data store in its "config" folder), and keeps what it printed.
// Tests that use it define CADHOST_PATH and ZELVANT_MODULE_PATH.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace host_run {

namespace fs = std::filesystem;

struct HostRun {
  std::string out;
  std::string err;
  int status = -1;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What a shell command printed on standard output and standard error.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

class HostJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps runs of the same test in other build folders apart.
    dir = fs::temp_directory_path() /
          ("cadhost_e2e_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
           std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the host in `dir` with `journal`; `extraOptions` go before the journal option
  // (a drawing, --registry, or a --script of its own).
  HostRun Host(const std::string& journal, const std::string& extraOptions = "") {
    std::ofstream(dir / "test.journal") << journal;
    const std::string command = std::string("cd ") + Quote(dir.string()) + " && " + CADHOST_PATH +
                                " --headless --config-dir config --load " + ZELVANT_MODULE_PATH +
                                " " + extraOptions +
                                (extraOptions.find("--script") == std::string::npos
                                     ? " --script test.journal"
                                     : "") +
                                " 2>stderr.txt";
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(dir / "stderr.txt");
    return run;
  }
  fs::path dir;
};

}  // namespace host_run
