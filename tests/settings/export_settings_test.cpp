// The export settings: defaults, loading from and writing to the dialog data store.
#include "settings/export_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "fake_dialog_data_section.h"

namespace {

// Every value name of the record as the store holds it after a write, written out anew.
const std::set<std::string> kWrittenNames = {
    "PartListTemplate",     "PartListFirstRow",     "PartListFirstPos",
    "PartListStepWidth",    "PartListFreeNum",      "PartListFreeRows",
    "PartListIndexFt",      "PartListIndexKt",      "PartListIndexNt",
    "TitleBlockName",       "TitleZnrAttribute",    "TitleDescr1Attribute",
    "TitleDescr2Attribute", "TitleAuthorAttribute", "TitleDateAttribute",
    "TitleZnrField",        "TitleDescr1Field",     "TitleDescr2Field",
    "TitleAuthorField",     "TitleDateField",       "WorksheetName",
    "WorksheetPosition",    "ExcelItemColumn",      "ExcelQtyColumn",
    "ExcelUserIdColumn",    "ExcelDescrColumn",     "ExcelDescr2Column",
    "ExcelStandardColumn",  "ExcelStandard2Column", "ExcelMaterialColumn",
    "ExcelMaterial2Column", "ExcelMassColumn",      "ExcelPriceColumn",
    "ExcelDimColumn",       "ExcelUser1Column",     "ExcelUser2Column",
    "ExcelUser3Column",     "ExcelUser4Column",     "ExcelUser5Column",
    "ExcelUser6Column",     "ExcelUser7Column",     "ExcelUser8Column",
    "ExcelNameColumn",
};

// Settings in which no field holds its default, each text different.
ExportSettings NonDefaultSettings() {
  // Tests compare whole settings, so a field left at its default here would match even if it were
  // never written or read back. A new field needs a value in this function and its name in
  // kWrittenNames.
  ExportSettings s;
  s.PartListTemplate = "/vorlagen/Stückliste.xlt";
  s.PartListFirstRow = 12;
  s.PartListFirstPos = 10;
  s.PartListStepWidth = 5;
  s.PartListFreeNum = 3;
  s.PartListFreeRows = 2;
  // The three index values are the defaults 1, 2, 3 in another order: each differs from its own
  // default and from the other two, so values stored under swapped names fail the comparison.
  s.PartListIndexFt = 3;
  s.PartListIndexKt = 1;
  s.PartListIndexNt = 2;
  s.TitleBlockname = "SCHRIFTFELD_A3";
  s.TitleZnrAttribute = "ZNR";
  s.TitleDescr1Attribute = "BEN1";
  s.TitleDescr2Attribute = "BEN2";
  s.TitleAuthorAttribute = "BEARB";
  s.TitleDateAttribute = "DATUM";
  s.TitleZnrField = "B2";
  s.TitleDescr1Field = "B3";
  s.TitleDescr2Field = "B4";
  s.TitleAuthorField = "F2";
  s.TitleDateField = "F3";
  s.WorksheetName = "Stückliste";
  // 2 differs both from the initial 0 and from the 1 that a load falls back to, so either of them
  // showing up in its place is noticed.
  s.WorksheetPosition = 2;
  // The 21 column fields get the letters A to U in list order, for example B for ExcelQtyColumn
  // and U for ExcelNameColumn, so no two columns can be mixed up unseen.
  std::string column = "A";
  for (std::string* field :
       {&s.ExcelItemColumn, &s.ExcelQtyColumn, &s.ExcelUserIdColumn, &s.ExcelDescrColumn,
        &s.ExcelDescr2Column, &s.ExcelStandardColumn, &s.ExcelStandard2Column,
        &s.ExcelMaterialColumn, &s.ExcelMaterial2Column, &s.ExcelMassColumn, &s.ExcelPriceColumn,
        &s.ExcelDimColumn, &s.ExcelUser1Column, &s.ExcelUser2Column, &s.ExcelUser3Column,
        &s.ExcelUser4Column, &s.ExcelUser5Column, &s.ExcelUser6Column, &s.ExcelUser7Column,
        &s.ExcelUser8Column, &s.ExcelNameColumn}) {
    *field = column;
    // Counting up the single character gives valid letters for at most 26 fields; after Z would
    // come a character that is no letter.
    ++column[0];
  }
  return s;
}

TEST(ExportSettingsTest, DefaultsBeforeAndAfterLoadingAnEmptyStore) {
  ExportSettings settings;
  EXPECT_EQ(settings.PartListFirstRow, 1);
  EXPECT_EQ(settings.PartListFirstPos, 1);
  EXPECT_EQ(settings.PartListFreeNum, 0);
  EXPECT_EQ(settings.PartListFreeRows, 0);
  EXPECT_EQ(settings.PartListIndexFt, 1);
  EXPECT_EQ(settings.PartListIndexKt, 2);
  EXPECT_EQ(settings.PartListIndexNt, 3);
  EXPECT_EQ(settings.PartListStepWidth, 1);
  EXPECT_EQ(settings.WorksheetPosition, 0);
  EXPECT_TRUE(settings.PartListTemplate.empty());
  EXPECT_TRUE(settings.TitleBlockname.empty());
  EXPECT_TRUE(settings.WorksheetName.empty());
  EXPECT_TRUE(settings.ExcelNameColumn.empty());

  FakeDialogDataSection empty;
  settings.LoadFromStore(empty);
  ExportSettings expected;
  // The position is the one field that an empty store changes: 0 in a fresh instance, 1 after
  // loading.
  expected.WorksheetPosition = 1;
  EXPECT_EQ(settings, expected);
  // Loading must not save the fallback or any default; the log would show even a write that
  // failed.
  EXPECT_TRUE(empty.writtenNames.empty());
}

TEST(ExportSettingsTest, ModuleWideInstanceStartsWithTheDefaults) {
  // This holds only while no test run earlier in the same process has changed the shared instance.
  EXPECT_EQ(GetExportSettings(), ExportSettings{});
  EXPECT_EQ(&GetExportSettings(), &GetExportSettings());
}

// Absent values keep what the instance held before, not the defaults; only the worksheet
// position falls back to 1.
TEST(ExportSettingsTest, PartialStoreReplacesOnlyThePresentValues) {
  FakeDialogDataSection store;
  store.Put("PartListFreeRows", uint32_t{7});
  // The fake folds the case of names both when putting and when finding, so this lower-case entry
  // is found as ExcelQtyColumn.
  store.Put("excelqtycolumn", std::string("Q"));
  store.Put("TitleDateAttribute", std::string("DATE"));

  ExportSettings settings = NonDefaultSettings();
  settings.LoadFromStore(store);

  ExportSettings expected = NonDefaultSettings();
  expected.PartListFreeRows = 7;
  expected.ExcelQtyColumn = "Q";
  expected.TitleDateAttribute = "DATE";
  expected.WorksheetPosition = 1;
  EXPECT_EQ(settings, expected);

  // A second load into the same instance shows that a stored position wins over the 1 set by the
  // first.
  store.Put("WorksheetPosition", uint32_t{9});
  settings.LoadFromStore(store);
  EXPECT_EQ(settings.WorksheetPosition, 9);
}

// The store keeps the kind of each value: a text where a number belongs is no value.
TEST(ExportSettingsTest, ValueOfTheOtherKindCountsAsAbsent) {
  FakeDialogDataSection store;
  store.Put("PartListFirstRow", std::string("5"));
  store.Put("WorksheetName", uint32_t{5});
  // Three different numbers keep the outcomes apart: 3 would mean the text was parsed, 2 that the
  // old value was kept, and 1 is the fallback.
  store.Put("WorksheetPosition", std::string("3"));
  ExportSettings settings = NonDefaultSettings();
  settings.LoadFromStore(store);
  EXPECT_EQ(settings.PartListFirstRow, 12);
  EXPECT_EQ(settings.WorksheetName, "Stückliste");
  EXPECT_EQ(settings.WorksheetPosition, 1);
}

TEST(ExportSettingsTest, WritesEveryFieldUnderItsNameAndReadsItBack) {
  FakeDialogDataSection store;
  const ExportSettings written = NonDefaultSettings();
  written.WriteToStore(store);

  EXPECT_EQ(std::set<std::string>(store.writtenNames.begin(), store.writtenNames.end()),
            kWrittenNames);
  // The set above hides repeats; comparing the length of the raw log shows that no name was
  // written twice.
  EXPECT_EQ(store.writtenNames.size(), kWrittenNames.size());

  // Starting from defaults, which differ from the written settings in every field, makes a value
  // that is not loaded stand out.
  ExportSettings read;
  read.LoadFromStore(store);
  EXPECT_EQ(read, written);
}

// Written with a capital N, read with a small one; a store from either spelling is found.
TEST(ExportSettingsTest, TitleBlockNameUnderBothSpellings) {
  for (const char* storedAs : {"TitleBlockName", "TitleBlockname", "TITLEBLOCKNAME"}) {
    SCOPED_TRACE(storedAs);
    FakeDialogDataSection store;
    store.Put(storedAs, std::string("RAHMEN"));
    ExportSettings settings;
    settings.LoadFromStore(store);
    EXPECT_EQ(settings.TitleBlockname, "RAHMEN");
  }

  FakeDialogDataSection store;
  ExportSettings settings;
  settings.TitleBlockname = "RAHMEN";
  settings.WriteToStore(store);
  // The log has to be searched here, because Find ignores case and could not tell the two
  // spellings apart.
  EXPECT_NE(std::find(store.writtenNames.begin(), store.writtenNames.end(), "TitleBlockName"),
            store.writtenNames.end());
  EXPECT_EQ(std::find(store.writtenNames.begin(), store.writtenNames.end(), "TitleBlockname"),
            store.writtenNames.end());
}

TEST(ExportSettingsTest, IntegersTravelBitForBitAsUnsignedNumbers) {
  struct Case {
    int32_t value;
    uint32_t stored;
  };
  for (const Case& c : {Case{-1, 0xFFFFFFFFu}, Case{INT32_MIN, 0x80000000u},
                        Case{INT32_MAX, 0x7FFFFFFFu}, Case{0, 0u}}) {
    SCOPED_TRACE(c.value);
    FakeDialogDataSection store;
    ExportSettings settings;
    settings.PartListFreeNum = c.value;
    settings.WorksheetPosition = c.value;
    settings.WriteToStore(store);
    // The lines below dereference the result of Find, so a missing value must end the test here.
    ASSERT_NE(store.Find("PartListFreeNum"), nullptr);
    EXPECT_EQ(std::get<uint32_t>(*store.Find("PartListFreeNum")), c.stored);
    EXPECT_EQ(std::get<uint32_t>(*store.Find("WorksheetPosition")), c.stored);

    ExportSettings read;
    read.LoadFromStore(store);
    EXPECT_EQ(read.PartListFreeNum, c.value);
    // For the case 0 this also shows that a stored zero counts as present: it reads back as 0, not
    // as the fallback 1.
    EXPECT_EQ(read.WorksheetPosition, c.value);
  }
}

TEST(ExportSettingsTest, FailedWritesAreIgnoredAndTheRestIsStillWritten) {
  FakeDialogDataSection store;
  // The fake logs a name before it reports the failure, so the log lists every attempt although
  // nothing is stored. Stopping at the first failure would leave just one name in it.
  store.failWrites = true;
  NonDefaultSettings().WriteToStore(store);
  EXPECT_EQ(std::set<std::string>(store.writtenNames.begin(), store.writtenNames.end()),
            kWrittenNames);
}

}  // namespace
