#pragma once
// The file extension of the workbook that a template gives. The spreadsheet server saves the
// copy of a macro template (or macro workbook) only as .xlsm and that of any other only as
// .xlsx, so the first page proposes and offers that extension and the export run checks the
// target against it before it touches the drawing.

#include <string>

// "xlsm" when `templatePath` ends in .xltm or .xlsm (letter case ignored), else "xlsx".
std::string WorkbookExtensionFor(const std::string& templatePath);

// True when `target` ends in "." followed by WorkbookExtensionFor(`templatePath`), letter
// case ignored.
bool TargetFitsTemplate(const std::string& target, const std::string& templatePath);
