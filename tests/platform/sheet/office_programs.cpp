#include "office_programs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace sheet_test {
namespace {

// The build names the dump script; the test environment's source folder wins when set.
std::string DumpScript() {
  const char* dir = std::getenv("ZELVANT_SOURCE_DIR");
  return dir != nullptr ? std::string(dir) + "/tests/platform/sheet/workbook_dump.py"
                        : SHEET_TEST_DUMP_SCRIPT;
}

}  // namespace

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return output;
  }
  std::array<char, 4096> buffer;
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << output;
  return output;
}

std::string DumpWorkbook(const std::string& path, bool values) {
  return RunCommand("/usr/bin/python3 " + ShellQuoted(DumpScript()) + " " + ShellQuoted(path) +
                    (values ? " --values" : ""));
}

void ConvertWithLibreOffice(const std::string& path, const std::string& filter,
                            const std::string& outDir, const TempFolder& scratch) {
  RunCommand("libreoffice -env:UserInstallation=file://" + scratch.Path() + "/profile --headless " +
             "--convert-to " + ShellQuoted(filter) + " --outdir " + ShellQuoted(outDir) + " " +
             ShellQuoted(path));
}

}  // namespace sheet_test
