/*
 * Moves export settings between ExportSettings and a store section, value by value under a text
 * name. Two constant tables pair each name with the member it belongs to, and loading and writing
 * run over the same tables, so one row serves both directions. The title block name and the
 * worksheet position are handled outside the tables. The settings object that the rest of the
 * module shares also lives here, and GetExportSettings hands it out.
 */
#include "settings/export_settings.h"

#include <array>
#include <bit>
#include <utility>

namespace {

// A pointer to member names a field without naming an object, so the table can be a compile-time
// constant; the object comes in later through this->*key.field.
struct IntegerKey {
  const char* name;
  int32_t ExportSettings::*field;
};

struct TextKey {
  const char* name;
  std::string ExportSettings::*field;
};

// WorksheetPosition is handled apart: it has a value even when the store holds none.
constexpr const char* kWorksheetPositionKey = "WorksheetPosition";

// The array takes its size from the rows. A new integer field needs a row here, or it is neither
// loaded nor written, and the compiler does not report the gap.
constexpr std::array kIntegerKeys{
    IntegerKey{"PartListFirstRow", &ExportSettings::PartListFirstRow},
    IntegerKey{"PartListFirstPos", &ExportSettings::PartListFirstPos},
    IntegerKey{"PartListStepWidth", &ExportSettings::PartListStepWidth},
    IntegerKey{"PartListFreeNum", &ExportSettings::PartListFreeNum},
    IntegerKey{"PartListFreeRows", &ExportSettings::PartListFreeRows},
    IntegerKey{"PartListIndexFt", &ExportSettings::PartListIndexFt},
    IntegerKey{"PartListIndexKt", &ExportSettings::PartListIndexKt},
    IntegerKey{"PartListIndexNt", &ExportSettings::PartListIndexNt},
};

// The title block name is read and written under two spellings (below).
constexpr const char* kTitleBlockReadKey = "TitleBlockname";
// Differs from the read key only in the capital N, so reading back what was written relies on the
// store ignoring case.
constexpr const char* kTitleBlockWriteKey = "TitleBlockName";

// Each value is found by its name, so the order of the rows does not decide which field receives
// it.
constexpr std::array kTextKeys{
    TextKey{"PartListTemplate", &ExportSettings::PartListTemplate},
    TextKey{"TitleZnrAttribute", &ExportSettings::TitleZnrAttribute},
    TextKey{"TitleDescr1Attribute", &ExportSettings::TitleDescr1Attribute},
    TextKey{"TitleDescr2Attribute", &ExportSettings::TitleDescr2Attribute},
    TextKey{"TitleAuthorAttribute", &ExportSettings::TitleAuthorAttribute},
    TextKey{"TitleDateAttribute", &ExportSettings::TitleDateAttribute},
    TextKey{"TitleZnrField", &ExportSettings::TitleZnrField},
    TextKey{"TitleDescr1Field", &ExportSettings::TitleDescr1Field},
    TextKey{"TitleDescr2Field", &ExportSettings::TitleDescr2Field},
    TextKey{"TitleAuthorField", &ExportSettings::TitleAuthorField},
    TextKey{"TitleDateField", &ExportSettings::TitleDateField},
    TextKey{"WorksheetName", &ExportSettings::WorksheetName},
    TextKey{"ExcelItemColumn", &ExportSettings::ExcelItemColumn},
    TextKey{"ExcelQtyColumn", &ExportSettings::ExcelQtyColumn},
    TextKey{"ExcelUserIdColumn", &ExportSettings::ExcelUserIdColumn},
    TextKey{"ExcelDescrColumn", &ExportSettings::ExcelDescrColumn},
    TextKey{"ExcelDescr2Column", &ExportSettings::ExcelDescr2Column},
    TextKey{"ExcelStandardColumn", &ExportSettings::ExcelStandardColumn},
    TextKey{"ExcelStandard2Column", &ExportSettings::ExcelStandard2Column},
    TextKey{"ExcelMaterialColumn", &ExportSettings::ExcelMaterialColumn},
    TextKey{"ExcelMaterial2Column", &ExportSettings::ExcelMaterial2Column},
    TextKey{"ExcelMassColumn", &ExportSettings::ExcelMassColumn},
    TextKey{"ExcelPriceColumn", &ExportSettings::ExcelPriceColumn},
    TextKey{"ExcelDimColumn", &ExportSettings::ExcelDimColumn},
    TextKey{"ExcelUser1Column", &ExportSettings::ExcelUser1Column},
    TextKey{"ExcelUser2Column", &ExportSettings::ExcelUser2Column},
    TextKey{"ExcelUser3Column", &ExportSettings::ExcelUser3Column},
    TextKey{"ExcelUser4Column", &ExportSettings::ExcelUser4Column},
    TextKey{"ExcelUser5Column", &ExportSettings::ExcelUser5Column},
    TextKey{"ExcelUser6Column", &ExportSettings::ExcelUser6Column},
    TextKey{"ExcelUser7Column", &ExportSettings::ExcelUser7Column},
    TextKey{"ExcelUser8Column", &ExportSettings::ExcelUser8Column},
    TextKey{"ExcelNameColumn", &ExportSettings::ExcelNameColumn},
};

void LoadInteger(CDialogDataSection& section, const char* name, int32_t& field) {
  uint32_t number = 0;
  // The field changes only when the store reports a hit. The bits are kept as they are: a stored
  // 4294967295 becomes -1.
  if (section.GetDialogData(name, number)) field = std::bit_cast<int32_t>(number);
}

// Reads into a temporary, so that a store which touches the output on a miss cannot
// change the field.
void LoadText(CDialogDataSection& section, const char* name, std::string& field) {
  std::string text;
  if (section.GetDialogData(name, text)) field = std::move(text);
}

// The reverse of LoadInteger: -1 is handed to the store as 4294967295.
void WriteInteger(CDialogDataSection& section, const char* name, int32_t value) {
  section.SetDialogData(name, std::bit_cast<uint32_t>(value));
}

// Built before the application object (whose attach runs at priority 2000) and so destroyed
// after it: the application and its windows may use the settings until they are gone.
__attribute__((init_priority(1000))) ExportSettings theExportSettings;

}  // namespace

void ExportSettings::LoadFromStore(CDialogDataSection& section) {
  // Fields are overwritten one at a time, so loading into an object that already has values merges
  // the two: names the section lacks keep what was there before.
  for (const IntegerKey& key : kIntegerKeys) LoadInteger(section, key.name, this->*key.field);
  for (const TextKey& key : kTextKeys) LoadText(section, key.name, this->*key.field);
  LoadText(section, kTitleBlockReadKey, TitleBlockname);
  // Must come before the lookup. A miss leaves the field alone, so without this line a position of
  // 5 from an earlier load would survive instead of falling back to 1.
  WorksheetPosition = 1;
  LoadInteger(section, kWorksheetPositionKey, WorksheetPosition);
}

// Values equal to their defaults are written too, so a default replaces an older stored value
// instead of letting it come back at the next load.
void ExportSettings::WriteToStore(CDialogDataSection& section) const {
  for (const IntegerKey& key : kIntegerKeys) WriteInteger(section, key.name, this->*key.field);
  for (const TextKey& key : kTextKeys) section.SetDialogData(key.name, this->*key.field);
  section.SetDialogData(kTitleBlockWriteKey, TitleBlockname);
  WriteInteger(section, kWorksheetPositionKey, WorksheetPosition);
}

// Callers get a reference to the same object, so a change made through it is seen by all of them;
// copy the result to keep a snapshot.
ExportSettings& GetExportSettings() { return theExportSettings; }
