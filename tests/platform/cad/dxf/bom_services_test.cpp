/*
 * Checks the bill-of-materials services on drawings given as DXF text: reading keys and rows,
 * writing rows back, and keeping the balloons linked to a row in step with its number. A drawing
 * is read, made the working database, changed through the BOM manager and written to text again,
 * so that many checks compare the saved form. FindBom looks in the working database, so that has
 * to be set first and reset before the drawing goes away. Opened objects count against the
 * database until their Open wrapper ends, which is why many of them sit in small blocks.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cad/acmbom.h"
#include "cad/acmstd.h"
#include "cad/dbentities.h"
#include "cad/dxf/document.h"
#include "cad/dxf/text_format.h"
#include "cad/undo.h"
#include "drawing_fixtures.h"
#include "dxf_samples.h"

namespace {

using drawing_fixtures::Open;
using drawing_fixtures::Read;
using drawing_fixtures::WelleText;
using drawing_fixtures::Written;

// The services as a module finds them: by name in the ServiceDictionary, class checked.
template <typename T>
T* Service(const char* name) {
  // Registering on each call frees the tests from any order among themselves; doing it repeatedly
  // is allowed, as AreRegisteredWithTheirClasses checks. The cast gives null when the entry is of
  // another class.
  cadhost::RegisterDrawingServices();
  return T::cast(acrxServiceDictionary()->at(name));
}

AcmBOMManager* Bom() { return Service<AcmBOMManager>("AcmBomManagerService"); }

// A drawing whose CADHOST_BOM dictionary holds the given entries (groups after the marker).
std::string DrawingWithBom(dxf_samples::Groups bomEntries, dxf_samples::Groups extraObjects) {
  using dxf_samples::Lines;
  // The entries must come right after the marker of dictionary D, because they continue that
  // record; a 0 group would start a new one. The extra objects then supply the records whose
  // handles the entries name, for example {3, "KEYS"}, {350, "E"} together with an XRECORD of
  // handle E.
  return dxf_samples::Header() +
         Lines({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
                {100, "AcDbDictionary"}, {3, "CADHOST_BOM"}, {350, "D"}, {0, "DICTIONARY"},
                {5, "D"}, {330, "C"}, {100, "AcDbDictionary"}}) +
         Lines(bomEntries) + Lines(extraObjects) + Lines({{0, "ENDSEC"}, {0, "EOF"}});
}

struct Row {
  std::string item;
  int32_t quantity;
  AcmStringMap data;
};

// Without an iterator, as for a BOM that has no rows dictionary, the result is empty and not a
// failure. The ids are appended in the order of the rows, so ids[i] belongs to rows[i] when the
// caller passes an empty vector.
std::vector<Row> Rows(AcDbObjectId bom, std::vector<AcDbObjectId>* ids = nullptr) {
  std::vector<Row> rows;
  std::unique_ptr<AcmBomRowIterator> it = Bom()->NewRowIterator(bom, 0, 0);
  for (; it && !it->done(); it->step()) {
    Row row;
    EXPECT_EQ(Bom()->GetRowData(it->rowId(), row.item, row.quantity, row.data), Acad::eOk);
    rows.push_back(row);
    if (ids) ids->push_back(it->rowId());
  }
  return rows;
}

// Declared ahead because the write-back test counts balloons before the definition comes.
std::vector<std::string> BalloonTexts(AcDbDatabase* db);

class BomOfWelle : public ::testing::Test {
 protected:
  // The working database has to be set before FindBom, which searches there and otherwise answers
  // eNoDatabase.
  void SetUp() override {
    drawing_ = Read(WelleText());
    ASSERT_TRUE(drawing_);
    acdbHostApplicationServices()->setWorkingDatabase(drawing_->database());
    ASSERT_NE(Bom(), nullptr);
    ASSERT_EQ(Bom()->FindBom(bom_), Acad::eOk);
  }
  void TearDown() override {
    // Checked while the drawing is still alive: an object that a test or a service left open would
    // show here.
    EXPECT_EQ(drawing_->database()->openObjectCount(), 0);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  }
  std::unique_ptr<dxf::Drawing> drawing_;
  AcDbObjectId bom_;
};

TEST_F(BomOfWelle, GivesKeysAndRowsInBomOrder) {
  std::string name;
  AcmStringMap keys;
  ASSERT_EQ(Bom()->GetBomData(bom_, name, keys), Acad::eOk);
  for (const char* key : {"ITEM", "QTY", "USERID", "GUPI", "DESCR", "STANDARD", "MASS", "PRICE", "DIM"}) {
    EXPECT_EQ(keys.count(key), 1u) << key;
  }
  // The indexes below rely on the order of the BOM, not on the item numbers. Row 14 is the blank
  // row: its quantity is 0 and its values are empty texts, but its keys are still reported.
  const std::vector<Row> rows = Rows(bom_);
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows[0].item, "1");
  EXPECT_EQ(rows[0].quantity, 1);
  EXPECT_EQ(rows[0].data.at("USERID"), "W-1040-01");
  EXPECT_EQ(rows[0].data.at("DESCR2"), "Ø40 h6 x 320");
  EXPECT_EQ(rows[0].data.count("ITEM"), 0u);  // item number and quantity are handed over apart
  EXPECT_EQ(rows[8].quantity, 50);
  EXPECT_EQ(rows[15].data.at("USER2"), "Nacharbeit ≤ 0,02");
  EXPECT_EQ(rows[14].quantity, 0);            // empty QTY counts as 0
  for (const auto& [key, value] : rows[14].data) EXPECT_EQ(value, "") << key;
}

TEST_F(BomOfWelle, SetRowDataStoresNumbersKeepsValuesForEmptyTextsAndTouchesOnlyTheRow) {
  std::vector<AcDbObjectId> ids;
  const std::vector<Row> before = Rows(bom_, &ids);
  // Taken before the first change, as the base for the comparison record by record at the end.
  const std::string original = Written(*drawing_);
  // The write-back as the export sends it: every key of the key map, most of them empty.
  AcmStringMap writeBack;
  std::string name;
  ASSERT_EQ(Bom()->GetBomData(bom_, name, writeBack), Acad::eOk);
  // 70000 does not fit into 16 bits (at most 65535) and the 40000 of the second row does not fit
  // into signed 16 bits (at most 32767), so a narrowing on the way to the file and back would
  // change the numbers.
  writeBack["QTY"] = "70000";
  writeBack["USERID"] = "W-1040-01";
  writeBack["NEWKEY"] = "neu";
  EXPECT_EQ(Bom()->SetRowData(ids[0], "101", 70000, writeBack), Acad::eOk);
  // An empty map leaves the row's data alone, so just the item number and the quantity change
  // here.
  EXPECT_EQ(Bom()->SetRowData(ids[1], "102", 40000, AcmStringMap{}), Acad::eOk);

  const std::string output = Written(*drawing_);
  const auto again = Read(output);
  ASSERT_TRUE(again);
  // The copy that was read again becomes the working database, since FindBom would otherwise find
  // the BOM of the drawing in memory and prove nothing about the file.
  acdbHostApplicationServices()->setWorkingDatabase(again->database());
  AcDbObjectId bom;
  ASSERT_EQ(Bom()->FindBom(bom), Acad::eOk);
  const std::vector<Row> after = Rows(bom);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].item, "101");
  EXPECT_EQ(after[0].quantity, 70000);
  EXPECT_EQ(after[1].quantity, 40000);
  // An empty text in the written map means "keep what is stored", so the old data plus NEWKEY is
  // expected. QTY does not appear, because a whole number comes back as the quantity and not in
  // the map.
  AcmStringMap expected = before[0].data;
  expected["NEWKEY"] = "neu";
  EXPECT_EQ(after[0].data, expected);   // DESCR, MATERIAL, MASS, ... kept
  EXPECT_EQ(after[1].data, before[1].data);
  for (size_t i = 2; i < after.size(); ++i) EXPECT_EQ(after[i].item, before[i].item);
  // Only the two rows' records and the number attributes of their balloons differ from
  // the file as read.
  std::set<uint64_t> expectedChanges = {ids[0].handle(), ids[1].handle()};
  for (const AcDbObjectId row : {ids[0], ids[1]}) {
    AcDbObjectIdArray balloons;
    ASSERT_EQ(Bom()->GetPartReferences(row, balloons), Acad::eOk);
    ASSERT_EQ(balloons.size(), 1u);
    Open<AcDbBlockReference> balloon(balloons[0]);
    // A balloon's own INSERT record is not expected to change; the number stands in the ATTRIB,
    // which is a record with its own handle.
    expectedChanges.insert(balloon->attributeIds()[0].handle());
  }
  const dxf::Document a = dxf::Document::Parse(original), b = dxf::Document::Parse(output);
  ASSERT_EQ(a.records().size(), b.records().size());
  std::set<uint64_t> changed;
  // Records are paired by position, which works because their count was found equal above and
  // writing keeps their order. A record that had moved would show up as a change.
  for (size_t i = 0; i < a.records().size(); ++i) {
    if (a.RecordText(a.records()[i]) != b.RecordText(b.records()[i])) changed.insert(a.records()[i].handle);
  }
  EXPECT_EQ(changed, expectedChanges);
  EXPECT_EQ(BalloonTexts(again->database()).size(), 15u);
  // The copy is destroyed at the end of this test, before TearDown runs, so the working database
  // must stop pointing to it here.
  acdbHostApplicationServices()->setWorkingDatabase(drawing_->database());
}

TEST_F(BomOfWelle, SetRowDataWithNothingNewLeavesTheFileAsItWas) {
  std::vector<AcDbObjectId> ids;
  const std::vector<Row> rows = Rows(bom_, &ids);
  const std::string original = Written(*drawing_);
  // The row gets back its own number and quantity, and the empty DESCR asks for no change. The
  // whole text is compared, so a mere respelling of a value would fail too.
  EXPECT_EQ(Bom()->SetRowData(ids[2], rows[2].item, rows[2].quantity, AcmStringMap{{"DESCR", ""}}),
            Acad::eOk);
  EXPECT_EQ(Written(*drawing_), original);
}

// A drawing whose BOM has one row, the XRECORD with handle 10 and the given groups after
// its marker.
std::string DrawingWithRow(const std::string& rowGroups) {
  using dxf_samples::Lines;
  // The row is reached through a chain of handles: C names D as CADHOST_BOM, D names F as ROWS,
  // and F names 10 under "0001". The given groups must be whole code and value lines, because they
  // follow the marker of record 10 directly and end where the next 0 group starts.
  return dxf_samples::Header() +
         Lines({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
                {100, "AcDbDictionary"}, {3, "CADHOST_BOM"}, {350, "D"}, {0, "DICTIONARY"},
                {5, "D"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "KEYS"}, {350, "E"},
                {3, "ROWS"}, {350, "F"}, {0, "XRECORD"}, {5, "E"}, {330, "D"},
                {100, "AcDbXrecord"}, {3, "ITEM"}, {3, "QTY"}, {3, "DESCR"},
                {0, "DICTIONARY"}, {5, "F"}, {330, "D"}, {100, "AcDbDictionary"},
                {3, "0001"}, {350, "10"}, {0, "XRECORD"}, {5, "10"}, {330, "F"},
                {100, "AcDbXrecord"}}) +
         rowGroups + Lines({{0, "ENDSEC"}, {0, "EOF"}});
}

// The groups of the row's record after its marker, as written.
std::string RowGroupsIn(const std::string& drawing) {
  const dxf::Document document = dxf::Document::Parse(drawing);
  for (const dxf::Record& record : document.records()) {
    // Handles are hexadecimal in DXF, so the row's "10" is 0x10, or 16. The record with the keys
    // carries the same marker, hence the choice by handle and not by text.
    if (record.handle != 0x10) continue;
    const std::string text(document.RecordText(record));
    const std::string marker = "AcDbXrecord\n";
    return text.substr(text.find(marker) + marker.size());
  }
  return "(no row)";
}

// Keeps one drawing with a single row for tests that vary the groups of that row. Load may be
// called again within a test; it replaces the drawing, so row ids from an earlier call must not be
// used after it.
class OneRow : public ::testing::Test {
 protected:
  void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }
  // Reads the drawing and hands out its one row.
  AcDbObjectId Load(const std::string& rowGroups) {
    drawing_ = Read(DrawingWithRow(rowGroups));
    if (!drawing_) return AcDbObjectId::kNull;
    acdbHostApplicationServices()->setWorkingDatabase(drawing_->database());
    AcDbObjectId bom;
    EXPECT_EQ(Bom()->FindBom(bom), Acad::eOk);
    std::vector<AcDbObjectId> ids;
    Rows(bom, &ids);
    // Null stands both for a drawing that could not be read and for a row count other than one, so
    // callers check isNull before they go on.
    return ids.size() == 1 ? ids.front() : AcDbObjectId::kNull;
  }
  std::unique_ptr<dxf::Drawing> drawing_;
};

// Extended data of a row and groups that are no pair keep their places through a
// renumbering; new pairs go before the extended data, which is never row data.
TEST_F(OneRow, WriteBackKeepsExtendedDataAndOtherGroupsWhereTheyWere) {
  using dxf_samples::Lines;
  // One write-back: the row's groups as stored, the data map handed in, and the groups expected in
  // the file. The item number is "7" and the quantity 2 throughout.
  struct Case {
    std::string name;
    std::string row;
    AcmStringMap rowData;
    std::string written;
  };
  // In DXF the extended data begins with the 1001 group that names its application and runs to the
  // end of the record. A pair appended behind it would be taken for part of it, so new pairs have
  // to go in front.
  const std::string xdata = Lines({{1001, "ACME"}, {1000, "Zusatz"}, {1070, "3"}});
  // A key is a 3 group and its value the 1 group directly after it. In the last case a 70 group
  // follows ITEM, so the later 1 "alt" is not its value: the new "7" is put right behind the key,
  // and both other groups stay.
  const std::vector<Case> cases = {
      {"new item and quantity before the extended data",
       Lines({{280, "1"}, {3, "DESCR"}, {1, "Welle"}}) + xdata, {},
       Lines({{280, "1"}, {3, "DESCR"}, {1, "Welle"}, {3, "ITEM"}, {1, "7"}, {3, "QTY"},
              {1, "2"}}) +
           xdata},
      {"item changed in place, a group that is no pair stays",
       Lines({{3, "ITEM"}, {1, "1"}, {70, "4"}, {3, "QTY"}, {1, "2"}}) + xdata, {},
       Lines({{3, "ITEM"}, {1, "7"}, {70, "4"}, {3, "QTY"}, {1, "2"}}) + xdata},
      {"new key of the row data before the extended data",
       Lines({{3, "ITEM"}, {1, "7"}, {3, "QTY"}, {1, "2"}}) + xdata, {{"DESCR", "Bolzen"}},
       Lines({{3, "ITEM"}, {1, "7"}, {3, "QTY"}, {1, "2"}, {3, "DESCR"}, {1, "Bolzen"}}) + xdata},
      {"groups a record should not hold in its data stay as they were",
       Lines({{3, "ITEM"}, {1, "1"}, {5, "ABC"}, {330, "F"}, {3, "QTY"}, {1, "2"}}) + xdata, {},
       Lines({{3, "ITEM"}, {1, "7"}, {5, "ABC"}, {330, "F"}, {3, "QTY"}, {1, "2"}}) + xdata},
      {"a key without value gets it right after the key",
       Lines({{3, "ITEM"}, {70, "4"}, {1, "alt"}, {3, "QTY"}, {1, "2"}}) + xdata, {},
       Lines({{3, "ITEM"}, {1, "7"}, {70, "4"}, {1, "alt"}, {3, "QTY"}, {1, "2"}}) + xdata},
  };
  for (const Case& c : cases) {
    const AcDbObjectId row = Load(c.row);
    ASSERT_FALSE(row.isNull()) << c.name;
    {
      // The block closes the record before SetRowData has to write to it. What data() hands out
      // ends before the extended data, although that is written to the file again.
      Open<AcDbXrecord> record(row);
      for (const DxfGroup& group : record->data()) EXPECT_LT(group.code, 1000) << c.name;
    }
    std::string item;
    int32_t quantity = 0;
    AcmStringMap data;
    ASSERT_EQ(Bom()->GetRowData(row, item, quantity, data), Acad::eOk);
    ASSERT_EQ(Bom()->SetRowData(row, "7", 2, c.rowData), Acad::eOk) << c.name;
    const std::string output = Written(*drawing_);
    // Compares the groups as text, so their order counts as well as their content.
    EXPECT_EQ(RowGroupsIn(output), c.written) << c.name;
    // Read again, the row has its new number and its extended data is still no row data.
    const AcDbObjectId again = Load(RowGroupsIn(output));
    ASSERT_FALSE(again.isNull()) << c.name;
    ASSERT_EQ(Bom()->GetRowData(again, item, quantity, data), Acad::eOk);
    EXPECT_EQ(item, "7") << c.name;
    EXPECT_EQ(quantity, 2) << c.name;
    for (const auto& [key, value] : data) EXPECT_NE(value, "Zusatz") << c.name;
    EXPECT_EQ(drawing_->database()->openObjectCount(), 0) << c.name;
  }
}

// The write-back stores the item number; the quantity it hands back is the one it was
// given for the row, so the stored text of QTY (or its absence) is kept as it was.
TEST_F(OneRow, WriteBackKeepsTheStoredQuantityTextWhenTheQuantityIsTheReportedOne) {
  using dxf_samples::Lines;
  // A stored quantity text, the number handed in, and the text expected afterwards.
  struct Case {
    std::string storedQty;  // "-" for a row without QTY
    int32_t quantity;
    std::string writtenQty;  // "-" for none
  };
  // The number handed in is compared with the one the stored text reads as: "05" reads as 5, so
  // writing 5 keeps "05" and writing 6 stores "6". "1.5" and "viele" read as 0, and so does a
  // missing QTY, so a 0 changes nothing in them, while 2 replaces "1.5".
  const std::vector<Case> cases = {
      {"1.5", 0, "1.5"}, {"05", 5, "05"}, {" 3", 3, " 3"}, {"viele", 0, "viele"},
      {"-", 0, "-"},     {"05", 6, "6"},  {"1.5", 2, "2"}, {"-", 4, "4"},
  };
  for (const Case& c : cases) {
    const std::string qty = c.storedQty == "-" ? "" : Lines({{3, "QTY"}, {1, c.storedQty}});
    const AcDbObjectId row =
        Load(Lines({{3, "ITEM"}, {1, "1"}}) + qty + Lines({{3, "DESCR"}, {1, "Welle"}}));
    ASSERT_FALSE(row.isNull()) << c.storedQty;
    const std::string before = Written(*drawing_);
    // The item number is the stored one, and the empty QTY in the map must not erase the text, so
    // the quantity argument alone decides.
    ASSERT_EQ(Bom()->SetRowData(row, "1", c.quantity, AcmStringMap{{"QTY", ""}}), Acad::eOk);
    // A stored QTY keeps its place between ITEM and DESCR. Where there was none, the new pair goes
    // to the end, behind DESCR, as with quantity 4 for "-".
    const std::string expected =
        Lines({{3, "ITEM"}, {1, "1"}}) +
        (c.storedQty == "-" ? "" : Lines({{3, "QTY"}, {1, c.writtenQty}})) +
        Lines({{3, "DESCR"}, {1, "Welle"}}) +
        (c.storedQty == "-" && c.writtenQty != "-" ? Lines({{3, "QTY"}, {1, c.writtenQty}}) : "");
    const std::string output = Written(*drawing_);
    EXPECT_EQ(RowGroupsIn(output), expected) << c.storedQty << " -> " << c.quantity;
    if (c.storedQty == c.writtenQty) {
      EXPECT_EQ(output, before) << c.storedQty;  // nothing to store: the file as it was
    }
  }
}

// Handing back what a row reported, values included, changes nothing in the file, whatever
// the row lacks or how it spells its values.
TEST_F(OneRow, HandingBackWhatTheRowReportedLeavesTheFileAsItWas) {
  using dxf_samples::Lines;
  // The first row lacks ITEM and QTY, the second has both keys without a value, and the third
  // spells its number "01" and its quantity "1.5". Adding the missing pairs, filling in empty
  // values or normalizing the spelling would each change the file.
  const std::vector<std::string> rows = {
      Lines({{3, "DESCR"}, {1, "ohne Nummer"}}),
      Lines({{3, "ITEM"}, {3, "DESCR"}, {1, "Nummer ohne Wert"}, {3, "QTY"}}),
      Lines({{280, "1"}, {3, "ITEM"}, {1, "01"}, {3, "QTY"}, {1, "1.5"}, {70, "4"},
             {1001, "ACME"}, {1000, "Zusatz"}}),
  };
  for (const std::string& groups : rows) {
    const AcDbObjectId row = Load(groups);
    ASSERT_FALSE(row.isNull()) << groups;
    const std::string before = Written(*drawing_);
    std::string item;
    int32_t quantity = 0;
    AcmStringMap data;
    ASSERT_EQ(Bom()->GetRowData(row, item, quantity, data), Acad::eOk);
    // For the third row the quantity handed back is 0 and the map holds QTY as "1.5"; together
    // they must leave the stored text alone.
    ASSERT_EQ(Bom()->SetRowData(row, item, quantity, data), Acad::eOk);
    EXPECT_EQ(Written(*drawing_), before) << groups;
  }
}

// Groups that would break the record are refused as new data; those the record held as read
// may stay, each once.
TEST_F(OneRow, XrecordDataRefusesNewGroupsThatWouldBreakTheRecord) {
  using dxf_samples::Lines;
  // The 5 group would be refused as new data, but it is already in the record when it is read, and
  // that is what allows it to stay.
  const AcDbObjectId row = Load(Lines({{3, "ITEM"}, {1, "1"}, {5, "ABC"}}));
  ASSERT_FALSE(row.isNull());
  Open<AcDbXrecord> record(row, AcDb::kForWrite);
  ASSERT_TRUE(record);
  const std::vector<DxfGroup> read = record->data();
  ASSERT_EQ(read.size(), 3u);
  // Each group is tried alone, on top of the data as read. The last one, {5, "ABC"}, equals a
  // group the record already holds: being there once does not permit a second copy.
  for (const DxfGroup& added : std::vector<DxfGroup>{{0, "EOF"}, {5, "AB"}, {100, "AcDbText"},
                                                      {102, "{ACAD"}, {330, "F"}, {1000, "x"},
                                                      {1071, "1"}, {5, "ABC"}}) {
    std::vector<DxfGroup> data = read;
    data.push_back(added);
    EXPECT_EQ(record->setData(data), Acad::eInvalidInput) << added.code << " " << added.value;
  }
  // A refused setData leaves the earlier data in place, without the group that was refused.
  EXPECT_EQ(record->data().size(), 3u);
  std::vector<DxfGroup> renumbered = read;
  // Index 1 is the value of ITEM, as the groups read are key, value and the stray 5. The call
  // succeeds with that 5 group among the data, since it is handed back just once.
  renumbered[1].value = "7";
  EXPECT_EQ(record->setData(renumbered), Acad::eOk);
}

// Where a key is stored twice, the first pair is the one read and the one written.
TEST_F(OneRow, FirstPairOfAKeyIsReadAndWritten) {
  using dxf_samples::Lines;
  const AcDbObjectId row =
      Load(Lines({{3, "ITEM"}, {1, "1"}, {3, "QTY"}, {1, "2"}, {3, "ITEM"}, {1, "9"},
                  {3, "QTY"}, {1, "8"}}));
  ASSERT_FALSE(row.isNull());
  std::string item;
  int32_t quantity = 0;
  AcmStringMap data;
  ASSERT_EQ(Bom()->GetRowData(row, item, quantity, data), Acad::eOk);
  EXPECT_EQ(item, "1");
  EXPECT_EQ(quantity, 2);
  ASSERT_EQ(Bom()->SetRowData(row, "7", 3, {}), Acad::eOk);
  // Had the write gone to the second pair of a key, this reading would still give 1 and 2, because
  // the first pair is the one that is read.
  ASSERT_EQ(Bom()->GetRowData(row, item, quantity, data), Acad::eOk);
  EXPECT_EQ(item, "7");
  EXPECT_EQ(quantity, 3);
}

// A stored quantity that no whole number holds also comes as its text, under QTY in the
// row data, so that a reader can show what the drawing has; whole numbers come as numbers.
TEST_F(OneRow, QuantityTextThatIsNoWholeNumberIsHandedOverAsItStands) {
  using dxf_samples::Lines;
  // A stored text, the quantity reported for it, and the text expected under QTY in the row data.
  struct Case {
    std::string storedQty;  // "-" for a row without QTY
    int32_t quantity;
    std::string text;  // "-" when the row data has no QTY
  };
  // "05" is a whole number and comes as 5 alone. "99999999999" is beyond the 2147483647 that
  // int32_t can hold, so it comes as 0 with its text. An empty text and a missing QTY both give 0,
  // but just the empty one has an entry in the map.
  const std::vector<Case> cases = {
      {"2", 2, "-"},         {"05", 5, "-"},        {"1.5", 0, "1.5"}, {"0,5", 0, "0,5"},
      {"ca. 2", 0, "ca. 2"}, {"", 0, ""},           {"-", 0, "-"},
      {"99999999999", 0, "99999999999"},
  };
  for (const Case& c : cases) {
    const std::string qty = c.storedQty == "-" ? "" : Lines({{3, "QTY"}, {1, c.storedQty}});
    const AcDbObjectId row = Load(Lines({{3, "ITEM"}, {1, "1"}}) + qty);
    ASSERT_FALSE(row.isNull()) << c.storedQty;
    std::string item;
    // Starts at -1 so that a reported 0 is seen to be written and not left over.
    int32_t quantity = -1;
    AcmStringMap data;
    ASSERT_EQ(Bom()->GetRowData(row, item, quantity, data), Acad::eOk);
    EXPECT_EQ(quantity, c.quantity) << c.storedQty;
    const auto text = data.find("QTY");
    EXPECT_EQ(text == data.end() ? std::string("-") : text->second, c.text) << c.storedQty;
  }
}

// VisitRowData hands over, pair by pair in the row's order, what GetRowData puts into its
// map: the first pair of each key, a key without value as the empty text, QTY only as a
// text that is no whole number; item number and quantity are the same.
TEST_F(OneRow, VisitRowDataHandsOverWhatGetRowDataPutsIntoTheMap) {
  using dxf_samples::Lines;
  struct Case {
    std::string name;
    std::string row;
    std::vector<std::string> visited;  // "key=value" in the order of the visits
  };
  // The first pair of a key decides even if it is the poorer one: MASS without a value is visited
  // as empty although a later pair says 5, and "ca. 2" is visited although a later QTY holds a
  // whole 3. A 1 group with no key before it is no pair and is skipped.
  const std::vector<Case> cases = {
      {"plain", Lines({{3, "ITEM"}, {1, "4"}, {3, "QTY"}, {1, "2"}, {3, "USERID"}, {1, "W-1"},
                       {3, "DESCR"}, {1, "Welle"}}),
       {"USERID=W-1", "DESCR=Welle"}},
      {"first pair counts", Lines({{3, "DESCR"}, {1, "a"}, {3, "GUPI"}, {1, "g"}, {3, "DESCR"},
                                   {1, "b"}, {3, "ITEM"}, {1, "1"}, {3, "ITEM"}, {1, "2"}}),
       {"DESCR=a", "GUPI=g"}},
      {"key without value", Lines({{3, "MASS"}, {3, "NAME"}, {1, "n"}, {3, "MASS"}, {1, "5"}}),
       {"MASS=", "NAME=n"}},
      {"quantity text", Lines({{3, "QTY"}, {1, "ca. 2"}, {3, "QTY"}, {1, "3"}, {3, "DIM"},
                               {1, "40x62"}}),
       {"QTY=ca. 2", "DIM=40x62"}},
      {"empty quantity", Lines({{3, "QTY"}, {3, "USER1"}, {1, ""}}), {"QTY=", "USER1="}},
      {"no pairs", Lines({{1, "lonely value"}, {70, "3"}}), {}},
  };
  for (const Case& c : cases) {
    const AcDbObjectId row = Load(c.row);
    ASSERT_FALSE(row.isNull()) << c.name;
    // The visitor's results start with other values than those for GetRowData, so they agree
    // afterwards only if VisitRowData sets both, even for a row without ITEM and QTY.
    std::string item, visitedItem = "x";
    int32_t quantity = 0, visitedQuantity = -1;
    AcmStringMap data;
    ASSERT_EQ(Bom()->GetRowData(row, item, quantity, data), Acad::eOk) << c.name;
    std::vector<std::string> visited;
    AcmStringMap visitedData;
    ASSERT_EQ(Bom()->VisitRowData(row, visitedItem, visitedQuantity,
                                  [&](std::string_view key, std::string_view value) {
                                    // The views own no text, so key and value are copied into
                                    // strings that can be compared after the visit.
                                    visited.push_back(std::string(key) + "=" + std::string(value));
                                    // emplace does not replace an existing entry, so a key visited
                                    // twice would not show in the map; the visited list, compared
                                    // as a whole, would reveal it.
                                    visitedData.emplace(key, value);
                                  }),
              Acad::eOk)
        << c.name;
    EXPECT_EQ(visited, c.visited) << c.name;
    EXPECT_EQ(visitedData, data) << c.name;
    EXPECT_EQ(visitedItem, item) << c.name;
    EXPECT_EQ(visitedQuantity, quantity) << c.name;
  }
  // A row that cannot be read is visited for nothing.
  bool called = false;
  std::string item;
  int32_t quantity = 0;
  EXPECT_NE(Bom()->VisitRowData(AcDbObjectId::kNull, item, quantity,
                                [&](std::string_view, std::string_view) { called = true; }),
            Acad::eOk);
  // A caller that builds output within the callback therefore gets no partial data for a null row
  // id.
  EXPECT_FALSE(called);
}

// A drawing with a BOM of two rows (handles 10 and 11) and part references: INSERTs of the
// block POSNUMMER whose POSNR attribute shows a number and whose extended data names a row.
std::string DrawingWithPartReferences(const std::vector<std::pair<std::string, std::string>>& references) {
  using dxf_samples::Lines;
  std::string entities;
  // Starts above the handles of the fixed sections below, which go up to 32 hexadecimal. Each
  // reference uses three, for the INSERT, its ATTRIB and the SEQEND, so the first reference is 40
  // and the second 43.
  int handle = 0x40;
  for (const auto& [row, text] : references) {
    const std::string insert = dxf::FormatHandle(static_cast<uint64_t>(handle++));
    // The link to the row is a handle in the extended data: 1001 names the application and 1005
    // holds the row's handle. The handle is not checked here, so a test can also link a balloon to
    // a row that does not exist.
    entities += Lines({{0, "INSERT"}, {5, insert}, {8, "0"}, {66, "1"}, {2, "POSNUMMER"},
                       {10, "0"}, {20, "0"}, {30, "0"}, {1001, "CADHOST_BOM"}, {1005, row},
                       {0, "ATTRIB"}, {5, dxf::FormatHandle(static_cast<uint64_t>(handle++))},
                       {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "5"}, {1, text},
                       {2, "POSNR"}, {0, "SEQEND"},
                       {5, dxf::FormatHandle(static_cast<uint64_t>(handle++))}, {8, "0"}});
  }
  // The APPID table lists CADHOST_BOM because extended data belongs to a registered application.
  // The two rows have no QTY and so report quantity 0; the tests pass 0 when they want to change
  // the number alone.
  return dxf_samples::Header() +
         Lines({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "APPID"}, {5, "2"}, {330, "0"},
                {100, "AcDbSymbolTable"}, {0, "APPID"}, {5, "3"}, {330, "2"}, {2, "CADHOST_BOM"},
                {70, "0"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"},
                {330, "0"}, {100, "AcDbSymbolTable"}, {0, "BLOCK_RECORD"}, {5, "1F"}, {330, "1"},
                {2, "*Model_Space"}, {0, "BLOCK_RECORD"}, {5, "2F"}, {330, "1"},
                {2, "POSNUMMER"}, {0, "ENDTAB"}, {0, "ENDSEC"}}) +
         Lines({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {5, "30"}, {330, "2F"}, {8, "0"},
                {2, "POSNUMMER"}, {70, "2"}, {10, "0"}, {20, "0"}, {30, "0"}, {0, "ATTDEF"},
                {5, "31"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "5"}, {1, ""},
                {3, "Position"}, {2, "POSNR"}, {70, "0"}, {0, "ENDBLK"}, {5, "32"}, {330, "2F"}, {8, "0"},
                {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) +
         entities +
         Lines({{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"},
                {330, "0"}, {100, "AcDbDictionary"}, {3, "CADHOST_BOM"}, {350, "D"},
                {0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "KEYS"},
                {350, "E"}, {3, "ROWS"}, {350, "F"}, {0, "XRECORD"}, {5, "E"}, {330, "D"},
                {100, "AcDbXrecord"}, {3, "ITEM"}, {3, "DESCR"}, {0, "DICTIONARY"}, {5, "F"},
                {330, "D"}, {100, "AcDbDictionary"}, {3, "0001"}, {350, "10"}, {3, "0002"},
                {350, "11"}, {0, "XRECORD"}, {5, "10"}, {330, "F"}, {100, "AcDbXrecord"},
                {3, "ITEM"}, {1, "1"}, {3, "DESCR"}, {1, "Welle"}, {0, "XRECORD"}, {5, "11"},
                {330, "F"}, {100, "AcDbXrecord"}, {3, "ITEM"}, {1, "2"}, {3, "DESCR"},
                {1, "Nabe"}, {0, "ENDSEC"}, {0, "EOF"}});
}

// The POSNR texts of the drawing's part references, in drawing order.
std::vector<std::string> BalloonTexts(AcDbDatabase* db) {
  std::vector<std::string> texts;
  Open<AcDbBlockTableRecord> model(db->modelSpaceId());
  for (const AcDbObjectId id : model->entityIds()) {
    Open<AcDbEntity> entity(id);
    const auto* reference = AcDbBlockReference::cast(entity.get());
    // A row handle of 0 marks a reference without a link to a BOM row. A link to a row that is
    // gone still has its handle, so that balloon is listed too.
    if (reference == nullptr || reference->bomRowHandle() == 0) continue;
    for (const AcDbObjectId attributeId : reference->attributeIds()) {
      Open<AcDbAttribute> attribute(attributeId);
      // The tag is not checked, so an attribute that a test has retagged still appears in the list
      // at its place.
      texts.push_back(attribute->text());
    }
  }
  return texts;
}

// Storing a row's number makes every part reference linked to it show that number; a
// reference of another row, or of a row that is gone, keeps its text; the link and the
// new texts survive a save.
TEST(PartReferences, ShowTheNumberTheirRowIsGiven) {
  // Two balloons belong to row 10 and one to row 11; the fourth names a row 99 that the drawing
  // does not have.
  auto drawing = Read(DrawingWithPartReferences({{"10", "1"}, {"11", "2"}, {"10", "1"}, {"99", "7"}}));
  ASSERT_TRUE(drawing);
  AcDbDatabase* db = drawing->database();
  acdbHostApplicationServices()->setWorkingDatabase(db);
  AcDbObjectId bom, first, second;
  ASSERT_EQ(Bom()->FindBom(bom), Acad::eOk);
  ASSERT_EQ(Bom()->FindRow(bom, "1", first), Acad::eOk);
  ASSERT_EQ(Bom()->FindRow(bom, "2", second), Acad::eOk);
  EXPECT_EQ(Bom()->FindRow(bom, "3", second), Acad::eKeyNotFound);
  // Fetched again because nothing is assumed about what the failed search for "3" left in the
  // variable.
  ASSERT_EQ(Bom()->FindRow(bom, "2", second), Acad::eOk);
  AcDbObjectIdArray references;
  ASSERT_EQ(Bom()->GetPartReferences(first, references), Acad::eOk);
  EXPECT_EQ(references.size(), 2u);

  ASSERT_EQ(Bom()->SetRowData(first, "5", 0, {}), Acad::eOk);
  // Both balloons of the first row change from "1" to "5"; the others keep "2" and "7".
  EXPECT_EQ(BalloonTexts(db), (std::vector<std::string>{"5", "2", "5", "7"}));
  // A number the row already has still brings a balloon that reads otherwise in line.
  {
    Open<AcDbBlockReference> reference(references[0]);
    Open<AcDbAttribute> attribute(reference->attributeIds()[0], AcDb::kForWrite);
    attribute->setTextString("alt");
  }
  // The row already has the number 5, so its record needs no change, yet the balloon set to "alt"
  // must be brought back. Writing the balloons may therefore not depend on a change of the row.
  ASSERT_EQ(Bom()->SetRowData(first, "5", 0, {}), Acad::eOk);
  ASSERT_EQ(Bom()->SetRowData(second, "6", 0, {}), Acad::eOk);
  EXPECT_EQ(BalloonTexts(db), (std::vector<std::string>{"5", "6", "5", "7"}));
  EXPECT_EQ(db->openObjectCount(), 0);

  const auto again = Read(Written(*drawing));
  ASSERT_TRUE(again);
  // From here on the tests work on the second drawing; the ids of BOM and rows belong to the first
  // and are looked up again before use.
  acdbHostApplicationServices()->setWorkingDatabase(again->database());
  EXPECT_EQ(BalloonTexts(again->database()), (std::vector<std::string>{"5", "6", "5", "7"}));
  ASSERT_EQ(Bom()->FindBom(bom), Acad::eOk);
  // The row is found by its new number, which shows that the number was saved in the record and
  // not just in the balloon.
  ASSERT_EQ(Bom()->FindRow(bom, "6", second), Acad::eOk);
  ASSERT_EQ(Bom()->SetRowData(second, "8", 0, {}), Acad::eOk);
  EXPECT_EQ(BalloonTexts(again->database()), (std::vector<std::string>{"5", "8", "5", "7"}));
  // Only the number attribute follows: one that is retagged after the links were indexed
  // keeps its text.
  ASSERT_EQ(Bom()->FindRow(bom, "5", first), Acad::eOk);
  ASSERT_EQ(Bom()->GetPartReferences(first, references), Acad::eOk);
  // The array held two ids of the first drawing before the call, so a size of 2 shows that it is
  // filled anew and not extended.
  ASSERT_EQ(references.size(), 2u);
  {
    Open<AcDbBlockReference> reference(references[1]);
    // The temporary wrapper ends with the statement, so the attribute is closed before SetRowData
    // goes through the balloons.
    Open<AcDbAttribute>(reference->attributeIds()[0], AcDb::kForWrite)->setTag("NOTIZ");
  }
  ASSERT_EQ(Bom()->SetRowData(first, "9", 0, {}), Acad::eOk);
  // The third entry is the retagged attribute: it keeps "5" while the row's other balloon goes to
  // "9".
  EXPECT_EQ(BalloonTexts(again->database()), (std::vector<std::string>{"9", "8", "5", "7"}));
  EXPECT_EQ(again->database()->openObjectCount(), 0);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// A balloon placed by a command leaves the row's references with the command's undo and
// comes back with its redo; the row's other balloon follows the numbers throughout.
TEST(PartReferences, PlacedByACommandLeaveWithItsUndoAndComeBackWithRedo) {
  auto drawing = Read(DrawingWithPartReferences({{"10", "1"}}));
  ASSERT_TRUE(drawing);
  AcDbDatabase* db = drawing->database();
  acdbHostApplicationServices()->setWorkingDatabase(db);
  AcDbObjectId bom, row;
  ASSERT_EQ(Bom()->FindBom(bom), Acad::eOk);
  ASSERT_EQ(Bom()->FindRow(bom, "1", row), Acad::eOk);
  AcDbObjectIdArray references;
  ASSERT_EQ(Bom()->GetPartReferences(row, references), Acad::eOk);
  ASSERT_EQ(references.size(), 1u);

  // What happens up to EndUndoRecording becomes one step, here the placed reference and its
  // attribute. The number changes further down lie outside it, so undoing the step does not take
  // them back.
  cadhost::BeginUndoRecording(db);
  AcDbObjectId placed;
  {
    auto reference = std::make_unique<AcDbBlockReference>();
    // The block is taken from the existing balloon, so the new one shows the same symbol without a
    // search by name.
    reference->setBlockTableRecord(Open<AcDbBlockReference>(references[0])->blockTableRecord());
    // Sets the link to the row of handle 10, hexadecimal; without it the balloon would not count
    // as a part reference.
    reference->setBomRowHandle(0x10);
    Open<AcDbBlockTableRecord> model(db->modelSpaceId(), AcDb::kForWrite);
    ASSERT_EQ(model->appendAcDbEntity(placed, std::move(reference)), Acad::eOk);
  }
  {
    auto number = std::make_unique<AcDbAttribute>();
    number->setTag("POSNR");
    number->setTextString("1");
    // The reference was handed to model space in the block above and is reached through its id
    // from now on.
    Open<AcDbBlockReference> reference(placed, AcDb::kForWrite);
    AcDbObjectId attributeId;
    ASSERT_EQ(reference->appendAttribute(attributeId, std::move(number)), Acad::eOk);
  }
  std::unique_ptr<cadhost::UndoStep> step = cadhost::EndUndoRecording();
  ASSERT_TRUE(step);
  ASSERT_EQ(Bom()->SetRowData(row, "4", 0, {}), Acad::eOk);
  // The new balloon follows the row at once, although it was placed after the row's references had
  // already been asked for.
  EXPECT_EQ(BalloonTexts(db), (std::vector<std::string>{"4", "4"}));

  // Exchange swaps the recorded state with the present one, so the same call undoes the step the
  // first time and redoes it the second time.
  ASSERT_EQ(step->Exchange(), Acad::eOk);  // undo
  ASSERT_EQ(Bom()->GetPartReferences(row, references), Acad::eOk);
  EXPECT_EQ(references.size(), 1u);
  ASSERT_EQ(Bom()->SetRowData(row, "5", 0, {}), Acad::eOk);
  EXPECT_EQ(BalloonTexts(db), (std::vector<std::string>{"5"}));

  ASSERT_EQ(step->Exchange(), Acad::eOk);  // redo
  ASSERT_EQ(Bom()->GetPartReferences(row, references), Acad::eOk);
  // The balloon was away while the row went to 5; back in the drawing, it is among the references
  // again and takes the next number, 6, with the other one.
  EXPECT_EQ(references.size(), 2u);
  ASSERT_EQ(Bom()->SetRowData(row, "6", 0, {}), Acad::eOk);
  EXPECT_EQ(BalloonTexts(db), (std::vector<std::string>{"6", "6"}));
  EXPECT_EQ(db->openObjectCount(), 0);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

TEST_F(BomOfWelle, StandardGivesColumnsWithCaptionsAndAvailability) {
  auto* manager = Service<AcmStandardManager>("AcmStdManagerService");
  ASSERT_NE(manager, nullptr);
  AcDbObjectId standardId, bomStdId;
  ASSERT_EQ(manager->getCurrentStandard(standardId, nullptr), Acad::eOk);
  {
    // The block closes the standard before the column definitions are read; just the id of the
    // symbol standard is carried on.
    Open<AcmStandard> standard(standardId);
    ASSERT_TRUE(standard);
    ASSERT_EQ(standard->getCurrentSymbolStd(bomStdId, "AcmBOMStd"), Acad::eOk);
    AcDbObjectId other;
    EXPECT_NE(standard->getCurrentSymbolStd(other, "AcmPartStd"), Acad::eOk);
  }
  Open<AcmBOMStd> bomStd(bomStdId);
  ASSERT_TRUE(bomStd);
  // With 15 columns the indexes run from 0 to 14, so 15 and -1 are the nearest ones that must be
  // refused.
  ASSERT_EQ(bomStd->columnLength(), 15);
  AcmCColumnDef column;
  ASSERT_EQ(bomStd->column(0, column), Acad::eOk);
  EXPECT_EQ(column.kind(), 1);
  EXPECT_EQ(column.key(), "ITEM");
  EXPECT_EQ(column.caption(), "Pos.");
  EXPECT_TRUE(column.isAvailable());
  ASSERT_EQ(bomStd->column(9, column), Acad::eOk);
  EXPECT_EQ(column.key(), "MASS");
  // MASS is among the BOM's keys, yet its column is not available: whether a column can be used is
  // told by this flag and not by the presence of its key.
  EXPECT_FALSE(column.isAvailable());
  ASSERT_EQ(bomStd->column(14, column), Acad::eOk);
  EXPECT_EQ(column.kind(), 28);
  EXPECT_EQ(bomStd->column(15, column), Acad::eInvalidIndex);
  EXPECT_EQ(bomStd->column(-1, column), Acad::eInvalidIndex);
}

TEST(BomServices, EachMissingPieceOfTheStoredBomGivesItsFailure) {
  using dxf_samples::Groups;
  const Groups keys = {{3, "KEYS"}, {350, "E"}};
  const Groups keysRecord = {{0, "XRECORD"}, {5, "E"}, {330, "D"}, {100, "AcDbXrecord"}, {3, "QTY"}};
  // The four flags tell which of the lookups are expected to succeed on the drawing.
  struct Case {
    std::string name;
    std::string text;
    bool hasBom, hasTable, hasRows, hasStandard;
  };
  // The cases add one piece at a time: the CADHOST_BOM dictionary is enough for FindBom,
  // GetBomData also needs the KEYS record, and the iterator needs the ROWS dictionary. None of
  // these drawings stores a standard.
  const std::vector<Case> cases = {
      {"no bom", dxf_samples::SmallDrawing(), false, false, false, false},
      {"no table", DrawingWithBom({}, {}), true, false, false, false},
      {"no rows", DrawingWithBom(keys, keysRecord), true, true, false, false},
      {"rows", DrawingWithBom({{3, "KEYS"}, {350, "E"}, {3, "ROWS"}, {350, "F"}},
                              {{0, "XRECORD"}, {5, "E"}, {330, "D"}, {100, "AcDbXrecord"},
                               {0, "DICTIONARY"}, {5, "F"}, {330, "D"}, {100, "AcDbDictionary"}}),
       true, true, true, false},
  };
  for (const Case& c : cases) {
    const auto drawing = Read(c.text);
    ASSERT_TRUE(drawing) << c.name;
    acdbHostApplicationServices()->setWorkingDatabase(drawing->database());
    AcDbObjectId bom;
    EXPECT_EQ(Bom()->FindBom(bom) == Acad::eOk, c.hasBom) << c.name;
    // A search that fails leaves the id null, and the calls below are made with that null id in
    // the first case, where they have to fail as well.
    EXPECT_EQ(bom.isNull(), !c.hasBom) << c.name;
    std::string name;
    AcmStringMap map;
    EXPECT_EQ(Bom()->GetBomData(bom, name, map) == Acad::eOk, c.hasTable) << c.name;
    const std::unique_ptr<AcmBomRowIterator> rows = Bom()->NewRowIterator(bom, 0, 0);
    EXPECT_EQ(rows != nullptr, c.hasRows) << c.name;
    if (rows) {
      // An empty ROWS dictionary gives an iterator that is done from the start, which differs from
      // the null returned when the dictionary is missing.
      EXPECT_TRUE(rows->done()) << c.name;
    }
    AcDbObjectId standard;
    EXPECT_EQ(Service<AcmStandardManager>("AcmStdManagerService")->getCurrentStandard(standard) ==
                  Acad::eOk,
              c.hasStandard)
        << c.name;
    std::string item;
    int32_t quantity = 5;
    EXPECT_NE(Bom()->GetRowData(AcDbObjectId::kNull, item, quantity, map), Acad::eOk);
    EXPECT_EQ(drawing->database()->openObjectCount(), 0) << c.name;
  }
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  AcDbObjectId bom;
  // With no working database the answer has its own code, so a caller can tell it from a drawing
  // without a BOM.
  EXPECT_EQ(Bom()->FindBom(bom), Acad::eNoDatabase);
}

TEST(BomServices, AreRegisteredWithTheirClasses) {
  cadhost::RegisterDrawingServices();
  cadhost::RegisterDrawingServices();  // again: nothing doubled, nothing lost
  EXPECT_NE(AcmBOMManager::cast(acrxServiceDictionary()->at("AcmBomManagerService")), nullptr);
  EXPECT_NE(AcmStandardManager::cast(acrxServiceDictionary()->at("AcmStdManagerService")), nullptr);
  for (const char* name : {"AcDbDictionary", "AcDbXrecord", "AcDbLine", "AcDbPolyline", "AcDbCircle",
                           "AcDbArc", "AcDbMText", "AcmBOMStd", "AcmStandard", "AcmBOMManager"}) {
    EXPECT_NE(acrxClassDictionary()->at(name), nullptr) << name;
  }
  // The name in the file is not always the class name in capitals: AcDbPolyline is stored as
  // LWPOLYLINE.
  EXPECT_STREQ(AcDbXrecord::desc()->dxfName(), "XRECORD");
  EXPECT_STREQ(AcDbPolyline::desc()->dxfName(), "LWPOLYLINE");
}

}  // namespace
