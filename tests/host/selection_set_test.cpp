/*
 * Drives object selections with scripted command-line answers and checks the status, the mode
 * text, the held set and the transcript. The fixture makes a small drawing the working database
 * and builds a filter; a test queues its answers with Type before it calls Select. The command
 * line is one shared instance, so SetUp clears its transcript and TearDown drops its input.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "cad/hostui.h"
#include "drawing_fixture.h"
#include "host/selection_set.h"

namespace {

class SelectionSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    acdbHostApplicationServices()->setWorkingDatabase(drawing.db.get());
    cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
    cadhost::CommandLine::Instance().ClearTranscript();
    // The -4 groups bracket the condition, so INSERT stands between <or and or>; a list without
    // the closing or> is rejected, as the broken filter further down shows.
    filter.Append(acutBuildList(-4, "<or", 0));
    filter.Append(acutBuildList(RTDXF0, "INSERT", 0));
    filter.Append(acutBuildList(-4, "or>", 0));
  }
  void TearDown() override {
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    cadhost::CommandLine::Instance().SetInput(nullptr);
    EXPECT_EQ(drawing.db->openObjectCount(), 0);
  }
  void Type(std::vector<std::string> lines) {
    cadhost::CommandLine::Instance().SetInput(cadhost::ScriptedInput(std::move(lines)));
  }
  // The answers name objects by handle in hexadecimal, without a prefix; 32 characters leave room
  // for the 16 digits of a 64-bit value.
  std::string Handle(AcDbObjectId id) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(id.handle()));
    return text;
  }
  SmallDrawing drawing;
  CResultBufferList filter;
};

TEST_F(SelectionSetTest, TitleBlockPickSelectsOneInsert) {
  CSelectionSet selection;
  selection.singleSelection = true;
  // The text does not pass the filter, so the first answer finds 0 and the prompt comes again; the
  // second answer, the insert, ends the single selection.
  Type({Handle(drawing.text), Handle(drawing.insert)});
  EXPECT_EQ(selection.Select("\nSchriftfeld wählen\n", nullptr, filter.Head()), 0);
  EXPECT_EQ(selection.ModeText(), "_+L+.:S:$");
  EXPECT_EQ(selection.Length(), 1);
  AcDbObjectIdArray ids;
  selection.CollectIds(ids);
  EXPECT_EQ(ids, (AcDbObjectIdArray{{drawing.insert}}));
  // Journal answers are echoed after the prompt.
  EXPECT_EQ(cadhost::CommandLine::Instance().Transcript(),
            "\nSchriftfeld wählen\n" + Handle(drawing.text) + "\n0 gefunden\nSchriftfeld wählen\n" +
                Handle(drawing.insert) + "\n1 gefunden");
}

TEST_F(SelectionSetTest, StatusesOfCancelledRejectedAndFailedSelections) {
  CResultBufferList broken;
  broken.Append(acutBuildList(-4, "<or", 0));
  struct Case {
    std::vector<std::string> typed;
    const resbuf* filter;
    int status;
    bool holdsSet;
  } cases[] = {
      {{"@esc"}, filter.Head(), CSelectionSet::kCancelled, false},
      {{Handle(drawing.insert)}, broken.Head(), CSelectionSet::kRejected, false},
      {{""}, filter.Head(), CSelectionSet::kError, true},
  };
  // Status and held set are separate results: the empty answer gives kError and still leaves a set
  // whose length can be asked.
  for (const Case& c : cases) {
    CSelectionSet selection;
    EXPECT_EQ(selection.status, CSelectionSet::kCancelled);
    Type(c.typed);
    EXPECT_EQ(selection.Select("", "", c.filter), c.status);
    EXPECT_EQ(selection.HoldsSet(), c.holdsSet);
    EXPECT_EQ(selection.ModeText(), "_:$");
    if (c.holdsSet) {
      EXPECT_EQ(selection.Length(), 0);  // the new, empty set
    }
  }
  EXPECT_NE(cadhost::CommandLine::Instance().Transcript().find("\nSelect objects: "),
            std::string::npos);
}

TEST_F(SelectionSetTest, LengthOfNoSetIsToldAndZero) {
  CSelectionSet selection;
  EXPECT_EQ(selection.Length(), 0);
  EXPECT_EQ(cadhost::CommandLine::Instance().Transcript(), "\nInvalid selection set.");
}

TEST_F(SelectionSetTest, ResultBufferListChainsInOrder) {
  const resbuf* head = filter.Head();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->restype, -4);
  ASSERT_NE(head->rbnext, nullptr);
  // RTDXF0 stands in for group code 0 in the argument list, where a plain 0 ends the list; the
  // buffer holds 0 again.
  EXPECT_EQ(head->rbnext->restype, 0);
  EXPECT_STREQ(head->rbnext->resval.rstring, "INSERT");
  ASSERT_NE(head->rbnext->rbnext, nullptr);
  EXPECT_STREQ(head->rbnext->rbnext->resval.rstring, "or>");
  EXPECT_EQ(head->rbnext->rbnext->rbnext, nullptr);
}

}  // namespace
