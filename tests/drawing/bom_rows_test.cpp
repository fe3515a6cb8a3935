#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/hostui.h"
#include "drawing/bom_rows.h"
#include "fake_bom.h"

namespace {

class RecordedProgress : public CBomProgress {
 public:
  void SetRange(int32_t lower, int32_t upper) override { range = {lower, upper}; }
  std::pair<int32_t, int32_t> range{-1, -1};
};

// The lines as "number:key" ("-" for a gap line), key = USERID or STANDARD.
std::vector<std::string> Lines(const CBomRows& reader) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < reader.RowCount(); ++i) {
    const CBomItem& item = *reader.GetRow(i);
    lines.push_back(item.IsGapLine() ? "-" : item.itemNumber + ":" + (item.userId.empty() ? item.standard : item.userId));
  }
  return lines;
}

class BomRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
    cadhost::CommandLine::Instance().ClearTranscript();
  }
  std::string Printed() { return cadhost::CommandLine::Instance().Transcript(); }
  void Read() { reader.ReadBom(&bom, layout, &progress); }
  FakeBom bom;
  BomLayout layout;
  RecordedProgress progress;
  CBomRows reader;
};

TEST_F(BomRowsTest, GroupsAreNumberedAndLaidOutWithGaps) {
  for (const char* id : {"M-3", "M-1", "M-2"}) bom.Add({{"USERID", id}});
  for (const char* standard : {"DIN 912", "DIN 125"}) bom.Add({{"GUPI", "g"}, {"STANDARD", standard}});
  struct Case {
    BomLayout layout;
    std::vector<std::string> lines;
  } cases[] = {
      {{10, 1, 5, 2, 1, 2, 3}, {"10:M-1", "11:M-2", "12:M-3", "-", "-", "18:DIN 125", "19:DIN 912"}},
      {{1, 1, 5, 0, 1, 2, 3}, {"1:M-1", "2:M-2", "3:M-3", "9:DIN 125", "10:DIN 912"}},
      {{1, 1, 0, 0, 1, 2, 3}, {"1:M-1", "2:M-2", "3:M-3", "4:DIN 125", "5:DIN 912"}},
      // The step width spaces the numbers within a group.
      {{10, 10, 5, 1, 1, 2, 3}, {"10:M-1", "20:M-2", "30:M-3", "-", "45:DIN 125", "55:DIN 912"}},
      {{1, 0, 0, 0, 1, 2, 3}, {"1:M-1", "2:M-2", "3:M-3", "4:DIN 125", "5:DIN 912"}},
      // The group indexes order the groups; negative gap rows count as none.
      {{1, 1, 2, -3, 2, 3, 1}, {"1:DIN 125", "2:DIN 912", "5:M-1", "6:M-2", "7:M-3"}},
  };
  for (const Case& c : cases) {
    layout = c.layout;
    bom.writes.clear();
    Read();
    EXPECT_EQ(Lines(reader), c.lines) << c.layout.firstPos << "/" << c.layout.stepWidth;
    EXPECT_EQ(reader.exportedCount, 5);
    EXPECT_EQ(progress.range, (std::pair<int32_t, int32_t>{0, static_cast<int32_t>(c.lines.size()) + 1}));
    EXPECT_EQ(bom.writes.size(), 5u);
    EXPECT_TRUE(reader.manufacturedRows.empty() && reader.standardRows.empty());
    reader.DeleteRows();
    EXPECT_EQ(reader.RowCount(), 0u);
  }
}

TEST_F(BomRowsTest, OnlyStandardPartsBeginWithTheGap) {
  bom.Add({{"GUPI", "x"}});
  layout = {1, 1, 5, 2, 1, 2, 3};
  Read();
  EXPECT_EQ(Lines(reader), (std::vector<std::string>{"-", "-", "6:"}));
}

TEST_F(BomRowsTest, RowsAreClassifiedAndSortedOrdinally) {
  bom.Add({{"USERID", "B-2"}});
  bom.Add({{"USERID", "a-0"}});
  bom.Add({{"USERID", "A-1"}, {"GUPI", "also"}});
  bom.Add({{"USERID", ""}, {"DESCR", "Scheibe"}, {"STANDARD", "ISO 7089"}});
  bom.Add({{"DESCR", "zweite"}, {"STANDARD", "ISO 7089"}});
  bom.Add({{"DESCR", "ohne Norm"}});
  bom.Add({{"GUPI", "n1"}, {"STANDARD", "DIN 933"}});
  bom.Add({{"USERID", ""}, {"GUPI", ""}, {"DESCR", ""}});  // all values empty
  Read();
  EXPECT_EQ(Lines(reader), (std::vector<std::string>{"1:A-1", "2:B-2", "3:a-0", "4:", "5:ISO 7089",
                                                     "6:ISO 7089", "7:DIN 933"}));
  EXPECT_EQ(reader.GetRow(4)->descr, "Scheibe");  // equal keys keep the host's order
  EXPECT_EQ(reader.GetRow(5)->descr, "zweite");
  EXPECT_EQ(reader.exportedCount, 7);
  // The empty row is no line; it takes the number after the last so that none is stored
  // twice, and keeps every other value (an empty map asks for nothing else).
  ASSERT_EQ(bom.writes.size(), 8u);
  EXPECT_EQ(bom.writes.back().row, 8u);
  EXPECT_EQ(bom.writes.back().item, "8");
  EXPECT_TRUE(bom.writes.back().keys.empty());
}

// Rows left out for want of data take the numbers after the last line's, in drawing order
// and by the step width, so that no number is stored twice; rows without any number and
// unreadable rows are not written.
TEST_F(BomRowsTest, RowsLeftOutTakeTheNumbersAfterTheLast) {
  bom.Add({{"DESCR", ""}});               // 1: empty, carries "?"
  bom.Add({{"USERID", "B"}});             // 2
  bom.Add({});                            // 3: no data at all
  bom.rows.back().item = "";              //    and no number: stays as it is
  bom.Add({{"USERID", "A"}});             // 4
  bom.Add({{"GUPI", ""}, {"NAME", ""}});  // 5: empty
  bom.Add({{"DESCR", "x"}});              // 6 unreadable
  bom.rows.back().readable = false;
  bom.Add({}, 7);                         // 7: empty, quantity 7
  layout = {10, 5, 0, 0, 1, 2, 3};
  Read();
  EXPECT_EQ(Lines(reader), (std::vector<std::string>{"10:A", "15:B"}));
  std::vector<std::string> written;
  for (const auto& write : bom.writes) {
    written.push_back(std::to_string(write.row) + "=" + write.item + "/" + std::to_string(write.quantity));
  }
  EXPECT_EQ(written, (std::vector<std::string>{"4=10/1", "2=15/1", "1=20/1", "5=25/1", "7=30/7"}));
  // Nothing classified: they start at the first position.
  reader.DeleteRows();
  bom.rows = {};
  bom.Add({});
  bom.Add({});
  bom.writes.clear();
  layout = {1, 1, 0, 0, 1, 2, 3};
  Read();
  EXPECT_EQ(reader.RowCount(), 0u);
  ASSERT_EQ(bom.writes.size(), 2u);
  EXPECT_EQ(bom.writes[0].item, "1");
  EXPECT_EQ(bom.writes[1].item, "2");
}

// The quantity is the drawing's: a whole number as the manager reports it, any other text
// as it stands; the write-back hands the manager's number back, so the stored text stays.
TEST_F(BomRowsTest, QuantityIsTheDrawingsOwn) {
  struct Case {
    const char* qty;  // the text under QTY in the row data, nullptr for none
    int32_t reported;
    std::string exported;
    int32_t writtenBack;
  } cases[] = {
      {nullptr, 2, "2", 2}, {"1.5", 0, "1.5", 0}, {"0,5", 0, "0,5", 0},
      {"ca. 2", 0, "ca. 2", 0}, {"", 0, "", 0}, {nullptr, 0, "0", 0},
  };
  for (const Case& c : cases) {
    bom.rows = {};
    bom.writes.clear();
    BomTextMap data = {{"USERID", "W-1"}};
    if (c.qty != nullptr) data["QTY"] = c.qty;
    bom.Add(data, c.reported);
    Read();
    ASSERT_EQ(reader.RowCount(), 1u) << c.exported;
    EXPECT_EQ(reader.GetRow(0)->quantity, c.exported);
    ASSERT_EQ(bom.writes.size(), 1u);
    EXPECT_EQ(bom.writes[0].quantity, c.writtenBack) << c.exported;
    EXPECT_EQ(bom.writes[0].keys.at("QTY"), c.exported);
    reader.DeleteRows();
  }
  // A quantity text alone is no row data: the row is left out.
  bom.rows = {};
  bom.Add({{"QTY", "1.5"}}, 0);
  Read();
  EXPECT_EQ(reader.RowCount(), 0u);
  EXPECT_EQ(reader.exportedCount, 0);
}

// Keys compare by the host's code page, Windows-1252: € Š – (0x80 to 0x9F there) before the
// Latin-1 letters, characters outside the code page last. UTF-8 byte order would put Ä and ÿ
// first and – and € after Ω.
TEST_F(BomRowsTest, KeysSortByTheCodesOfTheHostsCodePage) {
  for (const char* id : {"ÿ-1", "Ä-1", "Ω-1", "€-1", "Z-1", "–-1", "Š-1"}) bom.Add({{"USERID", id}});
  for (const char* standard : {"Ä 1", "€ 1", "A 1"}) {
    bom.Add({{"DESCR", "Kaufteil"}, {"STANDARD", standard}});
  }
  Read();
  EXPECT_EQ(Lines(reader), (std::vector<std::string>{"1:Z-1", "2:€-1", "3:Š-1", "4:–-1", "5:Ä-1",
                                                     "6:ÿ-1", "7:Ω-1", "8:A 1", "9:€ 1", "10:Ä 1"}));
}

// Values under keys the reader does not know still make the row a purchased part.
TEST_F(BomRowsTest, RowWhoseOnlyValuesAreUnderUnknownKeysIsPurchased) {
  bom.Add({{"FOO", "bar"}, {"ZZZ", ""}});
  Read();
  ASSERT_EQ(reader.RowCount(), 1u);
  const CBomItem& item = *reader.GetRow(0);
  EXPECT_EQ(item.hasOtherData, 1);
  EXPECT_EQ(CategoryOf(item), PartCategory::Purchased);
  EXPECT_FALSE(item.IsGapLine());
  EXPECT_EQ(reader.exportedCount, 1);
  ASSERT_EQ(bom.writes.size(), 1u);
  EXPECT_EQ(bom.writes[0].item, "1");
}

TEST_F(BomRowsTest, ValuesAreCopiedAndWrittenBackWithTheNewNumber) {
  bom.Add({{"USERID", "W-1"},   {"DESCR", "Welle"}, {"DESCR2", "gehärtet"},
           {"MATERIAL", "C45"}, {"MASS", "1,2"},    {"PRICE", "12,50"},
           {"DIM", "d=20"},     {"USER3", "u3"},    {"USER8", "u8"},
           {"NAME", "Welle 1"}, {"FOO", "bar"}},
          40000);
  Read();
  ASSERT_EQ(reader.RowCount(), 1u);
  const CBomItem& item = *reader.GetRow(0);
  EXPECT_EQ(item.quantity, "40000");
  EXPECT_EQ(item.material, "C45");
  EXPECT_EQ(item.mass, "1,2");
  EXPECT_EQ(item.price, "12,50");
  EXPECT_EQ(item.dim, "d=20");
  EXPECT_EQ(item.user8, "u8");
  EXPECT_EQ(item.name, "Welle 1");
  EXPECT_EQ(item.hasOtherData, 0);
  ASSERT_EQ(bom.writes.size(), 1u);
  EXPECT_EQ(bom.writes[0].item, "1");
  EXPECT_EQ(bom.writes[0].quantity, 40000);  // no 16-bit truncation
  // Only the keys of the BOM's key map are sent; values other than the nine sent are empty.
  EXPECT_EQ(bom.writes[0].keys, (BomTextMap{{"QTY", "40000"}, {"USERID", "W-1"}, {"DESCR", "Welle"},
                                            {"MATERIAL", ""}, {"USER3", "u3"}}));
}

// The non-empty texts of an item by name, then its flags and its row, for comparing lines
// whole.
std::string Described(const CBomItem& item) {
  static const std::pair<const char*, std::string CBomItem::*> kFields[] = {
      {"gupi", &CBomItem::gupi},           {"item", &CBomItem::itemNumber},
      {"qty", &CBomItem::quantity},        {"userId", &CBomItem::userId},
      {"descr", &CBomItem::descr},         {"descr2", &CBomItem::descr2},
      {"standard", &CBomItem::standard},   {"standard2", &CBomItem::standard2},
      {"material", &CBomItem::material},   {"material2", &CBomItem::material2},
      {"mass", &CBomItem::mass},           {"price", &CBomItem::price},
      {"dim", &CBomItem::dim},             {"user1", &CBomItem::user1},
      {"user2", &CBomItem::user2},         {"user3", &CBomItem::user3},
      {"user4", &CBomItem::user4},         {"user5", &CBomItem::user5},
      {"user6", &CBomItem::user6},         {"user7", &CBomItem::user7},
      {"user8", &CBomItem::user8},         {"name", &CBomItem::name},
  };
  std::string text;
  for (const auto& [name, field] : kFields) {
    if (!(item.*field).empty()) text += std::string(name) + "=" + item.*field + " ";
  }
  return text + std::to_string(item.hasUserId) + std::to_string(item.hasGupi) +
         std::to_string(item.hasOtherData) + " row " + std::to_string(item.rowId.asOldId());
}

// The lines are items made when asked for: whichever line was asked for before, a line
// shows its own texts only (none of another row's), a gap line none at all.
TEST_F(BomRowsTest, EachLineShowsItsOwnTextsWhateverWasAskedBefore) {
  bom.Add({{"USERID", "M-2"}, {"DESCR", "Welle"}, {"MATERIAL", "C45"}, {"USER8", "u8"}}, 3);
  bom.Add({{"USERID", "M-1"}});
  bom.Add({{"GUPI", "g"}, {"STANDARD", "DIN 125"}, {"NAME", "Scheibe"}, {"QTY", "ca. 2"}}, 0);
  layout = {1, 1, 0, 1, 1, 2, 3};
  Read();
  const std::vector<std::string> expected = {
      "item=1 qty=1 userId=M-1 100 row 2",
      "item=2 qty=3 userId=M-2 descr=Welle material=C45 user8=u8 100 row 1",
      "000 row 0",
      "gupi=g item=3 qty=ca. 2 standard=DIN 125 name=Scheibe 010 row 3",
  };
  ASSERT_EQ(reader.RowCount(), expected.size());
  for (const size_t line : {0, 1, 2, 3, 3, 1, 0, 2, 1}) {
    EXPECT_EQ(Described(*reader.GetRow(line)), expected[line]) << "line " << line;
  }
  // A row read on its own sets every field of the item it is read into.
  CBomItem item;
  item.descr = item.dim = "left over";
  item.hasUserId = 1;
  ASSERT_TRUE(CBomRows::ReadBomRow(bom, AcDbObjectId::fromOldId(3), item));
  EXPECT_EQ(Described(item), "gupi=g item=? qty=ca. 2 standard=DIN 125 name=Scheibe 010 row 3");
}

TEST_F(BomRowsTest, FailuresArePrintedAndLeaveNoRows) {
  struct Case {
    bool hasBom, hasTable, hasIterator;
    std::string printed;
  } cases[] = {
      {false, true, true, "\nFehler - keine BOM in Zeichnung.\n"},
      {true, false, true, "\nError - selected block doesn't have BOM table associated.\n"},
      {true, true, false, "\nNo item in table."},
  };
  bom.Add({{"USERID", "x"}});
  for (const Case& c : cases) {
    cadhost::CommandLine::Instance().ClearTranscript();
    bom.hasBom = c.hasBom;
    bom.hasTable = c.hasTable;
    bom.hasIterator = c.hasIterator;
    Read();
    EXPECT_EQ(Printed(), c.printed);
    EXPECT_EQ(reader.RowCount(), 0u);
    EXPECT_EQ(reader.exportedCount, 0);
    EXPECT_TRUE(reader.bomKeys.empty());
    EXPECT_TRUE(bom.writes.empty());
  }
  cadhost::CommandLine::Instance().ClearTranscript();
  reader.ReadBom(nullptr, layout, &progress);
  EXPECT_EQ(Printed(), "\nFehler - keine BOM in Zeichnung.\n");
}

TEST_F(BomRowsTest, EmptyBomsUnreadableRowsAndRepeatedRuns) {
  Read();
  EXPECT_EQ(reader.RowCount(), 0u);
  EXPECT_EQ(reader.exportedCount, 0);
  EXPECT_TRUE(bom.writes.empty());
  EXPECT_EQ(Printed(), "");

  bom.Add({{"USERID", "a"}});
  bom.Add({{"USERID", "b"}});
  bom.rows[0].readable = false;
  Read();
  EXPECT_EQ(Lines(reader), (std::vector<std::string>{"1:b"}));
  reader.DeleteRows();
  bom.rows[0].readable = true;
  Read();  // a second run counts only its own rows
  EXPECT_EQ(reader.exportedCount, 2);
}

TEST(BomItem, IsCreatedByItsClassName) {
  std::unique_ptr<CObject> object = CRuntimeClass::CreateObject("CBomItem");
  ASSERT_TRUE(object);
  EXPECT_STREQ(object->GetRuntimeClass()->className, "CBomItem");
  EXPECT_TRUE(object->IsKindOf(&CObject::classCObject));
  auto* item = dynamic_cast<CBomItem*>(object.get());
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->IsGapLine());
  EXPECT_TRUE(item->rowId.isNull());
  EXPECT_EQ(CRuntimeClass::CreateObject("CObject"), nullptr);  // no factory
  EXPECT_EQ(CRuntimeClass::CreateObject("cbomitem"), nullptr);
  EXPECT_STREQ(PartCategoryLabel(PartCategory::Purchased), "Kaufteile");
}

}  // namespace
