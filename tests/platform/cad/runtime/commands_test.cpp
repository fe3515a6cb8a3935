/*
 * Checks how a typed name finds its registered function and what the command line does around the
 * call. The CommandStack tests fill a stack of their own; the Editor tests register in the global
 * acedRegCmds() and take their group out again at the end, because that stack outlives the test.
 * Registered functions take no arguments and return nothing, so they leave their traces in
 * file-level variables, which the tests read after the call.
 */
#include <gtest/gtest.h>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/editor.h"

namespace {

int ran = 0;
void First() { ran = 1; }
void Second() { ran = 2; }

// A bare name matches the local or the global name, while a leading underscore admits the global
// one only: "_wkrex" finds WKREX, but "_REX" finds nothing. Beginnings of names do not count, so
// "ZELV" misses ZELVANT.
TEST(CommandStack, LooksUpLocalAndGlobalNamesIgnoringCase) {
  AcEdCommandStack stack;
  ASSERT_EQ(stack.addCommand("grp", "WKREX", "REX", 0, First), Acad::eOk);
  ASSERT_EQ(stack.addCommand("grp", "WKZELVANT", "ZELVANT", 0, Second), Acad::eOk);
  struct Case {
    const char* typed;
    const char* global;  // nullptr: not found
  } cases[] = {
      {"rex", "WKREX"},     {"REX", "WKREX"},         {"_wkrex", "WKREX"},
      {"wkrex", "WKREX"},   {"_REX", nullptr},        {"_", nullptr},
      {"", nullptr},        {"Zelvant", "WKZELVANT"}, {"ZELV", nullptr},
  };
  for (const Case& c : cases) {
    const AcEdCommand* found = stack.lookup(c.typed);
    if (c.global == nullptr) {
      EXPECT_EQ(found, nullptr) << c.typed;
    } else {
      ASSERT_NE(found, nullptr) << c.typed;
      EXPECT_EQ(found->globalName, c.global);
    }
  }
}

TEST(CommandStack, RefusesDuplicatesAndRemovesWholeGroups) {
  AcEdCommandStack stack;
  ASSERT_EQ(stack.addCommand("zelvant", "WKREX", "REX", 0, First), Acad::eOk);
  // Names must be unique within a group, whatever their case: this call collides on the global
  // name, the next on the local one. The same pair is accepted below in the group "other".
  EXPECT_EQ(stack.addCommand("ZELVANT", "wkrex", "OTHER", 0, First), Acad::eDuplicateKey);
  EXPECT_EQ(stack.addCommand("zelvant", "OTHER", "rex", 0, First), Acad::eDuplicateKey);
  EXPECT_EQ(stack.addCommand("zelvant", "", "X", 0, First), Acad::eInvalidInput);
  ASSERT_EQ(stack.addCommand("other", "WKREX", "REX", 0, Second), Acad::eOk);
  // The newest registration of a name is found first.
  ran = 0;
  stack.lookup("REX")->run();
  EXPECT_EQ(ran, 2);
  // Removing the newer group uncovers the older registration, so REX runs First again and ran goes
  // from 2 to 1.
  EXPECT_EQ(stack.removeGroup("OTHER"), Acad::eOk);
  stack.lookup("REX")->run();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(stack.removeGroup("zelvant"), Acad::eOk);
  EXPECT_EQ(stack.lookup("REX"), nullptr);
  EXPECT_EQ(stack.removeGroup("zelvant"), Acad::eKeyNotFound);
}

void Throwing() { throw std::runtime_error("kaputt"); }

TEST(Editor, NoExceptionLeavesACommandAndUnknownCommandsAreTold) {
  acedRegCmds()->addCommand("editor_test", "THROWS", "THROWS", 0, Throwing);
  auto& line = cadhost::CommandLine::Instance();
  line.SetOutputSink(nullptr, false);
  line.ClearTranscript();
  // The result tells whether the name was found, not whether the command succeeded: true although
  // it throws, false for NOSUCH.
  EXPECT_TRUE(cadhost::ExecuteCommandLine("  throws  "));
  EXPECT_FALSE(cadhost::ExecuteCommandLine("NOSUCH arg"));
  EXPECT_EQ(line.Transcript(),
            "\nFehler im Befehl throws: kaputt\nUnbekannter Befehl \"NOSUCH\".");
  acedRegCmds()->removeGroup("editor_test");
}

int starts = 0, ends = 0, startsSeenInside = 0;
// Samples the counter while the nested command runs; 1 means that only the start of the outer
// command had been announced.
void Inner() { startsSeenInside = starts; }
void Outer() { acedCommand(RTSTR, "INNER", 0); }

// The framework hears where a command starts and ends once, however many commands it runs
// itself; an exception ends it too.
TEST(Editor, CommandsRunByACommandBelongToIt) {
  acedRegCmds()->addCommand("editor_test", "OUTER", "OUTER", 0, Outer);
  acedRegCmds()->addCommand("editor_test", "INNER", "INNER", 0, Inner);
  acedRegCmds()->addCommand("editor_test", "THROWS", "THROWS", 0, Throwing);
  cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
  auto& hooks = cadhost::uiHooks();
  hooks.commandStarts = [] { ++starts; };
  hooks.commandEnds = [] { ++ends; };
  EXPECT_TRUE(cadhost::ExecuteCommandLine("outer"));
  EXPECT_EQ(startsSeenInside, 1);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(cadhost::ExecuteCommandLine("throws"));
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(ends, 2);
  // The hooks are shared by the whole process, so they are cleared before later tests run
  // commands.
  hooks.commandStarts = nullptr;
  hooks.commandEnds = nullptr;
  acedRegCmds()->removeGroup("editor_test");
}

// A journal line that names no command stops the replay as a failed line.
TEST(Editor, UnknownCommandIsAFailedJournalLine) {
  acedRegCmds()->addCommand("editor_test", "OUTER", "OUTER", 0, Outer);
  acedRegCmds()->addCommand("editor_test", "INNER", "INNER", 0, Inner);
  auto& line = cadhost::CommandLine::Instance();
  line.SetOutputSink(nullptr, false);
  // Inner could only store a count of zero or more, so -1 surviving proves that it never ran.
  startsSeenInside = -1;
  // The comment line is skipped but still counted, which is why NOSUCH is reported as journal:2.
  line.SetInput(cadhost::ScriptedInput({"# Kommentar", "NOSUCH", "OUTER"}));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(cadhost::RunCommandLoop());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "journal:2: Unbekannter Befehl \"NOSUCH\"\n");
  EXPECT_EQ(startsSeenInside, -1);  // the replay stopped at the failed line
  line.SetInput(nullptr);
  acedRegCmds()->removeGroup("editor_test");
}

}  // namespace
