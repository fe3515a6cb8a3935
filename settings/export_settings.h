#pragma once
// The export settings: every value that shapes an export, with its defaults, and their
// persistence in the dialog data store. Texts are UTF-8.

#include <cstdint>
#include <string>

#include "settings/dialog_data_section.h"

// The store section that holds the settings and the few other values of the module.
inline constexpr const char* kSettingsSection = "wk_zelvant";

// Values of the same section that are not fields of ExportSettings.
namespace store_keys {
inline constexpr const char* kOverwriteFiles = "OverwriteFiles";
inline constexpr const char* kCloseWhenFinished = "CloseWhenFinished";
inline constexpr const char* kCurrentConfigTab = "CurrentConfigTab";
}  // namespace store_keys

// Each field bears the name of its store value. Integers are signed here and unsigned 32-bit
// numbers in the store; the bits travel unchanged, so -1 comes back as -1.
class ExportSettings {
 public:
  virtual ~ExportSettings() = default;
  bool operator==(const ExportSettings&) const = default;

  // Replaces every field whose value the section holds; an absent value keeps the field,
  // except WorksheetPosition, which becomes 1. Never fails.
  void LoadFromStore(CDialogDataSection& section);
  // Writes every field; a failed write is ignored. The title block name is written as
  // "TitleBlockName" and read as "TitleBlockname": the store matches names without case.
  void WriteToStore(CDialogDataSection& section) const;

  // Part list layout.
  std::string PartListTemplate;
  int32_t PartListFirstRow = 1;
  int32_t PartListFirstPos = 1;
  int32_t PartListStepWidth = 1;
  int32_t PartListFreeNum = 0;
  int32_t PartListFreeRows = 0;
  int32_t PartListIndexFt = 1;
  int32_t PartListIndexKt = 2;
  int32_t PartListIndexNt = 3;

  // Title block and worksheet.
  std::string TitleBlockname;
  std::string TitleZnrAttribute;
  std::string TitleDescr1Attribute;
  std::string TitleDescr2Attribute;
  std::string TitleAuthorAttribute;
  std::string TitleDateAttribute;
  std::string TitleZnrField;
  std::string TitleDescr1Field;
  std::string TitleDescr2Field;
  std::string TitleAuthorField;
  std::string TitleDateField;
  std::string WorksheetName;
  int32_t WorksheetPosition = 0;  // 0 until the first load gives the stored value or 1

  // Worksheet columns of the BOM properties; empty means the property is not written.
  std::string ExcelItemColumn;
  std::string ExcelQtyColumn;
  std::string ExcelUserIdColumn;
  std::string ExcelDescrColumn;
  std::string ExcelDescr2Column;
  std::string ExcelStandardColumn;
  std::string ExcelStandard2Column;
  std::string ExcelMaterialColumn;
  std::string ExcelMaterial2Column;
  std::string ExcelMassColumn;
  std::string ExcelPriceColumn;
  std::string ExcelDimColumn;
  std::string ExcelUser1Column;
  std::string ExcelUser2Column;
  std::string ExcelUser3Column;
  std::string ExcelUser4Column;
  std::string ExcelUser5Column;
  std::string ExcelUser6Column;
  std::string ExcelUser7Column;
  std::string ExcelUser8Column;
  std::string ExcelNameColumn;
};

// The one module-wide instance. It is built with the defaults before the module's
// application object and destroyed after it.
ExportSettings& GetExportSettings();
