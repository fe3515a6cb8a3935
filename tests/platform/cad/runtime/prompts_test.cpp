/*
 * Feeds scripted lines to the process-wide CommandLine and checks what the prompt functions make
 * of them: the return code, the text in the caller's buffer and the printed transcript. The
 * fixture turns output off and clears the transcript before a test and takes the input away after
 * it, since that one instance outlives them all. A test that reads input sets its script first;
 * the last test works without the fixture and does this by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/documents.h"
#include "cad/editor.h"

namespace {

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    line().SetOutputSink(nullptr, false);
    line().ClearTranscript();
  }
  void TearDown() override { line().SetInput(nullptr); }
  static cadhost::CommandLine& line() { return cadhost::CommandLine::Instance(); }
  static void Type(std::vector<std::string> lines) {
    line().SetInput(cadhost::ScriptedInput(std::move(lines)));
  }
};

// Local names stand before the lone underscore and global names after it, paired by position:
// Export with REX, Konfiguration with REXKONFIG. For "REX", "_Export", "Ex" the first two answers
// are refused with a message each, and the third is a beginning of Export, so the result is REX
// and the message count is 2.
TEST_F(PromptTest, KeywordAnswersGiveTheGlobalKeyword) {
  struct Case {
    std::vector<std::string> typed;
    int flags;
    int result;
    std::string keyword;
    int invalidTold;  // how often "Ungültige Option." was printed
  } cases[] = {
      {{"Export"}, 1, RTNORM, "REX", 0},
      {{"export"}, 1, RTNORM, "REX", 0},
      {{"k"}, 1, RTNORM, "REXKONFIG", 0},
      {{"Konfig"}, 1, RTNORM, "REXKONFIG", 0},
      {{"_REXKONFIG"}, 1, RTNORM, "REXKONFIG", 0},
      {{"_rex"}, 1, RTNORM, "REX", 0},
      {{"REX", "_Export", "Ex"}, 1, RTNORM, "REX", 2},  // global names need the underscore
      {{"Exporte", "@esc"}, 1, RTCAN, "", 1},
      {{"", "  ", "E"}, 1, RTNORM, "REX", 0},  // an empty answer is asked again
      {{""}, 0, RTNONE, "", 0},
      {{"@esc"}, 1, RTCAN, "", 0},
      {{}, 1, RTCAN, "", 0},  // the input ends
  };
  for (const Case& c : cases) {
    Type(c.typed);
    line().ClearTranscript();
    // Set again for each case, because the settings hold for one prompt only. Flag 1 refuses an
    // empty answer; with flag 0 the same answer ends the prompt with RTNONE.
    acedInitGet(c.flags, "Export Konfiguration _ REX REXKONFIG");
    char result[512] = "untouched";
    const int status = acedGetKword("\nFrage: ", result, sizeof result);
    const std::string first = c.typed.empty() ? "" : c.typed.front();
    EXPECT_EQ(status, c.result) << first;
    if (status == RTNORM) {
      EXPECT_EQ(std::string(result), c.keyword) << first;
    }
    const std::string printed = line().Transcript();
    int told = 0;
    for (size_t pos = printed.find("Ungültige Option."); pos != std::string::npos;
         pos = printed.find("Ungültige Option.", pos + 1)) {
      ++told;
    }
    EXPECT_EQ(told, c.invalidTold) << first;
  }
}

TEST_F(PromptTest, ExactLocalNameWinsOverABeginningOfAnother) {
  const struct {
    const char* typed;
    const char* keyword;
  } cases[] = {{"NR", "NR"}, {"nr2", "NR2"}, {"N", nullptr}};
  for (const auto& c : cases) {
    Type({c.typed, "@esc"});
    // "NR" is a whole name and also the beginning of NR2, and the whole name wins. "N" begins
    // both, so neither is taken and the prompt reads on to "@esc".
    acedInitGet(1, "NR NR2 _ NR NR2");
    char result[64] = "";
    const int status = acedGetKword("\n? ", result, sizeof result);
    if (c.keyword == nullptr) {
      EXPECT_EQ(status, RTCAN) << c.typed;  // ambiguous: asked again, then Escape
    } else {
      EXPECT_EQ(status, RTNORM) << c.typed;
      EXPECT_STREQ(result, c.keyword);
    }
  }
}

TEST_F(PromptTest, InitGetHoldsForOnePromptAndAnswersAreCut) {
  Type({"", "abcdefgh"});
  acedInitGet(1, "Ja Nein _ Yes No");
  char text[64];
  EXPECT_EQ(acedGetString(1, "\nA: ", text, sizeof text), RTNORM);  // not a keyword prompt
  EXPECT_STREQ(text, "");
  // Four bytes hold three characters and the terminating null, so "abcdefgh" comes back as "abc"
  // and still counts as RTNORM.
  char small[4];
  EXPECT_EQ(acedGetKword("\nB: ", small, sizeof small), RTNORM);  // no keywords: any text
  EXPECT_STREQ(small, "abc");
}

std::vector<std::string> received;
// Collects answers until a prompt returns something other than RTNORM, which happens once the
// passed texts and the script are used up. Clearing first means the list shows the latest run
// only.
void Recorder() {
  received.clear();
  char text[256];
  while (acedGetString(1, "\nArg: ", text, sizeof text) == RTNORM) received.push_back(text);
}

TEST_F(PromptTest, CommandCallsPassTheirTextsAsAnswers) {
  acedRegCmds()->addCommand("prompt_test", "RECORD", "AUFNEHMEN", 0, Recorder);
  Type({});
  // The arguments are pairs of type and value, closed by 0, and the first string names the
  // command. A pair that is not a string gives RTREJ, an unknown command RTERROR.
  EXPECT_EQ(acedCommand(RTSTR, "_record", RTSTR, "C:\\a b\\x.mns", RTSTR, "zwei", 0), RTNORM);
  EXPECT_EQ(received, (std::vector<std::string>{"C:\\a b\\x.mns", "zwei"}));
  EXPECT_EQ(acedCommand(RTSHORT, 1, 0), RTREJ);
  EXPECT_EQ(acedCommand(RTSTR, "_nosuch", 0), RTERROR);
  // A typed line passes the rest of the line as the first answer.
  EXPECT_TRUE(cadhost::ExecuteCommandLine("aufnehmen  /tmp/mit Leerzeichen.dxf "));
  // Blanks around the answer are dropped, those inside it stay.
  EXPECT_EQ(received, (std::vector<std::string>{"/tmp/mit Leerzeichen.dxf"}));
  // The command stack outlives the test, so the group must not stay behind for later ones.
  acedRegCmds()->removeGroup("prompt_test");
}

TEST_F(PromptTest, PrintfFormatsOntoTheCommandLine) {
  // The return value counts the characters written: line feed 1, "Wert" 4, blank 1, "42" 2, blank
  // 1, "003.1" 5, together 14.
  EXPECT_EQ(acutPrintf("\n%s %d %05.1f", "Wert", 42, 3.14159), 14);
  EXPECT_EQ(line().Transcript(), "\nWert 42 003.1");
}

// The first check passes silently and Next() goes on to "weiter". Nothing is printed after that,
// so the second check fails although "Wert 1" is still in the older output: the input ends, and
// the message names the script's third line.
TEST_F(PromptTest, ExpectLineChecksWhatWasPrintedSinceTheLastCheck) {
  Type({"@expect-line Wert 1", "weiter", "@expect-line Wert 1"});
  acutPrintf("\nWert 1");
  cadhost::InputEvent event = line().Next();
  EXPECT_EQ(event.kind, cadhost::InputEvent::Line);
  EXPECT_EQ(event.text, "weiter");
  testing::internal::CaptureStderr();
  event = line().Next();
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(event.kind, cadhost::InputEvent::End);
  EXPECT_TRUE(line().Failed());
  EXPECT_EQ(error, "journal:3: Befehlszeile zeigt \"Wert 1\" nicht\n");
}

}  // namespace

namespace {

TEST(HostServices, HelpRequestsAreRecordedWithoutAViewerAndFileNamesAreAsked) {
  cadhost::ClearRecordedHelpRequests();
  EXPECT_EQ(acedHelp("/opt/zelvant.chm", "html/zelvant1210.htm", 0), RTNORM);
  ASSERT_EQ(cadhost::RecordedHelpRequests().size(), 1u);
  EXPECT_EQ(cadhost::RecordedHelpRequests()[0].topic, "html/zelvant1210.htm");

  auto& line = cadhost::CommandLine::Instance();
  line.SetOutputSink(nullptr, false);
  // One line for each of the three file dialogs below, in their order.
  line.SetInput(cadhost::ScriptedInput({"/tmp/a b.cfg", "", "@esc"}));
  resbuf* result = nullptr;
  ASSERT_EQ(acedGetFileNavDialog("Konfiguration exportieren", "", "cfg", "zelvant", 3, &result),
            RTNORM);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->resval.rstring, "/tmp/a b.cfg");
  acutRelRb(result);
  EXPECT_EQ(acedGetFileNavDialog("T", "", "", "", 2, &result), RTCAN);  // nothing given
  EXPECT_EQ(acedGetFileNavDialog("T", "", "", "", 2, &result), RTCAN);  // Escape
  // A cancelled dialog must leave null here, so that a caller cannot take the list released above
  // for a new result.
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(acedGetAcadDwgView(), nullptr);
  line.SetInput(nullptr);
}

}  // namespace
