#pragma once
// Runs the built cadhost program headless with the zelvant module and a journal in a folder
// of its own (with the dialog data store in its "config" folder), and keeps what it printed.
// Tests that use it get CADHOST_PATH and ZELVANT_MODULE_PATH from zelvant_test_runs_host.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "shell_run.h"
#include "temp_folder.h"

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

inline std::string Quote(const std::string& text) { return testsupport::ShellQuoted(text); }

using testsupport::CommandOutput;

class HostJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Named after the test, to be found when one is kept for a look; unique all the same.
    folder_.emplace("cadhost_e2e_" + std::string(info->test_suite_name()) + "_" + info->name());
    dir = folder_->Path();
    fs::create_directories(dir / "config");
  }
  void TearDown() override { folder_.reset(); }

  // Runs the host in `dir` with `journal`; `extraOptions` go before the journal option
  // (a drawing, --registry, or a --script of its own).
  HostRun Host(const std::string& journal, const std::string& extraOptions = "") {
    std::ofstream(dir / "test.journal") << journal;
    return RunHere(std::string(CADHOST_PATH) + " --headless --config-dir config --load " +
                       ZELVANT_MODULE_PATH + " " + extraOptions +
                       (extraOptions.find("--script") == std::string::npos ? " --script test.journal" : ""),
                   "stderr.txt");
  }

  // Runs `commandLine` in `dir` with its standard error kept in the file `errName` there.
  HostRun RunHere(const std::string& commandLine, const std::string& errName) {
    const testsupport::ShellRun shell =
        testsupport::RunShell("cd " + Quote(dir.string()) + " && " + commandLine + " 2>" + errName);
    return {shell.out, ReadFile(dir / errName), shell.status};
  }
  fs::path dir;

 private:
  std::optional<TempFolder> folder_;
};

}  // namespace host_run
