#pragma once
// Content types and relationship types of the spreadsheet package parts.

#include <string_view>

namespace sheet::engine::ooxml {

inline constexpr std::string_view kWorkbookType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
inline constexpr std::string_view kTemplateType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
inline constexpr std::string_view kMacroWorkbookType =
    "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
inline constexpr std::string_view kMacroTemplateType =
    "application/vnd.ms-excel.template.macroEnabled.main+xml";
inline constexpr std::string_view kSharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr std::string_view kStylesType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

inline constexpr std::string_view kRelOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view kRelSharedStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr std::string_view kRelStyles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

// Relationship types are matched by their last segment, which transitional and strict
// packages share.
inline bool IsRelType(std::string_view type, std::string_view lastSegment) {
  return type.size() > lastSegment.size() &&
         type.substr(type.size() - lastSegment.size()) == lastSegment &&
         type[type.size() - lastSegment.size() - 1] == '/';
}

}  // namespace sheet::engine::ooxml
