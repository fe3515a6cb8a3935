/*
 * Turns a decoded configuration record into a complete ExportSettings value. Two constant tables
 * pair each member of the record with its counterpart in the settings, one table for integers and
 * one for texts, and the single function copies along them. It touches neither the store nor the
 * module-wide settings, so putting the result into use is left to the caller.
 */
#include "settings/record_settings.h"

namespace {

// Both pointers have the type int32_t, so a text member in an integer row does not compile. Two
// integer members paired wrongly do compile, so the names in a row need checking by eye.
struct IntegerPair {
  int32_t ConfigRecord::*record;
  int32_t ExportSettings::*settings;
};

struct TextPair {
  std::string ConfigRecord::*record;
  std::string ExportSettings::*settings;
};

// The worksheet position is an ordinary row here, unlike in the store code: a 0 in the record
// arrives as 0 and is not turned into 1.
constexpr IntegerPair kIntegers[] = {
    {&ConfigRecord::PartListFirstRow, &ExportSettings::PartListFirstRow},
    {&ConfigRecord::PartListFirstPos, &ExportSettings::PartListFirstPos},
    {&ConfigRecord::PartListFreeNum, &ExportSettings::PartListFreeNum},
    {&ConfigRecord::PartListFreeRows, &ExportSettings::PartListFreeRows},
    {&ConfigRecord::PartListIndexFt, &ExportSettings::PartListIndexFt},
    {&ConfigRecord::PartListIndexKt, &ExportSettings::PartListIndexKt},
    {&ConfigRecord::PartListIndexNt, &ExportSettings::PartListIndexNt},
    {&ConfigRecord::PartListStepWidth, &ExportSettings::PartListStepWidth},
    {&ConfigRecord::WorksheetPosition, &ExportSettings::WorksheetPosition},
};

// A text setting added to both classes needs a row here as well; without one it silently keeps its
// default, an empty string, whatever the record holds.
constexpr TextPair kTexts[] = {
    {&ConfigRecord::PartListTemplate, &ExportSettings::PartListTemplate},
    {&ConfigRecord::TitleBlockname, &ExportSettings::TitleBlockname},
    {&ConfigRecord::TitleZnrAttribute, &ExportSettings::TitleZnrAttribute},
    {&ConfigRecord::TitleDescr1Attribute, &ExportSettings::TitleDescr1Attribute},
    {&ConfigRecord::TitleDescr2Attribute, &ExportSettings::TitleDescr2Attribute},
    {&ConfigRecord::TitleAuthorAttribute, &ExportSettings::TitleAuthorAttribute},
    {&ConfigRecord::TitleDateAttribute, &ExportSettings::TitleDateAttribute},
    {&ConfigRecord::TitleZnrField, &ExportSettings::TitleZnrField},
    {&ConfigRecord::TitleDescr1Field, &ExportSettings::TitleDescr1Field},
    {&ConfigRecord::TitleDescr2Field, &ExportSettings::TitleDescr2Field},
    {&ConfigRecord::TitleAuthorField, &ExportSettings::TitleAuthorField},
    {&ConfigRecord::TitleDateField, &ExportSettings::TitleDateField},
    {&ConfigRecord::WorksheetName, &ExportSettings::WorksheetName},
    {&ConfigRecord::ExcelItemColumn, &ExportSettings::ExcelItemColumn},
    {&ConfigRecord::ExcelQtyColumn, &ExportSettings::ExcelQtyColumn},
    {&ConfigRecord::ExcelUserIdColumn, &ExportSettings::ExcelUserIdColumn},
    {&ConfigRecord::ExcelDescrColumn, &ExportSettings::ExcelDescrColumn},
    {&ConfigRecord::ExcelDescr2Column, &ExportSettings::ExcelDescr2Column},
    {&ConfigRecord::ExcelStandardColumn, &ExportSettings::ExcelStandardColumn},
    {&ConfigRecord::ExcelStandard2Column, &ExportSettings::ExcelStandard2Column},
    {&ConfigRecord::ExcelMaterialColumn, &ExportSettings::ExcelMaterialColumn},
    {&ConfigRecord::ExcelMaterial2Column, &ExportSettings::ExcelMaterial2Column},
    {&ConfigRecord::ExcelMassColumn, &ExportSettings::ExcelMassColumn},
    {&ConfigRecord::ExcelPriceColumn, &ExportSettings::ExcelPriceColumn},
    {&ConfigRecord::ExcelDimColumn, &ExportSettings::ExcelDimColumn},
    {&ConfigRecord::ExcelUser1Column, &ExportSettings::ExcelUser1Column},
    {&ConfigRecord::ExcelUser2Column, &ExportSettings::ExcelUser2Column},
    {&ConfigRecord::ExcelUser3Column, &ExportSettings::ExcelUser3Column},
    {&ConfigRecord::ExcelUser4Column, &ExportSettings::ExcelUser4Column},
    {&ConfigRecord::ExcelUser5Column, &ExportSettings::ExcelUser5Column},
    {&ConfigRecord::ExcelUser6Column, &ExportSettings::ExcelUser6Column},
    {&ConfigRecord::ExcelUser7Column, &ExportSettings::ExcelUser7Column},
    {&ConfigRecord::ExcelUser8Column, &ExportSettings::ExcelUser8Column},
    {&ConfigRecord::ExcelNameColumn, &ExportSettings::ExcelNameColumn},
};

}  // namespace

ExportSettings SettingsFromRecord(const ConfigRecord& record) {
  // Starts from the defaults, but the tables cover all the fields, so none of the defaults
  // remains: a step width of 0 in the record replaces the default 1.
  ExportSettings settings;
  for (const IntegerPair& pair : kIntegers) settings.*pair.settings = record.*pair.record;
  // The strings are copied, so the result stays valid after the record is gone or reused.
  for (const TextPair& pair : kTexts) settings.*pair.settings = record.*pair.record;
  return settings;
}
