// The written workbook as other programs see it: openpyxl reads the cells back, and
// LibreOffice opens it, calculates the formulas and saves what it computed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "office_programs.h"
#include "server_session.h"
#include "test_workbooks.h"

namespace {

using sheet_test::TempFolder;

// Where sheet-bench is; the build tells, the environment may override.
std::string SheetBench() {
  // The environment value is a folder that holds bin/sheet-bench, while SHEET_TEST_SHEET_BENCH is
  // taken as the complete path of the program.
  const char* dir = std::getenv("ZELVANT_BINARY_DIR");
  return dir != nullptr ? std::string(dir) + "/bin/sheet-bench" : SHEET_TEST_SHEET_BENCH;
}

using sheet_test::RunCommand;
using sheet_test::ShellQuoted;

using testsupport::LineSet;

// openpyxl's view of the workbook, one fact a line.
std::set<std::string> Dump(const std::string& path, bool values = false) {
  // The set drops the order of the dump and repeated lines, so the checks ask whether a fact is
  // present, not where or how often.
  return LineSet(sheet_test::DumpWorkbook(path, values));
}

// LibreOffice converts `path` with `filter` into `outDir` (a fresh profile each time).
std::string Convert(const std::string& path, const std::string& filter, const std::string& outDir,
                    const TempFolder& scratch) {
  // The result is the folder, not the file. Callers append the name themselves: LibreOffice keeps
  // the base name and changes the extension, so stueckliste.xlsx ends up as out/stueckliste.xlsx
  // and the input is not overwritten.
  sheet_test::ConvertWithLibreOffice(path, filter, outDir, scratch);
  return outDir;
}

// Text for failure messages, sorted because it comes from a set. Style lines are left out to keep
// the message readable.
std::string Joined(const std::set<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (line.rfind("style ", 0) != 0) out += line + "\n";
  }
  return out;
}

// A macro, so that a failure is reported at the line of the check. A set counts a line as 0 or 1,
// and the streamed listing is built only when the check fails.
#define EXPECT_HAS(lines, line) \
  EXPECT_EQ((lines).count(line), 1u) << "missing: " << (line) << "\nin:\n" << Joined(lines)

TEST(InteropTest, OfficeProgramsReadTheCellsAndComputeTheFormulas) {
  TempFolder folder;
  const std::string target = folder.File("stueckliste.xlsx");
  // The texts test the conversion on entry: "12" must become an integer and "18.12.2026" a date,
  // but "0815" must stay text with its zero, because the template formats column C as text.
  sheet_test::ExportCopy(sheet_test::WriteStandardTemplate(folder), "Stückliste",
                         {{"B1", "4711-000-01"}, {"B2", "Getriebegehäuse"}, {"B3", "18.12.2026"},
                          {"A5", "1"}, {"B5", "3"}, {"C5", "Welle"},
                          {"A6", "2"}, {"B6", "12"}, {"C6", "0815"},
                          {"A7", "3"}, {"B7", "5"}, {"C7", "Lager & Co"}},
                         target);
  // Without `values` the dump shows formulas as they were written, so this checks the copy itself
  // before LibreOffice has touched it.
  const auto facts = Dump(target);
  // The renamed sheet must also show up in references: the template's Vorlage!$B$5:$B$19 is
  // expected as 'Stückliste'!$B$5:$B$19, quoted because of the umlaut. The style of A4 proves that
  // a cell nobody wrote keeps its bold font.
  for (const std::string line :
       {"sheet Stückliste", "sheet Daten", "active Stückliste", "merged Stückliste A1:C1",
        "printarea Stückliste $A$1:$U$40",
        "name Menge 'Stückliste'!$B$5:$B$19",
        "cell Stückliste!B2 str Getriebegehäuse",
        "cell Stückliste!B3 date 2026-12-18", "format Stückliste!B3 dd\\.mm\\.yyyy",
        "cell Stückliste!B6 int 12", "cell Stückliste!C6 str 0815",
        "cell Stückliste!C7 str Lager & Co", "cell Stückliste!B20 formula =SUM(B5:B19)",
        "cell Daten!A1 formula ='Stückliste'!B20*2", "style A4 True/11.0/None|00000000|None|General"}) {
    EXPECT_HAS(facts, line);
  }

  TempFolder scratch;
  // The conversion gets a second folder for its profile and its output, apart from the exported
  // workbook.
  const std::string converted = Convert(target, "xlsx", scratch.File("out"), scratch) +
                                "/stueckliste.xlsx";
  const auto computed = Dump(converted, true);
  // B5 to B7 hold 3, 12 and 5, so B20 is 20, Daten!A1 doubles it to 40, and Daten!A2 adds B5 and
  // B6 to 15. The template stores 0 for these formulas, so a stale value would be noticed.
  for (const std::string line : {"sheet Stückliste", "cell Stückliste!B20 int 20",
                                 "cell Daten!A1 int 40", "cell Daten!A2 int 15",
                                 "cell Stückliste!C6 str 0815", "cell Stückliste!B3 date 2026-12-18",
                                 "merged Stückliste A1:C1"}) {
    EXPECT_HAS(computed, line);
  }
}

TEST(SheetBenchTest, PrintsTheAutomationErrorAndFails) {
  TempFolder folder;
  // The template does not exist, so the run has to fail. RunShell is used directly because
  // RunCommand would turn the expected non-zero status into a test failure; 2>&1 brings the error
  // text into the checked output.
  const std::string command = ShellQuoted(SheetBench()) + " " + ShellQuoted(folder.File("fehlt.xltx")) +
                              " " + ShellQuoted(folder.File("out.xlsx")) + " 3 2>&1";
  const testsupport::ShellRun run = testsupport::RunShell(command);
  const std::string& output = run.out;
  EXPECT_NE(run.status, 0);
  EXPECT_NE(output.find("Code = 800a03ec"), std::string::npos) << output;
  EXPECT_NE(output.find("Source = cadsheet"), std::string::npos) << output;
  EXPECT_NE(output.find("fehlt.xltx\" wurde nicht gefunden"), std::string::npos) << output;
  // A failed run must leave nothing behind, neither out.xlsx nor a partly written file.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{});
}

// A spreadsheet template that LibreOffice ships, converted to .xltx by LibreOffice itself,
// filled by sheet-bench as the export fills a template.
TEST(InteropTest, SheetBenchFillsATemplateMadeElsewhere) {
  // Needs a LibreOffice installation with its shared templates in this folder; without the file
  // the conversion yields no template to fill.
  const std::string shipped =
      "/usr/lib/libreoffice/share/template/common/wizard/styles/black_white.ots";
  TempFolder scratch;
  // The filter names the extension before the colon and LibreOffice's export filter after it,
  // which selects the template format instead of a plain workbook.
  const std::string xltx =
      Convert(shipped, "xltx:Calc MS Excel 2007 XML Template", scratch.File("tpl"), scratch) +
      "/black_white.xltx";
  const std::string target = scratch.File("liste.xlsx");
  // The count 30 fills rows 5 to 34 (5 + 30 - 1), which is why the checks below look at A5 for the
  // first row and at A34 for the last.
  RunCommand(ShellQuoted(SheetBench()) + " " + ShellQuoted(xltx) + " " + ShellQuoted(target) + " 30");

  const auto before = Dump(xltx);
  const auto after = Dump(target);
  EXPECT_HAS(after, "sheet Stückliste");
  EXPECT_HAS(after, "printarea Stückliste $C$3:$G$14");
  // What the template contained decides what is checked, so the expectations need no list of its
  // merged ranges and styles.
  for (const std::string& line : before) {
    if (line.rfind("merged ", 0) == 0) {
      // The sheet has been renamed, so only the range is taken from the old line: the text after
      // the last space, which also works if the old sheet name contains spaces.
      EXPECT_HAS(after, "merged Stückliste " + line.substr(line.rfind(' ') + 1));
    }
    // Formatting of the template's head rows (1 to 4) is kept, except for the cells that
    // were written (B1 to B3).
    const bool written = line.rfind("style B1 ", 0) == 0 || line.rfind("style B2 ", 0) == 0 ||
                         line.rfind("style B3 ", 0) == 0;
    // Style lines carry no sheet name and can be compared unchanged. The prefixes for the written
    // cells end in a space so that "style B1 " does not also match B10.
    if (line.rfind("style ", 0) == 0 && !written) {
      EXPECT_HAS(after, line);
    }
  }
  for (const std::string line : {"cell Stückliste!B1 str 4711-000-01", "cell Stückliste!B3 date 2026-12-18",
                                 "cell Stückliste!A5 int 1", "cell Stückliste!C5 str 4711-100000",
                                 "cell Stückliste!A34 int 30", "cell Stückliste!N34 str 0029",
                                 "cell Stückliste!U34 str Wert 29/20", "cell Stückliste!J6 float 0.101"}) {
    EXPECT_HAS(after, line);
  }

  // The filled copy goes through LibreOffice too, to show that a template made by another program
  // still gives a workbook that opens and keeps its values and print area.
  const std::string converted = Convert(target, "xlsx", scratch.File("out"), scratch) + "/liste.xlsx";
  const auto office = Dump(converted, true);
  for (const std::string line : {"sheet Stückliste", "cell Stückliste!A34 int 30",
                                 "cell Stückliste!K34 int 129", "cell Stückliste!N34 str 0029",
                                 "printarea Stückliste $C$3:$G$14"}) {
    EXPECT_HAS(office, line);
  }
}

// A template whose main parts are stored as UTF-16: the copy must be a workbook that both
// readers open, with the cells written into it.
TEST(InteropTest, OfficeProgramsReadACopyOfAUtf16Template) {
  TempFolder folder;
  const std::string templatePath = folder.File("utf16.xltx");
  // Utf16Template re-encodes four parts and leaves the others in UTF-8, so the copy has to cope
  // with both encodings in one package.
  sheet_test::WriteZip(templatePath, sheet_test::Utf16Template());
  const std::string target = folder.File("utf16.xlsx");
  sheet_test::ExportCopy(templatePath, "Stückliste", {{"B2", "Getriebegehäuse"}, {"B5", "3"}},
                         target);
  const auto facts = Dump(target);
  // The title in A1 joins the two encodings: the cell is in the UTF-16 sheet part, its text in the
  // UTF-8 shared strings.
  for (const std::string line : {"sheet Stückliste", "sheet Daten", "cell Stückliste!B2 str Getriebegehäuse",
                                 "cell Stückliste!B5 int 3", "cell Stückliste!A1 str Stückliste Titel"}) {
    EXPECT_HAS(facts, line);
  }
  TempFolder scratch;
  const std::string converted = Convert(target, "xlsx", scratch.File("out"), scratch) + "/utf16.xlsx";
  const auto computed = Dump(converted, true);
  // Only B5 is filled in the summed range, so B20 gives 3 and Daten!A1 gives 6.
  for (const std::string line : {"sheet Stückliste", "cell Stückliste!B2 str Getriebegehäuse",
                                 "cell Stückliste!B20 int 3", "cell Daten!A1 int 6"}) {
    EXPECT_HAS(computed, line);
  }
}

}  // namespace
