/*
 * Runs the openpyxl dump script and LibreOffice as shell commands for the tests. DumpWorkbook and
 * ConvertWithLibreOffice build a command line and pass it to RunCommand, where a non-zero status
 * is a non-fatal failure: the caller continues with whatever was printed.
 */
#include "office_programs.h"

#include <gtest/gtest.h>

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

std::string RunCommand(const std::string& command) {
  const testsupport::ShellRun run = testsupport::RunShell(command + " 2>&1");
  EXPECT_EQ(run.status, 0) << command << "\n" << run.out;
  return run.out;
}

std::string DumpWorkbook(const std::string& path, bool values) {
  return RunCommand("/usr/bin/python3 " + ShellQuoted(DumpScript()) + " " + ShellQuoted(path) +
                    (values ? " --values" : ""));
}

void ConvertWithLibreOffice(const std::string& path, const std::string& filter,
                            const std::string& outDir, const TempFolder& scratch) {
  // A profile inside `scratch` keeps the conversion apart from the user's settings and from a
  // LibreOffice that is already running.
  RunCommand("libreoffice -env:UserInstallation=file://" + scratch.Path() + "/profile --headless " +
             "--convert-to " + ShellQuoted(filter) + " --outdir " + ShellQuoted(outDir) + " " +
             ShellQuoted(path));
}

}  // namespace sheet_test
