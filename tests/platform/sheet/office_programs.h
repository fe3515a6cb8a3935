#pragma once
// Other programs' view of a written workbook, for the interop tests: openpyxl's dump of a
// workbook (workbook_dump.py, one fact a line) and LibreOffice converting a workbook, which
// calculates its formulas on the way. Every command that fails fails the calling test.

#include <string>

#include "shell_run.h"
#include "test_workbooks.h"

namespace sheet_test {

using testsupport::ShellQuoted;

// Runs `command` in the shell; what it printed on standard output and standard error. The
// test fails when it cannot be run or ends with a status other than 0.
std::string RunCommand(const std::string& command);

// openpyxl's facts of the workbook at `path`, one a line ("sheet NAME", "cell SHEET!A1 TYPE
// VALUE", ...); with `values` the values LibreOffice or Excel saved for formulas.
std::string DumpWorkbook(const std::string& path, bool values = false);

// LibreOffice converts `path` with `filter` ("xlsx", a filter name, ...) into the folder
// `outDir`, with a fresh user profile inside `scratch`.
void ConvertWithLibreOffice(const std::string& path, const std::string& filter,
                            const std::string& outDir, const TempFolder& scratch);

}  // namespace sheet_test
