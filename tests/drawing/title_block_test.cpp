/*
 * Checks how ReadTitleBlock picks the title block's insertion and turns its attribute texts into
 * title data, a tag map and a returned count. The function is given no drawing: it works on the
 * host's working database, so a test has to make its drawing current before reading. The fixture
 * does that for the shared drawing, and tests that build further drawings switch over and back
 * themselves. Title data and map live in the fixture and carry over from one read to the next
 * within a test.
 */
#include <gtest/gtest.h>

#include "drawing/title_block.h"
#include "drawing_builder.h"

namespace {

class TitleBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Upper case here against "Schriftfeld" in TitleBlock(), so the tests that use both also rely
    // on block names matching without regard to case.
    settings.blockName = "SCHRIFTFELD";
    settings.znrAttribute = "ZNR";
    settings.descr1Attribute = "BEN1";
    settings.descr2Attribute = "BEN2";
    settings.authorAttribute = "NAME";
    settings.dateAttribute = "DATUM";
    Use(drawing);
  }
  void TearDown() override {
    // Whatever a read opens in the database it must close again, also when it ends early with 0.
    EXPECT_EQ(drawing.db()->openObjectCount(), 0);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  }
  static void Use(DrawingBuilder& builder) {
    acdbHostApplicationServices()->setWorkingDatabase(builder.db());
  }
  AcDbObjectId TitleBlock(const std::string& name = "Schriftfeld") {
    return drawing.AddBlock(name, {"ZNR", "BEN1", "BEN2", "NAME", "DATUM"});
  }
  int Read() { return ReadTitleBlock(data, titleAttributes, settings); }

  DrawingBuilder drawing;
  TitleAttributeMap titleAttributes;
  TitleData data;
  TitleBlockSettings settings;
};

TEST_F(TitleBlockTest, LastInsertionOfTheNamedBlockFillsTheTitleData) {
  const AcDbObjectId block = TitleBlock();
  drawing.Insert(block, {{"ZNR", "alt-1"}});
  drawing.Insert(block, {{"ZNR", "alt-2"}, {"NAME", "Alt"}});
  drawing.Insert(block, {{"ZNR", "W-4711"},
                         {"BEN1", "Welle"},
                         {"BEN2", "gehärtet"},
                         {"NAME", "Kim"},
                         {"DATUM", "05.03.2003"},
                         {"WERKSTOFF", "C45"}});
  EXPECT_EQ(Read(), 6);
  EXPECT_EQ(data.drawingNumber, "W-4711");
  EXPECT_EQ(data.description1, "Welle");
  EXPECT_EQ(data.description2, "gehärtet");
  EXPECT_EQ(data.author, "Kim");
  EXPECT_EQ(FormatTitleDate(data.date), "05.03.2003");
  EXPECT_EQ(titleAttributes.at("WERKSTOFF"), "C45");
  EXPECT_EQ(titleAttributes.size(), 6u);
}

TEST_F(TitleBlockTest, BlocksThatAreNoTitleBlockGiveZero) {
  // The expected count is 1 where the block qualifies, since each insertion carries one attribute.
  // Block and setting names match in any case, but the SpaceFrame exclusion depends on the
  // spelling: "SpaceFrame" gives 0, while "SPACEFRAME" with the setting "spaceframe" gives 1.
  struct Case {
    std::string blockName;   // the block in the drawing
    std::string setting;     // TitleBlockname
    bool anonymous;
    bool attributeDefinitions;
    int expected;
  } cases[] = {
      {"Schriftfeld", "", false, true, 0},
      {"Schriftfeld", "SCHRIFTFELD", false, true, 1},
      {"SpaceFrame", "SpaceFrame", false, true, 0},
      {"SPACEFRAME", "spaceframe", false, true, 1},
      {"GENAXEH_A3", "GENAXEH_A3", false, true, 0},
      {"Rahmen", "Rahmen", false, false, 0},
      {"Anonym", "Anonym", true, true, 0},
  };
  for (const Case& c : cases) {
    // The builder ends with each pass, so the working database must be switched again before the
    // next read, and back to the fixture's drawing after the loop.
    DrawingBuilder builder;
    Use(builder);
    const AcDbObjectId block =
        c.attributeDefinitions ? builder.AddBlock(c.blockName, {"ZNR"}, c.anonymous)
                               : builder.AddBlock(c.blockName, {}, c.anonymous);
    // Rahmen gets a ZNR attribute here too; its 0 therefore comes from the block having no
    // attribute definitions.
    builder.Insert(block, {{"ZNR", "1"}});
    settings.blockName = c.setting;
    EXPECT_EQ(ReadTitleBlock(data, titleAttributes, settings), c.expected) << c.blockName << "/" << c.setting;
    EXPECT_EQ(builder.db()->openObjectCount(), 0);
  }
  Use(drawing);
}

TEST_F(TitleBlockTest, NoInsertionOrNoAttributesGiveZero) {
  const AcDbObjectId block = TitleBlock();
  EXPECT_EQ(Read(), 0);
  drawing.Insert(block, {});
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(data.drawingNumber, "");
}

TEST_F(TitleBlockTest, EmptyTextsChangeNothingAndTheFirstMatchingSettingDecides) {
  const AcDbObjectId block = TitleBlock();
  data.author = "vorher";
  titleAttributes["NAME"] = "früher";
  settings.authorAttribute = "znr";  // the same tag as the drawing number
  drawing.Insert(block, {{"znr", "123"}, {"NAME", ""}, {"DATUM", ""}});
  // Attributes with empty text still count, although they change neither the title data nor the
  // map.
  EXPECT_EQ(Read(), 3);
  EXPECT_EQ(data.drawingNumber, "123");
  EXPECT_EQ(data.author, "vorher");
  // An empty date text must not reach ParseTitleDate, which would return the current time for it.
  EXPECT_EQ(data.date, 0);
  EXPECT_EQ(titleAttributes.at("NAME"), "früher");
  // The map keeps the tag as the drawing spells it.
  EXPECT_EQ(titleAttributes.count("znr"), 1u);
  EXPECT_EQ(titleAttributes.count("ZNR"), 0u);
}

// When two settings name the same tag, the first of drawing number, description line 1,
// description line 2, author and date decides; only its field is filled.
TEST_F(TitleBlockTest, OfTwoSettingsNamingOneTagTheFirstInOrderDecides) {
  using Setting = std::string TitleBlockSettings::*;
  using Field = std::string TitleData::*;
  struct Case {
    Setting first, second;
    Field filled;  // null: the date
  } cases[] = {
      {&TitleBlockSettings::znrAttribute, &TitleBlockSettings::descr1Attribute, &TitleData::drawingNumber},
      {&TitleBlockSettings::descr2Attribute, &TitleBlockSettings::descr1Attribute, &TitleData::description1},
      {&TitleBlockSettings::descr2Attribute, &TitleBlockSettings::authorAttribute, &TitleData::description2},
      {&TitleBlockSettings::dateAttribute, &TitleBlockSettings::authorAttribute, &TitleData::author},
  };
  const Field fields[] = {&TitleData::drawingNumber, &TitleData::description1,
                          &TitleData::description2, &TitleData::author};
  const AcDbObjectId block = TitleBlock();
  // The text is a valid date, so a date field filled by mistake would show as nonzero.
  drawing.Insert(block, {{"DOPPELT", "05.03.2003"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    const TitleBlockSettings defaults = settings;
    settings.*c.first = "DOPPELT";
    settings.*c.second = "doppelt";
    // Without the reset, the field filled by the previous case would still hold its text and fail
    // the comparison below.
    data = TitleData{};
    EXPECT_EQ(Read(), 1);
    for (const Field field : fields) {
      EXPECT_EQ(data.*field, field == c.filled ? "05.03.2003" : "");
    }
    EXPECT_EQ(data.date, 0);
    settings = defaults;
  }
}

TEST_F(TitleBlockTest, LaterAttributesOfTheSameTagWin) {
  const AcDbObjectId block = TitleBlock();
  drawing.Insert(block, {{"ZNR", "erste"}, {"ZNR", "zweite"}});
  // Both attributes count, though they share one map entry.
  EXPECT_EQ(Read(), 2);
  EXPECT_EQ(data.drawingNumber, "zweite");
  EXPECT_EQ(titleAttributes.at("ZNR"), "zweite");
}

TEST_F(TitleBlockTest, EntriesOfAnEarlierDrawingStayInTheMap) {
  DrawingBuilder first;
  Use(first);
  first.Insert(first.AddBlock("Schriftfeld", {"ZNR", "PROJEKT"}),
               {{"ZNR", "1"}, {"PROJEKT", "Alpha"}});
  EXPECT_EQ(Read(), 2);
  DrawingBuilder second;
  Use(second);
  second.Insert(second.AddBlock("SCHRIFTFELD", {"ZNR"}), {{"ZNR", "2"}});
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(titleAttributes.at("ZNR"), "2");
  EXPECT_EQ(titleAttributes.at("PROJEKT"), "Alpha");
  // TearDown looks only at the fixture's drawing, so these two are checked here.
  EXPECT_EQ(first.db()->openObjectCount() + second.db()->openObjectCount(), 0);
  Use(drawing);
}

TEST_F(TitleBlockTest, IndirectInsertionsThroughOtherBlocksDoNotCount) {
  const AcDbObjectId title = TitleBlock();
  const AcDbObjectId frame = drawing.AddBlock("Rahmen", {});
  // Two attributes against one on the direct insertion: the count alone tells which was read.
  drawing.Insert(title, {{"ZNR", "im Rahmen"}, {"NAME", "x"}}, frame);
  drawing.Insert(title, {{"ZNR", "direkt"}});
  // The frame's insertion holds the title block only through its definition.
  drawing.Insert(frame, {});
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(data.drawingNumber, "direkt");
}

}  // namespace
