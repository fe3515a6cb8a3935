/*
 * Runs acedSSGet on a small drawing with scripted answers and checks how modes, filters and ways
 * of ending the prompt decide the result, then how sets are measured, read, extended and freed by
 * name. The fixture makes the drawing the working database, and Select() sets the script before
 * each call.
 */
#include <gtest/gtest.h>

#include "cad/ads.h"
#include "cad/dxf/text_format.h"
#include "cad/editor.h"
#include "drawing_fixture.h"

namespace {

// The handle as text, the form in which the scripts name an entity.
std::string Hex(AcDbObjectId id) { return dxf::FormatHandle(id.handle()); }

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    acdbHostApplicationServices()->setWorkingDatabase(drawing.db.get());
    cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
  }
  void TearDown() override {
    // Detached here because the drawing is destroyed with the fixture, after TearDown.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    cadhost::CommandLine::Instance().SetInput(nullptr);
    acutRelRb(inserts);
    // Catches a selection that opened an object and did not close it again.
    EXPECT_EQ(drawing.db->openObjectCount(), 0);
  }
  int Select(const char* mode, std::vector<std::string> typed, const resbuf* filter,
             ads_name set) {
    cadhost::CommandLine::Instance().SetInput(cadhost::ScriptedInput(std::move(typed)));
    const char* prompts[2] = {"\nWählen: ", "\nEntfernen: "};
    return acedSSGet(mode, prompts, nullptr, filter, set);
  }
  SmallDrawing drawing;
  // Accepts INSERT only. Code -4 carries the operators, which must open and close in pairs; the
  // final 0 ends the argument list.
  resbuf* inserts = acutBuildList(-4, "<or", RTDXF0, "INSERT", -4, "or>", 0);
};

// A refused or unknown handle does not end the prompt, so the third case needs "@esc" to finish.
// Naming the insert twice in one line still gives a set of length 1.
TEST_F(SelectionTest, ResultsForTheWaysASelectionEnds) {
  struct Case {
    const char* mode;
    std::vector<std::string> typed;
    int result;
    int32_t length;
  } cases[] = {
      {"_+L+.:S:$", {Hex(drawing.insert)}, RTNORM, 1},
      {"_+L+.:S:$", {"@pick " + Hex(drawing.insert)}, RTNORM, 1},
      {"_+L+.:S:$", {Hex(drawing.text), "FFFFF", "@esc"}, RTCAN, 0},  // filtered out, unknown
      {"_:$", {Hex(drawing.insert) + " " + Hex(drawing.insert), ""}, RTNORM, 1},
      {"_:$", {""}, RTERROR, 0},  // nothing selected
      {"_:$", {}, RTCAN, 0},     // the input ended
      {"_:Q", {Hex(drawing.insert)}, RTREJ, 0},
  };
  for (const Case& c : cases) {
    ads_name set = {0, 0};
    const int result = Select(c.mode, c.typed, inserts, set);
    EXPECT_EQ(result, c.result) << c.mode << " " << (c.typed.empty() ? "" : c.typed[0]);
    // Only RTNORM hands over a set, so there is nothing to read or free otherwise.
    if (result != RTNORM) continue;
    int32_t length = -1;
    ASSERT_EQ(acedSSLength(set, &length), RTNORM);
    EXPECT_EQ(length, c.length);
    ads_name entity;
    ASSERT_EQ(acedSSName(set, 0, entity), RTNORM);
    AcDbObjectId id;
    ASSERT_EQ(acdbGetObjectId(id, entity), Acad::eOk);
    EXPECT_EQ(id, drawing.insert);
    // Indexes start at 0, so 1 is already past the end of a set of one.
    EXPECT_EQ(acedSSName(set, 1, entity), RTERROR);
    EXPECT_EQ(acedSSFree(set), RTNORM);
    EXPECT_EQ(acedSSLength(set, &length), RTERROR);
  }
}

// In order: an operator left open, one closed without being opened, one closed by another kind, an
// unknown operator, and a group code that the filter does not take.
TEST_F(SelectionTest, MalformedFiltersAreRejected) {
  struct Case {
    resbuf* filter;
  } cases[] = {
      {acutBuildList(-4, "<or", RTDXF0, "INSERT", 0)},
      {acutBuildList(RTDXF0, "INSERT", -4, "or>", 0)},
      {acutBuildList(-4, "<or", RTDXF0, "INSERT", -4, "and>", 0)},
      {acutBuildList(-4, "<xor", 0)},
      {acutBuildList(62, 1, 0)},
  };
  for (const Case& c : cases) {
    ads_name set = {0, 0};
    EXPECT_EQ(Select("_:$", {Hex(drawing.insert)}, c.filter, set), RTREJ);
    acutRelRb(c.filter);
  }
}

// Group 2 tests the block name with a wildcard, which a text cannot meet. An empty "or" has no
// condition that could hold and accepts nothing, while a null filter accepts everything.
TEST_F(SelectionTest, FiltersTestTypesBlockNamesAndGroups) {
  resbuf* byBlock = acutBuildList(2, "ti*", 0);
  resbuf* notText = acutBuildList(-4, "<not", RTDXF0, "TEXT", -4, "not>", 0);
  resbuf* emptyOr = acutBuildList(-4, "<or", -4, "or>", 0);
  struct Case {
    const resbuf* filter;
    AcDbObjectId pick;
    bool accepted;
  } cases[] = {
      {byBlock, drawing.insert, true},  {byBlock, drawing.text, false},
      {notText, drawing.insert, true},  {notText, drawing.text, false},
      {emptyOr, drawing.insert, false}, {nullptr, drawing.text, true},
  };
  for (const Case& c : cases) {
    ads_name set = {0, 0};
    // The empty line ends the prompt when the filter has refused the pick.
    const int result = Select("_+.:S:$", {Hex(c.pick), ""}, c.filter, set);
    EXPECT_EQ(result == RTNORM, c.accepted) << Hex(c.pick);
    if (result == RTNORM) acedSSFree(set);
  }
  acutRelRb(byBlock);
  acutRelRb(notText);
  acutRelRb(emptyOr);
}

TEST_F(SelectionTest, SetsAreMadeAndExtendedByName) {
  ads_name empty = {0, 0};
  ASSERT_EQ(acedSSAdd(nullptr, nullptr, empty), RTNORM);
  int32_t length = -1;
  ASSERT_EQ(acedSSLength(empty, &length), RTNORM);
  EXPECT_EQ(length, 0);
  ads_name entity;
  ASSERT_EQ(acdbGetAdsName(entity, drawing.text), Acad::eOk);
  ads_name same;
  // Adding to an existing set extends it in place: the length is read through the first name
  // below. The second call adds nothing, since the entity is already a member.
  ASSERT_EQ(acedSSAdd(entity, empty, same), RTNORM);
  ASSERT_EQ(acedSSAdd(entity, empty, same), RTNORM);
  ASSERT_EQ(acedSSLength(empty, &length), RTNORM);
  EXPECT_EQ(length, 1);
  ads_name forged = {12345, 0};
  AcDbObjectId id;
  EXPECT_NE(acdbGetObjectId(id, forged), Acad::eOk);
  EXPECT_EQ(acedSSFree(empty), RTNORM);
  // The name is dead after the first free, so a second one is reported as an error.
  EXPECT_EQ(acedSSFree(empty), RTERROR);
}

}  // namespace
