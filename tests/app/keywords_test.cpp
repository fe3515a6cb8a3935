/*
 * Checks how option keywords become prompt text and how a typed reply becomes a result.
 * CKeywordList turns its entries into two strings: the bracketed options for the message, and the
 * local names, an underscore and the global names, the form CKeywordPrompt takes as its second
 * argument. The prompt reads scripted input from the shared command line, whose transcript then
 * shows what was asked.
 */
#include <gtest/gtest.h>

#include "app/keywords.h"
#include "cad/editor.h"

namespace {

TEST(KeywordList, TextsFollowShownAndEnabledFlags) {
  struct Case {
    std::vector<std::tuple<const char*, const char*, bool, bool>> keywords;
    std::string options;
    std::string list;
  } cases[] = {
      {{{"Export", "REX", true, true}, {"Konfiguration", "REXKONFIG", true, true}},
       "[Export/Konfiguration]",
       "Export Konfiguration _ REX REXKONFIG"},
      {{{"Export", "REX", false, true}, {"Konfiguration", "REXKONFIG", true, false}},
       "",
       "Export _ REX"},
      {{}, "", " _ "},
  };
  // The bracket text needs both flags, the keyword list only `enabled`: in the second case Export
  // is hidden but can be typed, while Konfiguration is shown but disabled and appears in neither
  // string.
  for (const Case& c : cases) {
    CKeywordList list;
    for (const auto& [local, global, shown, enabled] : c.keywords) {
      list.Add(local, global, shown, enabled);
    }
    EXPECT_EQ(list.OptionText(), c.options);
    EXPECT_EQ(list.KeywordListText(), c.list);
  }
}

TEST(KeywordList, GlobalLookupIsExact) {
  CKeywordList list;
  list.Add("Export", "REX", true, true);
  list.Add("Konfiguration", "REXKONFIG", true, true);
  EXPECT_EQ(list.FindGlobal("REX"), 0);
  EXPECT_EQ(list.FindGlobal("REXKONFIG"), 1);
  EXPECT_EQ(list.FindGlobal("rex"), -1);
  EXPECT_EQ(list.FindGlobal("Export"), -1);
  EXPECT_EQ(list.At(0).label, "Export");
}

TEST(KeywordPrompt, AskShowsTheMessageAndReportsTheOutcome) {
  auto& line = cadhost::CommandLine::Instance();
  line.SetOutputSink(nullptr, false);
  struct Case {
    std::vector<std::string> typed;
    bool allowEmpty;
    int result;
    std::string answer;
  } cases[] = {
      {{"ja"}, false, 3, "YES"},
      {{"", "n"}, false, 3, "NO"},
      {{""}, true, 1, ""},
      {{"@esc"}, false, 0, ""},
  };
  // A reply is reported by its global name. Where an empty reply is not allowed the prompt asks
  // again, so {"", "n"} still ends with 3 and NO.
  for (const Case& c : cases) {
    line.SetInput(cadhost::ScriptedInput(c.typed));
    line.ClearTranscript();
    CKeywordPrompt prompt("Weiter [Ja/Nein]", "Ja Nein _ YES NO");
    prompt.allowEmpty = c.allowEmpty;
    EXPECT_EQ(prompt.Ask(), c.result);
    EXPECT_EQ(prompt.Answer(), c.answer);
    EXPECT_TRUE(prompt.AnswerEquals(c.answer));
    // Searching backwards from position 0 tests for a prefix, so a repeated prompt further on does
    // not matter.
    EXPECT_EQ(line.Transcript().rfind("\nWeiter [Ja/Nein]: ", 0), 0u);
  }
  // A list with nothing shown leaves the message ending in a blank.
  CKeywordList none;
  none.Add("Export", "REX", false, true);
  EXPECT_EQ("Zelvant Optionen " + none.OptionText(), "Zelvant Optionen ");
  line.SetInput(nullptr);
}

}  // namespace
