/*
 * Derives the workbook's extension from the end of the template's path and tests a target path
 * against it.
 */
#include "export/workbook_extension.h"

#include "os/text.h"

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  // The size test must come first, because the subtraction below would wrap around for a text
  // shorter than the suffix.
  return text.size() >= suffix.size() &&
         os::EqualsNoCase(std::string_view(text).substr(text.size() - suffix.size()), suffix);
}

}  // namespace

std::string WorkbookExtensionFor(const std::string& templatePath) {
  const bool macros = EndsWithNoCase(templatePath, ".xltm") || EndsWithNoCase(templatePath, ".xlsm");
  return macros ? "xlsm" : "xlsx";
}

bool TargetFitsTemplate(const std::string& target, const std::string& templatePath) {
  return EndsWithNoCase(target, "." + WorkbookExtensionFor(templatePath));
}
