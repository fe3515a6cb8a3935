#include <gtest/gtest.h>

#include "cad/commands.h"
#include "cad/editor.h"

namespace {

int ran = 0;
void First() { ran = 1; }
void Second() { ran = 2; }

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
  EXPECT_EQ(stack.addCommand("ZELVANT", "wkrex", "OTHER", 0, First), Acad::eDuplicateKey);
  EXPECT_EQ(stack.addCommand("zelvant", "OTHER", "rex", 0, First), Acad::eDuplicateKey);
  EXPECT_EQ(stack.addCommand("zelvant", "", "X", 0, First), Acad::eInvalidInput);
  ASSERT_EQ(stack.addCommand("other", "WKREX", "REX", 0, Second), Acad::eOk);
  // The newest registration of a name is found first.
  ran = 0;
  stack.lookup("REX")->run();
  EXPECT_EQ(ran, 2);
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
  EXPECT_TRUE(cadhost::ExecuteCommandLine("  throws  "));
  EXPECT_FALSE(cadhost::ExecuteCommandLine("NOSUCH arg"));
  EXPECT_EQ(line.Transcript(),
            "\nFehler im Befehl throws: kaputt\nUnbekannter Befehl \"NOSUCH\".");
  acedRegCmds()->removeGroup("editor_test");
}

}  // namespace
