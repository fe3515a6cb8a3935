/*
 * Checks the text that a spreadsheet automation error leaves on the host's command line. Report()
 * empties the transcript, prints one error and returns what was printed; Lines() builds the
 * expected five lines. Meanings depend on the LC_ALL variable, so each test sets it before asking
 * for one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cad/hostui.h"
#include "export/export_page.h"

namespace {

std::string Report(const sheet::AutomationError& error) {
  // The transcript belongs to one process-wide command line, so it is emptied first; otherwise the
  // text of earlier reports would stand in front of this one.
  cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
  cadhost::CommandLine::Instance().ClearTranscript();
  ReportComError(error);
  return cadhost::CommandLine::Instance().Transcript();
}

std::string Lines(const std::string& code, const std::string& meaning, const std::string& source,
                  const std::string& description) {
  return "\nOops - hit an error!\nCode = " + code + "\nCode meaning = " + meaning +
         "\nSource = " + source + "\nDescription = " + description + "\n";
}

TEST(ReportComError, FiveLinesWithTheSystemTextOrTheBuiltOne) {
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  struct Case {
    sheet::AutomationError error;
    std::string expected;
  } cases[] = {
      {sheet::AutomationError(sheet::hr::kPointer),
       Lines("80004003", "Ungültiger Zeiger", "", "")},
      {sheet::AutomationError(sheet::hr::kException,
                              {"Microsoft Excel", "Die Datei wurde nicht gefunden."}),
       Lines("80020009", "Ausnahmefehler aufgetreten.", "Microsoft Excel",
             "Die Datei wurde nicht gefunden.")},
      {sheet::AutomationError(static_cast<sheet::HResult>(0x80040205)),
       Lines("80040205", "IDispatch error #5", "", "")},
      {sheet::AutomationError(static_cast<sheet::HResult>(0x80040200)),
       Lines("80040200", "Unknown error 0x80040200", "", "")},
      // A code without text outside the dispatch range; leading zeros of a small code.
      {sheet::AutomationError(static_cast<sheet::HResult>(0x8ABC0001)),
       Lines("8abc0001", "Unknown error 0x8ABC0001", "", "")},
      {sheet::AutomationError(0x1234), Lines("00001234", "Unknown error 0x1234", "", "")},
  };
  for (const Case& c : cases) EXPECT_EQ(Report(c.error), c.expected);
  // The environment outlives the test, so German is replaced before another test reads a system
  // text.
  setenv("LC_ALL", "C.UTF-8", 1);
}

TEST(ReportComError, SystemTextLosesItsLineEndOnly) {
  setenv("LC_ALL", "C.UTF-8", 1);
  // The system text ends with CR LF; the meaning ends before it.
  EXPECT_EQ(ComErrorMessage(sheet::hr::kPointer), "Invalid pointer");
  // The number shown counts from 0x80040200: 0x8004FFFF - 0x80040200 = 0xFDFF = 65023, the top of
  // the dispatch range.
  EXPECT_EQ(ComErrorMessage(static_cast<sheet::HResult>(0x8004FFFF)), "IDispatch error #65023");
}

}  // namespace
