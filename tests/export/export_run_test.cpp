#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <QMessageBox>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "cad/hostui.h"
#include "export/export_page.h"
#include "export/line_pause.h"
#include "export/print_area.h"
#include "fake_bom.h"
#include "office_programs.h"
#include "output_reader.h"
#include "resources/zelvant_resources.h"
#include "settings/export_settings.h"
#include "sheet/server.h"
#include "test_workbooks.h"
#include "ui_test_support.h"

namespace {

// Registered while globals are initialised, hence before any test runs; GoogleTest takes ownership
// of the environment, so nothing here deletes it.
const ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new uitest::QtEnvironment);

constexpr char kWaiting[] = "Warte...";

// The finish page as the run sees it: texts, a recorded progress control and status line.
class FakePage : public CExportPage {
 public:
  // The second description and the author have texts of their own that Reset() gives no cell for,
  // so a test can search the workbook for them and notice a stray write.
  std::string fileText, znrText = "4711-01", descr1Text = "Welle", descr2Text = "gehärtet",
                        authorText = "Kim", dateText = "05.03.2003";
  // Changed by SetStatusText() alone. It reaches shownStatus only through
  // TransferTextsToControls(), so a run that sets the text without transferring it leaves the two
  // different.
  std::string statusText = kWaiting;
  std::string shownStatus = kWaiting;  // what the controls show
  // Positions and ranges are appended, never replaced, so a test can compare the whole sequence of
  // progress calls; a second run on the same page would add to them.
  std::vector<int> positions;
  std::vector<std::pair<int, int>> ranges;
  ExportSettings settings;
  std::map<std::string, std::string> attributes;
  std::string appName = "zelvant";
  CBomRows rows;
  FakeBom bom;

  std::string TargetFileText() const override { return fileText; }
  std::string DrawingNumberText() const override { return znrText; }
  std::string Descr1Text() const override { return descr1Text; }
  std::string Descr2Text() const override { return descr2Text; }
  std::string AuthorText() const override { return authorText; }
  std::string DateText() const override { return dateText; }
  void SetRange(int32_t lower, int32_t upper) override { ranges.emplace_back(lower, upper); }
  void SetProgressPos(int position) override { positions.push_back(position); }
  void SetStatusText(const std::string& text) override { statusText = text; }
  void TransferTextsToControls() override { shownStatus = statusText; }
  CWnd* MessageBoxOwner() override { return nullptr; }
  const std::string& AppName() const override { return appName; }
  const std::map<std::string, std::string>& TitleAttributes() const override {
    return attributes;
  }
  const ExportSettings& Settings() const override { return settings; }
  CBomRows& BomRows() override { return rows; }
  // A new service is handed out for each call and the run owns it, while the BOM stays a member of
  // the page. That is why tests can still look at bom.writes after the run has dropped the
  // service.
  std::unique_ptr<CBomService> BomService() override { return std::make_unique<BorrowedBom>(bom); }
};

class ExportRunTest : public ::testing::Test {
 protected:
  // Reset() comes last because it puts templatePath into the settings, and that path exists only
  // once the template has been written.
  void SetUp() override {
    // The static makes the registration happen once per process, although SetUp runs for each
    // test.
    static void* resources = RegisterZelvantResources();
    ASSERT_NE(resources, nullptr);
    sheet::RegisterSpreadsheetServer();
    templatePath = sheet_test::WriteStandardTemplate(folder);
    Reset();
  }

  // A fresh page and command line: title cells B2 and F2, columns A to D from row 5.
  void Reset() {
    cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
    cadhost::CommandLine::Instance().ClearTranscript();
    // The old page is destroyed here, so a reference taken from Page() before a Reset() must not
    // be used after it. Loops therefore call Reset() first and arrange the new page afterwards.
    pagePtr = std::make_unique<FakePage>();
    FakePage& page = *pagePtr;
    // The name is the same after each Reset() and an earlier output is not deleted. A test that
    // runs twice has to read the first file before the second run, or remove it where Written()
    // must speak for the new run alone.
    page.fileText = folder.File("Welle.xlsx");
    ExportSettings& s = page.settings;
    s.PartListTemplate = templatePath;
    s.PartListFirstRow = 5;
    s.WorksheetPosition = 1;
    s.TitleZnrField = "B2";
    s.TitleDateField = "F2";
    s.ExcelItemColumn = "A";
    s.ExcelQtyColumn = "B";
    s.ExcelUserIdColumn = "C";
    s.ExcelDescrColumn = "D";
    // One free row between the manufactured and the purchased parts: with the first row at 5 the
    // shaft goes to row 5, row 6 stays free and the bearing goes to row 7.
    s.PartListFreeRows = 1;
    // One manufactured and one purchased part: lines 5 and 7 with a gap line between.
    page.bom.Add({{"USERID", "W-100"}, {"DESCR", "Welle"}}, 1);
    // Having no USERID is what makes this a purchased part, so it lands behind the gap and leaves
    // column C empty.
    page.bom.Add({{"DESCR", "Kugellager 6204"}}, 2);
  }

  FakePage& Page() { return *pagePtr; }
  const FakePage& Page() const { return *pagePtr; }
  std::string Printed() { return cadhost::CommandLine::Instance().Transcript(); }
  bool Written() const { return std::filesystem::exists(Page().fileText); }
  // The cells of worksheet part `part` in the written file, address to shown text.
  std::map<std::string, std::string> Cells(const std::string& part = "xl/worksheets/sheet1.xml") {
    // Text cells give their text and others the raw stored value, so a number compares as "1" and
    // a date as its day number. A cell that is not in the file has no entry: at() throws for it,
    // and count() is the way to prove absence.
    std::map<std::string, std::string> texts;
    sheet_test::WrittenWorkbook book(Page().fileText);
    for (const auto& [address, cell] : book.Cells(part)) {
      texts[address] = cell.type == "s" ? cell.text : cell.value;
    }
    return texts;
  }
  // The names of the written workbook's worksheets in order.
  std::vector<std::string> SheetNames() {
    sheet_test::WrittenWorkbook book(Page().fileText);
    std::vector<std::string> names;
    const pugi::xml_document workbook = book.Parse("xl/workbook.xml");
    for (pugi::xml_node s : workbook.child("workbook").child("sheets").children("sheet")) {
      names.push_back(s.attribute("name").value());
    }
    return names;
  }
  // The count covers the whole process, so one object left over from an earlier run would make
  // this fail in a later test as well.
  void ExpectEverythingReleased() { EXPECT_EQ(sheet::LiveServerObjects(), 0u); }

  // Each test has its own fixture and so its own folder, which lets tests compare the complete
  // list of file names in it.
  sheet_test::TempFolder folder;
  std::string templatePath;
  std::unique_ptr<FakePage> pagePtr;
};

TEST_F(ExportRunTest, WritesTitleAndLinesIntoTheActiveSheetAndShowsTheCount) {
  RunExcelExport(Page());
  // An assertion rather than an expectation: if an error report was printed there may be no
  // workbook, and reading its cells would only hide the report.
  ASSERT_EQ(Printed(), "");
  ASSERT_TRUE(Written());
  const auto cells = Cells();
  EXPECT_EQ(cells.at("B2"), "4711-01");
  // Spreadsheet dates are stored as day numbers: 1 January 2003 is 37622, and 5 March lies 31 + 28
  // + 4 = 63 days later, which gives 37685.
  EXPECT_EQ(cells.at("F2"), "37685");  // the date text becomes the date 5 March 2003
  EXPECT_EQ(cells.at("A5"), "1");
  EXPECT_EQ(cells.at("B5"), "1");
  EXPECT_EQ(cells.at("C5"), "W-100");
  EXPECT_EQ(cells.at("D5"), "Welle");
  // The gap line writes nothing: row 6 keeps what the template has there (no cells).
  for (const char* address : {"A6", "B6", "C6", "D6"}) EXPECT_EQ(cells.count(address), 0u) << address;
  EXPECT_EQ(cells.at("A7"), "2");
  EXPECT_EQ(cells.at("B7"), "2");
  EXPECT_EQ(cells.count("C7"), 0u);  // the purchased part has no USERID
  EXPECT_EQ(cells.at("D7"), "Kugellager 6204");
  // The template's own content around the data stays.
  EXPECT_EQ(cells.at("A1"), "Stückliste Titel");
  EXPECT_EQ(cells.at("A4"), "Pos");
  // Not given in the settings: no title cell for the descriptions and the author.
  for (const auto& [address, text] : cells) {
    // All cells are searched instead of a few likely addresses, because a text written without a
    // configured field could land anywhere.
    EXPECT_NE(text, "gehärtet") << address;
    EXPECT_NE(text, "Kim") << address;
  }

  EXPECT_EQ(Page().statusText, "2 Einträge wurden erfolgreich exportiert");
  EXPECT_EQ(Page().shownStatus, Page().statusText);
  // The exact sequence, including the jump from 2 to 4 at the end; dropping or adding a progress
  // call changes it.
  EXPECT_EQ(Page().positions, (std::vector<int>{0, 1, 2, 4}));
  ASSERT_FALSE(Page().ranges.empty());
  // The last range set is 0 to 0, so the run leaves the progress control reset, and the page's
  // rows are emptied as well.
  EXPECT_EQ(Page().ranges.back(), std::make_pair(0, 0));
  EXPECT_EQ(Page().rows.RowCount(), 0u);
  ASSERT_EQ(Page().bom.writes.size(), 2u);  // the numbers went back into the drawing
  EXPECT_EQ(Page().bom.writes[0].item, "1");
  // The first check names the temporary file next to the target; the full listing below also
  // catches leftovers under any other name.
  EXPECT_FALSE(std::filesystem::exists(Page().fileText + ".tmp"));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Welle.xlsx", "vorlage.xltx"}));
  ExpectEverythingReleased();
}

TEST_F(ExportRunTest, WithoutThePauseTheSameCellsProgressAndCountAndNoTimePaused) {
  RunExcelExport(Page());
  const auto pausedCells = Cells();
  const std::vector<int> pausedPositions = Page().positions;
  const LinePauseTotal pausedSoFar = LinePausesSoFar();
  ASSERT_GT(pausedSoFar.count, 0);

  Reset();
  RunExcelExport(Page(), LinePause::kNone);
  EXPECT_EQ(Cells(), pausedCells);
  EXPECT_EQ(Page().positions, pausedPositions);
  EXPECT_EQ(Page().shownStatus, "2 Einträge wurden erfolgreich exportiert");
  EXPECT_EQ(LinePausesSoFar().time, pausedSoFar.time);
  EXPECT_EQ(LinePausesSoFar().count, pausedSoFar.count);
  ExpectEverythingReleased();
}

// Each line's pause lasts its 2 ms (never less), and the finer timer the run takes for them
// is the host thread's old one again afterwards.
TEST_F(ExportRunTest, PausesLastTheirTwoMillisecondsAndTheTimerSlackComesBack) {
  const int slackBefore = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  ASSERT_GT(slackBefore, 1);
  const LinePauseTotal pausedBefore = LinePausesSoFar();
  RunExcelExport(Page());
  EXPECT_EQ(Page().shownStatus, "2 Einträge wurden erfolgreich exportiert");
  // One pause after each of the run's three lines (progress positions 0 to 2).
  EXPECT_EQ(LinePausesSoFar().count - pausedBefore.count, 3);
  EXPECT_GE(LinePausesSoFar().time - pausedBefore.time, std::chrono::milliseconds(3 * 2));
  EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), slackBefore);
}

TEST_F(ExportRunTest, WorksheetPositionStepsFromTheActiveSheet) {
  // The same template with its last sheet active.
  auto entries = sheet_test::StandardTemplate();
  // Relies on the workbook part being the third entry of the standard template; a change of that
  // order has to be followed here.
  std::string& workbook = entries[2].data;
  // The searched text activeTab="0" is 13 characters long, which is the length replaced. If the
  // template no longer contains it, find() returns npos and replace() throws, so the test cannot
  // go on with an unchanged template.
  workbook.replace(workbook.find("activeTab=\"0\""), 13, "activeTab=\"1\"");
  const std::string lastActive = folder.File("letztes.xltx");
  sheet_test::WriteZip(lastActive, entries);
  struct Case {
    // Position 1 means the active sheet itself. With two sheets, position 2 from the first reaches
    // the second and 3 is refused; when the last sheet is active, 2 is refused already.
    bool lastSheetActive;
    int32_t position;
    const char* part;  // where the data lands; nullptr: refused
  } cases[] = {{false, 1, "xl/worksheets/sheet1.xml"}, {false, 2, "xl/worksheets/sheet2.xml"},
               {false, 3, nullptr}, {true, 1, "xl/worksheets/sheet2.xml"}, {true, 2, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + (c.lastSheetActive ? " from the last" : ""));
    Page().settings.PartListTemplate = c.lastSheetActive ? lastActive : templatePath;
    // This loop keeps one page for all cases, so the file, the recorded writes and the status
    // texts of the case before are cleared by hand. A file left behind would make a refused case
    // look written.
    std::filesystem::remove(Page().fileText);
    Page().bom.writes.clear();
    Page().statusText = Page().shownStatus = kWaiting;
    Page().settings.WorksheetPosition = c.position;
    uitest::Script script;
    std::string boxText, boxCaption;
    if (c.part == nullptr) {
      // The box is inspected in a step of its own before the answering step, since its text can
      // only be read while it is open. The assertion inside the lambda leaves only the lambda, not
      // the test.
      script.Then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        boxText = box->text().toStdString();
        boxCaption = box->windowTitle().toStdString();
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
      });
      script.Do("answer ok");
    }
    {
      // The inner block ends the script's scope right after the run, before its failures are read.
      uitest::ScriptScope scope(script);
      RunExcelExport(Page());
    }
    EXPECT_TRUE(script.failures.empty());
    ExpectEverythingReleased();
    // A refused position is told in a message box, not as an automation error, so the command line
    // stays empty in these cases too.
    EXPECT_EQ(Printed(), "");
    if (c.part == nullptr) {
      EXPECT_EQ(boxText,
                "Es wurde versucht ein Excel-Arbeitsblatt zu beschreiben, dass nicht vorhanden "
                "ist.\nÜberprüfen Sie Ihre Vorlagendatei und Ihre Konfiguration!");
      EXPECT_EQ(boxCaption, "zelvant");
      EXPECT_FALSE(Written());
      // The position is checked before the BOM is renumbered; the other way round, the drawing
      // would have new numbers without a workbook to match them.
      EXPECT_TRUE(Page().bom.writes.empty());  // the drawing keeps its numbers
      EXPECT_EQ(Page().shownStatus,
                "Export fehlgeschlagen: Es wurde versucht ein Excel-Arbeitsblatt zu beschreiben, "
                "dass nicht vorhanden ist.");
      continue;
    }
    ASSERT_TRUE(Written());
    EXPECT_EQ(Cells(c.part).at("B2"), "4711-01");
    EXPECT_EQ(Cells(c.part).at("C5"), "W-100");
    EXPECT_EQ(Page().statusText, "2 Einträge wurden erfolgreich exportiert");
  }
}

TEST_F(ExportRunTest, WorksheetNameFromAttributeOwnTextOrTemplate) {
  Page().attributes = {{"ZNR", "4711-01"}, {"znr2", "klein"}};
  struct Case {
    // ZNR is an attribute of the drawing, so its value names the sheet. Znr differs in letter
    // case, matches none and is used as it stands, like Stückliste; an empty setting leaves the
    // template's name Vorlage.
    const char* setting;
    const char* name;
  } cases[] = {{"ZNR", "4711-01"}, {"Znr", "Znr"}, {"Stückliste", "Stückliste"}, {"", "Vorlage"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Page().settings.WorksheetName = c.setting;
    RunExcelExport(Page());
    ASSERT_TRUE(Written());
    // The runs overwrite one and the same file, so its existence says little after the first case;
    // the names read back show that this run wrote it. The second sheet keeps its name throughout.
    EXPECT_EQ(SheetNames(), (std::vector<std::string>{c.name, "Daten"}));
    // For an empty setting the lookup returns an empty text; the sheet name Vorlage in the file
    // comes from the template, not from this function.
    EXPECT_EQ(LookupWorksheetName(c.setting, Page().attributes), c.setting[0] ? c.name : "");
  }
}

// A target whose extension the template's workbook cannot be saved with is refused with a
// message before the drawing is touched: no file, the BOM keeps its numbers.
TEST_F(ExportRunTest, TheTargetMustTakeTheTemplatesKindOfWorkbook) {
  const std::string macroTemplate = folder.File("makro.xltm");
  sheet_test::WriteZip(macroTemplate, sheet_test::MacroTemplate());
  // Each kind of template is tried with a wrong and a fitting extension. Welle.XLSM is accepted
  // for the macro template, so the comparison ignores letter case.
  struct Case {
    const std::string* templ;
    const char* target;
    const char* wanted;  // the extension the message asks for; nullptr: written
  } cases[] = {{&macroTemplate, "Welle.xlsx", ".xlsm"}, {&macroTemplate, "Welle.XLSM", nullptr},
               {&templatePath, "Welle.xlsm", ".xlsx"}, {&templatePath, "Welle.xlsx", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " from " + *c.templ);
    Reset();
    Page().settings.PartListTemplate = *c.templ;
    // Set after Reset(), which would put Welle.xlsx back as the target.
    Page().fileText = folder.File(c.target);
    std::string boxText;
    uitest::Script script;
    if (c.wanted != nullptr) {
      script.Then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        boxText = box->text().toStdString();
      });
      script.Do("answer ok");
    }
    {
      uitest::ScriptScope scope(script);
      RunExcelExport(Page());
    }
    EXPECT_TRUE(script.failures.empty());
    EXPECT_EQ(Printed(), "");
    ExpectEverythingReleased();
    if (c.wanted == nullptr) {
      EXPECT_TRUE(Written());
      EXPECT_EQ(Page().statusText, "2 Einträge wurden erfolgreich exportiert");
      // The loop stays in one folder, so a written target is removed to keep Written() meaningful
      // for the cases that follow.
      std::filesystem::remove(Page().fileText);
      continue;
    }
    EXPECT_NE(boxText.find(c.target), std::string::npos) << boxText;
    EXPECT_NE(boxText.find(std::string("Dateiendung ") + c.wanted), std::string::npos) << boxText;
    EXPECT_FALSE(Written());
    EXPECT_TRUE(Page().bom.writes.empty());
    // rfind() with position 0 can match only at the start of the text, so a result of 0 means that
    // the status line begins with this.
    EXPECT_EQ(Page().shownStatus.rfind("Export fehlgeschlagen: Die Excel-Datei \"", 0), 0u)
        << Page().shownStatus;
  }
}

// A template that protects its sheet or its structure: the write or the rename fails as any
// automation error does, before the drawing's BOM is read.
TEST_F(ExportRunTest, AProtectedTemplateFailsWithTheReport) {
  struct Case {
    const char* name;
    const char* entry;
    const char* before;  // the protection goes in front of this text
    // The element is put where the workbook format expects it: sheetProtection comes before
    // mergeCells, and workbookProtection before bookViews.
    const char* protection;
    const char* described;
  } cases[] = {
      {"protected sheet", "xl/worksheets/sheet1.xml", "<mergeCells",
       "<sheetProtection sheet=\"1\"/>", "gesperrt"},
      {"locked structure", "xl/workbook.xml", "<bookViews>",
       "<workbookProtection lockStructure=\"1\"/>", "Struktur"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    auto entries = sheet_test::StandardTemplate();
    for (auto& entry : entries) {
      // If the marker text is missing, find() returns npos and insert() throws, so a changed
      // template cannot silently leave a case without protection.
      if (entry.name == c.entry) entry.data.insert(entry.data.find(c.before), c.protection);
    }
    // Overwrites the fixture's own template. Each case starts again from the standard entries, so
    // the protections do not add up.
    sheet_test::WriteZip(templatePath, entries);
    // The locked structure comes into play only when a sheet is renamed; with an empty name the
    // template's own would stay and that case would not fail.
    Page().settings.WorksheetName = "Stückliste";
    RunExcelExport(Page());
    const std::string printed = Printed();
    // The code is part of the expected beginning here, so a failure of another kind, such as an
    // invalid pointer, does not pass for the protection error.
    EXPECT_EQ(printed.rfind("\nOops - hit an error!\nCode = 800a03ec\n", 0), 0u) << printed;
    EXPECT_NE(printed.find(c.described), std::string::npos) << printed;
    EXPECT_FALSE(Written());
    EXPECT_TRUE(Page().bom.writes.empty());
    EXPECT_NE(Page().shownStatus.find(c.described), std::string::npos) << Page().shownStatus;
    ExpectEverythingReleased();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"vorlage.xltx"});
  }
}

TEST_F(ExportRunTest, TitleCellWithEmptyTextAndNoColumns) {
  Page().authorText = "";
  Page().settings.TitleAuthorField = "A4";  // the template's "Pos": replaced by the empty text
  // Goes through the settings by pointers to members, so the four columns that Reset() fills are
  // emptied by the same assignment.
  for (auto column : {&ExportSettings::ExcelItemColumn, &ExportSettings::ExcelQtyColumn,
                       &ExportSettings::ExcelUserIdColumn, &ExportSettings::ExcelDescrColumn}) {
    Page().settings.*column = "";
  }
  RunExcelExport(Page());
  ASSERT_TRUE(Written());
  const auto cells = Cells();
  EXPECT_EQ(cells.at("B2"), "4711-01");
  // Either result is right for an empty text: no cell at all, or a cell without content. The at()
  // in the message is evaluated only when the check fails, and then the cell exists.
  EXPECT_TRUE(cells.count("A4") == 0 || cells.at("A4").empty()) << cells.at("A4");
  for (int row = 5; row <= 7; ++row) {
    for (const char* column : {"A", "B", "C", "D"}) {
      EXPECT_EQ(cells.count(column + std::to_string(row)), 0u);
    }
  }
  // The count is of BOM entries, not of cells: both parts count although no column was given to
  // write them to.
  EXPECT_EQ(Page().statusText, "2 Einträge wurden erfolgreich exportiert");
}

// Neither having no BOM nor having no rows is a failed run: the title is written, the workbook
// saved and the count is 0. Only the missing BOM is mentioned on the command line.
TEST_F(ExportRunTest, DrawingWithoutBomOrRowsWritesTitleOnly) {
  struct Case {
    bool hasBom;
    bool hasRows;
    const char* printed;
  } cases[] = {{true, false, ""}, {false, true, "\nFehler - keine BOM in Zeichnung.\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    cadhost::CommandLine::Instance().ClearTranscript();
    // The case before wrote the same file, so it is removed to let Written() answer for this run.
    std::filesystem::remove(Page().fileText);
    Page().bom.hasBom = c.hasBom;
    if (!c.hasRows) Page().bom.rows.clear();
    RunExcelExport(Page());
    EXPECT_EQ(Printed(), c.printed);
    ASSERT_TRUE(Written());
    const auto cells = Cells();
    EXPECT_EQ(cells.at("B2"), "4711-01");
    EXPECT_EQ(cells.count("A5"), 0u);
    EXPECT_EQ(Page().statusText, "0 Einträge wurden erfolgreich exportiert");
    ExpectEverythingReleased();
  }
}

// Failures: the report on the command line, no file, the status line says that the export
// failed and why, and every automation object is released.
TEST_F(ExportRunTest, FailuresAreReportedAndWriteNoFile) {
  // The cases differ in how far the run gets. A template or title cell fails before the BOM is
  // read, while a column is first used when a line is written, after the new numbers went into the
  // drawing.
  struct Case {
    const char* name;
    std::function<void(FakePage&)> arrange;
    const char* code;    // the report's code line
    bool renumbered;     // the BOM was read (and written back) before the failure
    const char* status;  // the beginning of the status line
  } cases[] = {
      {"missing template",
       [](FakePage& p) { p.settings.PartListTemplate = p.fileText + ".fehlt.xltx"; },
       "\nCode = 800a03ec", false, "Export fehlgeschlagen: Die Datei \""},
      {"empty template setting", [](FakePage& p) { p.settings.PartListTemplate = ""; },
       "\nCode = 800a03ec", false,
       "Export fehlgeschlagen: Es wurde keine Vorlagendatei angegeben."},
      {"digits in a column setting", [](FakePage& p) { p.settings.ExcelDescrColumn = "12"; },
       "\nCode = 800a03ec", true, "Export fehlgeschlagen: Die Zelladresse \"12"},
      {"title cell that is no address", [](FakePage& p) { p.settings.TitleZnrField = "Z$"; },
       "\nCode = 800a03ec", false, "Export fehlgeschlagen: Die Zelladresse \"Z$\" ist ungültig"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Applied to the page that Reset() has just built, so a broken setting does not reach the next
    // case.
    c.arrange(Page());
    Page().bom.writes.clear();
    RunExcelExport(Page());
    const std::string printed = Printed();
    EXPECT_EQ(printed.rfind("\nOops - hit an error!\nCode = ", 0), 0u) << printed;
    EXPECT_NE(printed.find(c.code), std::string::npos) << printed;
    EXPECT_NE(printed.find("\nSource = "), std::string::npos);
    EXPECT_FALSE(Written());
    // Only the beginning is compared, because the rest varies: a column setting is joined with the
    // row, so "12" in row 5 gives the address "125", and the expected text stops after the 12.
    EXPECT_EQ(Page().shownStatus.rfind(c.status, 0), 0u) << Page().shownStatus;
    EXPECT_EQ(!Page().bom.writes.empty(), c.renumbered);
    ExpectEverythingReleased();
    // The template is the only file left, which rules out both a half-written target and a
    // temporary file under any name.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"vorlage.xltx"});  // no temporary left
  }
}

TEST_F(ExportRunTest, NoServerGivesTheInvalidPointerReport) {
  // Must succeed, since with the real server still registered the run would simply export.
  ASSERT_TRUE(sheet::ClassRegistry::Instance().Unregister(sheet::SpreadsheetServerClassId()));
  RunExcelExport(Page());
  // Registered again before the checks, so that a failing expectation cannot leave the process
  // without a server.
  sheet::RegisterSpreadsheetServer();
  EXPECT_EQ(Printed().rfind("\nOops - hit an error!\nCode = 80004003\nCode meaning = ", 0), 0u)
      << Printed();
  EXPECT_FALSE(Written());
  EXPECT_TRUE(Page().bom.writes.empty());
  // Without a description the code's meaning says what went wrong.
  EXPECT_EQ(Page().shownStatus.rfind("Export fehlgeschlagen: ", 0), 0u);
  // The prefix alone would mean that no reason was found, so the line has to be longer than it.
  EXPECT_GT(Page().shownStatus.size(), std::string("Export fehlgeschlagen: ").size());
}

// A server in the place of "Excel.Application" that forwards every call to the real one and
// records it as "MEMBER(ARGS)" with the member's dispatch id in hex and each argument as
// text, - for an omitted one, true/false, or the number; objects it hands out record too.
class RecordingServer : public sheet::Dispatch {
 public:
  // The log is held by reference and shared by all wrappers of a run, so the list has to outlive
  // each of them.
  RecordingServer(sheet::Ref<sheet::Dispatch> inner, std::vector<std::string>& log)
      : inner_(std::move(inner)), log_(log) {
    // Counts the wrappers alive, next to the server's own count: a run that kept one of the
    // objects it was given shows up here.
    ++live;
  }
  ~RecordingServer() override { --live; }

  sheet::HResult Invoke(sheet::DispId id, sheet::InvokeKind kind,
                        std::span<const sheet::Variant> args, sheet::Variant* result,
                        sheet::ExceptionInfo* exception) override {
    // A property put is marked with "=" behind the id, so setting a value, as in 6E=(Liste), can
    // be told from a plain call such as 130().
    std::string entry = Hex(id) + (kind == sheet::InvokeKind::PropertyPut ? "=" : "") + "(";
    for (size_t i = 0; i < args.size(); ++i) entry += (i > 0 ? "," : "") + Shown(args[i]);
    // Recorded before the call is forwarded, so calls that fail appear too, and the log has the
    // order in which the run made them.
    log_.push_back(entry + ")");
    const sheet::HResult code = inner_->Invoke(id, kind, args, result, exception);
    // An object handed out is wrapped before the run sees it; otherwise the calls on it would go
    // straight to the real server and be missing from the log. Results without an object pass
    // through unchanged.
    if (result != nullptr && result->IsObject() && result->AsObject()) {
      *result = sheet::Variant(sheet::Ref<sheet::Dispatch>(new RecordingServer(result->AsObject(), log_)));
    }
    return code;
  }

  static inline int live = 0;

 private:
  static std::string Hex(sheet::DispId id) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(id));
    return text;
  }
  static std::string Shown(const sheet::Variant& v) {
    // An omitted argument is tested for first and shown as "-", which keeps it apart from an empty
    // text. Kinds not listed here become "?".
    if (v.IsMissing()) return "-";
    if (v.IsBool()) return v.AsBool() ? "true" : "false";
    if (v.IsInt()) return std::to_string(v.AsInt());
    if (v.IsText()) return v.AsText();
    return "?";
  }
  sheet::Ref<sheet::Dispatch> inner_;
  std::vector<std::string>& log_;
};

// A class id of its own, so that the recording class can be unregistered without touching the real
// server, although both go by the same program id.
const sheet::ClassId kRecordingClass = *sheet::ClassId::Parse("{5A0C0DE0-0000-4000-8000-00000000E1A0}");

// Puts the recording server in the place of the real one for the lifetime of the object.
class RecordedCalls {
 public:
  RecordedCalls() {
    // The factory keeps a pointer to this object and writes into its call list, so the
    // registration must not outlast it; the destructor removes it.
    sheet::ClassRegistry::Instance().Register(
        {kRecordingClass, sheet::kProgramId, sheet::server_kind::kLocalServer,
         [this](sheet::Ref<sheet::Dispatch>& instance) {
           sheet::Ref<sheet::Dispatch> inner;
           // Creates the real server by its class id. The program id now stands for the recording
           // class, and asking for that would lead back into this factory.
           const sheet::HResult code = sheet::ClassRegistry::Instance().CreateInstance(
               sheet::SpreadsheetServerClassId(), sheet::server_kind::kAny, inner);
           // A failure to create the real server is passed on unchanged, so the run sees the same
           // code as without recording.
           if (sheet::Failed(code)) return code;
           instance = sheet::Ref<sheet::Dispatch>(new RecordingServer(inner, calls));
           return sheet::hr::kOk;
         }});
  }
  ~RecordedCalls() {
    sheet::ClassRegistry::Instance().Unregister(kRecordingClass);
    // Taking the recording class away is not enough: the real server is registered once more so
    // that it can again be found by its program id.
    sheet::RegisterSpreadsheetServer();
  }
  std::vector<std::string> calls;
};

// The calls of a run, each by dispatch id, on every path; and every object released.
TEST_F(ExportRunTest, CallsTheObjectModelByDispatchIdAndQuitsOnEveryPath) {
  using V = std::vector<std::string>;
  const std::string templ = templatePath;
  // The open call as logged: the template's path, then a "-" for each optional argument that the
  // run leaves out.
  const std::string open = "2AA(" + templ + ",-,-,-,-,-,-,-,-,-,-,-,-)";
  struct Case {
    const char* name;
    std::function<void(FakePage&)> arrange;
    V calls;
  } cases[] = {
      {"whole run, position 2, one line",
       [](FakePage& p) {
         p.settings.WorksheetPosition = 2;
         p.settings.WorksheetName = "Liste";
         p.settings.TitleDateField = "";
         // With three columns and the date field empty and only one row kept, the run writes just
         // B2 and A5. That keeps the expected list short: the address of each cell is followed by
         // the value put into it.
         p.settings.ExcelQtyColumn = p.settings.ExcelUserIdColumn = p.settings.ExcelDescrColumn = "";
         p.bom.rows.resize(1);
       },
       {"23C()", open, "130()", "1EE()", "76()", "133()", "1F6()", "130()", "6E=(Liste)",
        "C5(B2,-)", "6=(4711-01)", "C5(A5,-)", "6=(1)", "3E6()", "3F6()",
        "AF(" + Page().fileText + ")", "115(false,-,-)", "12E()"}},
      {"position beyond the sheets",
       [](FakePage& p) { p.settings.WorksheetPosition = 3; },
       {"23C()", open, "130()", "1EE()", "76()", "115(-,-,-)", "12E()"}},
      {"missing template",
       [](FakePage& p) { p.settings.PartListTemplate = p.fileText + ".fehlt"; },
       {"23C()", "2AA(" + Page().fileText + ".fehlt,-,-,-,-,-,-,-,-,-,-,-,-)", "12E()"}},
      {"a title cell that is no address",
       [](FakePage& p) { p.settings.TitleZnrField = "12"; },
       {"23C()", open, "130()", "1EE()", "76()", "133()", "130()", "C5(12,-)",
        "115(false,-,-)", "12E()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.arrange(Page());
    // Made anew for each case, so the list starts empty, and removed at the end of the pass, after
    // the checks have read it.
    RecordedCalls recorded;
    uitest::Script script;
    // The step is added for each case, and the check on Done() below tells whether a box really
    // came up to use it.
    script.Do("answer ok");  // the box of the position beyond the sheets
    {
      uitest::ScriptScope scope(script);
      RunExcelExport(Page());
    }
    // The message box of the position beyond the sheets is the only window of these runs.
    EXPECT_EQ(script.Done(), std::string(c.name) == "position beyond the sheets");
    // Compared as a whole, so an extra, missing or reordered call fails. Each of the lists ends
    // with 12E(), whatever the run stumbled over; with the missing template it follows the failed
    // open directly.
    EXPECT_EQ(recorded.calls, c.calls);
    EXPECT_EQ(RecordingServer::live, 0);
    ExpectEverythingReleased();
  }
}

// The example template with the example's settings: what the demo does, read back by
// openpyxl, and by LibreOffice after it calculated the formulas. Prices and quantities that
// are decimal numbers arrive as numbers, in the template's number formats, and add up.
TEST_F(ExportRunTest, ExampleTemplateFilledAsTheDemoDoesIt) {
  ExportSettings& s = Page().settings;
  s.PartListTemplate = uitest::SourceDir() + "/examples/Stueckliste.xltx";
  s.PartListFirstRow = 7;
  s.WorksheetName = "ZNR";
  s.TitleZnrField = "D2";
  s.TitleDescr1Field = "D3";
  s.TitleDescr2Field = "D4";
  s.TitleAuthorField = "G2";
  s.TitleDateField = "G3";
  s.ExcelUserIdColumn = "C";
  s.ExcelDescrColumn = "D";
  s.ExcelStandardColumn = "F";
  s.ExcelPriceColumn = "H";
  s.ExcelMassColumn = "I";
  Page().attributes = {{"ZNR", "4711-01"}};
  // Drops the two parts that Reset() put in; they would shift the rows and change the sum expected
  // below.
  Page().bom.rows.clear();
  Page().bom.Add({{"USERID", "0815"}, {"DESCR", "Welle"}, {"MASS", "3.16"}}, 1);
  // Added first among the purchased parts but expected last: the workbook has Fett in row 9, Kabel
  // in row 10 and SKF 6208 in row 11, with row 8 as the gap after the shaft.
  Page().bom.Add({{"STANDARD", "SKF 6208"}, {"DESCR", "Rillenkugellager"}, {"PRICE", "18.40"}}, 2);
  // Both decimal signs are read: "3,20" arrives as 3.2 and "1.5" as 1.5. The next part's "ca. 2"
  // is no number and stays text.
  Page().bom.Add({{"STANDARD", "Fett"}, {"PRICE", "3,20"}, {"QTY", "1.5"}}, 0);
  Page().bom.Add({{"STANDARD", "Kabel"}, {"PRICE", "126.00"}, {"QTY", "ca. 2"}}, 0);
  RunExcelExport(Page());
  ASSERT_EQ(Printed(), "");
  ASSERT_TRUE(Written());

  // This dump shows formulas as formulas, which proves that the second sheet's references follow
  // the sheet's new name. The user id 0815 must stay text to keep its leading zero.
  const std::string facts = sheet_test::DumpWorkbook(Page().fileText);
  for (const char* line :
       {"sheet 4711-01\n", "sheet Hinweise\n", "active 4711-01\n", "cell 4711-01!A1 str Stückliste\n",
        "cell 4711-01!A2 str Zeichnungsnummer:\n", "cell 4711-01!D2 str 4711-01\n",
        "cell 4711-01!D3 str Welle\n", "cell 4711-01!D4 str gehärtet\n",
        "cell 4711-01!G2 str Kim\n", "cell 4711-01!G3 date 2003-03-05\n",
        "cell 4711-01!A6 str Pos.\n", "cell 4711-01!I6 str Masse\n",
        "cell 4711-01!A7 int 1\n", "cell 4711-01!B7 int 1\n", "cell 4711-01!C7 str 0815\n",
        "cell 4711-01!D7 str Welle\n", "cell 4711-01!I7 float 3.16\n",
        "format 4711-01!I7 #,##0.000\n", "cell 4711-01!A9 int 2\n",
        "cell 4711-01!B9 float 1.5\n", "cell 4711-01!H9 float 3.2\n",
        "cell 4711-01!B10 str ca. 2\n", "cell 4711-01!H10 int 126\n",
        "cell 4711-01!F11 str SKF 6208\n", "cell 4711-01!H11 float 18.4\n",
        "format 4711-01!H11 #,##0.00\n", "printarea 4711-01 $A$1:$I$11\n",
        "cell Hinweise!B5 formula =COUNT('4711-01'!A7:A10000)\n",
        "cell Hinweise!B6 formula =SUM('4711-01'!H7:H10000)\n"}) {
    EXPECT_NE(facts.find(line), std::string::npos) << line << "in:\n" << facts;
  }
  EXPECT_EQ(facts.find("cell 4711-01!A8 "), std::string::npos);  // the gap line

  // The conversion gets a folder of its own, because its result has the same file name as the
  // workbook it reads.
  sheet_test::TempFolder scratch;
  sheet_test::ConvertWithLibreOffice(Page().fileText, "xlsx", scratch.File("out"), scratch);
  // With true the dump gives calculated values in place of formulas. Four item numbers are
  // counted, and the prices add up to 3.20 + 126.00 + 18.40 = 147.6; quantities do not enter the
  // sum.
  const std::string computed = sheet_test::DumpWorkbook(scratch.File("out/Welle.xlsx"), true);
  for (const char* line : {"sheet 4711-01\n", "cell Hinweise!B5 int 4\n", "cell Hinweise!B6 float 147.6\n",
                           "cell 4711-01!C7 str 0815\n", "cell 4711-01!G3 date 2003-03-05\n"}) {
    EXPECT_NE(computed.find(line), std::string::npos) << line << "in:\n" << computed;
  }
}

// The print area after the lines, as the page setup gives and takes it.
TEST(PrintAreaRule, ExtendsTheLastRowOfOneRectangleOnly) {
  struct Case {
    const char* area;
    int32_t lastRow;
    const char* extended;  // nullptr: unchanged
  } cases[] = {
      {"$A$1:$I$60", 206, "$A$1:$I$206"}, {"A1:I60", 61, "A1:I61"},
      {"$A$1:$I$60", 60, nullptr},        {"$A$1:$I$60", 12, nullptr},
      {"$B$3", 9, "$B$3:$B$9"},           {"", 206, nullptr},
      {"$A$1:$C$5,$E$1:$F$5", 9, nullptr}, {"$A:$I", 206, nullptr},
      {"$1:$60", 206, nullptr},
  };
  for (const Case& c : cases) {
    // No result and an expected nullptr both turn into "-", which is no area, so the two sides
    // compare as plain texts.
    const auto extended = ExtendedPrintArea(c.area, c.lastRow);
    EXPECT_EQ(extended.value_or("-"), c.extended ? c.extended : "-") << c.area << " " << c.lastRow;
  }
}

// A copy of the template at `from` without its print area.
void CopyWithoutPrintArea(const std::string& from, const std::string& to) {
  // ReadZip() gives the entries by name; their order in the package is taken separately so that
  // the copy can be written in the same order.
  std::vector<std::string> order;
  auto entries = sheet_test::ReadZip(from, &order);
  std::string& workbook = entries.at("xl/workbook.xml").data;
  const size_t start = workbook.find("<definedName name=\"_xlnm.Print_Area\"");
  // Leaves only this helper when it fails: the caller goes on without the copy having been
  // written.
  ASSERT_NE(start, std::string::npos);
  const std::string end = "</definedName>";
  // Erases from the opening tag through the closing one. With the start at 100 and the closing tag
  // at 150, the length is 150 + 14 - 100 = 64 characters. The search begins at start so that the
  // end of an earlier name is not taken.
  workbook.erase(start, workbook.find(end, start) + end.size() - start);
  std::vector<sheet_test::ZipEntry> copy;
  for (const std::string& name : order) copy.push_back({name, entries.at(name).data});
  sheet_test::WriteZip(to, copy);
}

// Lines that reach below the print area's last row extend it to the last line written,
// keeping its columns, under the renamed sheet's name; a print area that holds the lines,
// and a sheet without print area, stay as they were.
TEST_F(ExportRunTest, PrintAreaFollowsTheLines) {
  struct Case {
    const char* name;
    size_t lines;
    bool withoutPrintArea;
    std::string printArea;  // empty for none
  } cases[] = {
      {"200 lines", 200, false, "$A$1:$I$206"},
      {"a line inside the area", 1, false, "$A$1:$I$7"},
      {"no print area", 200, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    ExportSettings& s = Page().settings;
    s.PartListTemplate = uitest::SourceDir() + "/examples/Stueckliste.xltx";
    if (c.withoutPrintArea) {
      // The stripped copy gets a name of its own next to the target, so the shipped example is
      // only read.
      s.PartListTemplate = Page().fileText + ".ohne.xltx";
      CopyWithoutPrintArea(uitest::SourceDir() + "/examples/Stueckliste.xltx", s.PartListTemplate);
    }
    s.PartListFirstRow = 7;
    s.WorksheetName = "ZNR";
    Page().attributes = {{"ZNR", "4711-01"}};
    Page().bom.rows.clear();
    for (size_t i = 0; i < c.lines; ++i) Page().bom.Add({{"USERID", "T-" + std::to_string(1000 + i)}}, 1);
    RunExcelExport(Page());
    ASSERT_EQ(Printed(), "");
    ASSERT_TRUE(Written());
    const std::string facts = sheet_test::DumpWorkbook(Page().fileText);
    // The raw workbook part is checked besides the reader's view, since only there can be seen
    // that the area is stored under the quoted name of the renamed sheet.
    const std::string workbook = sheet_test::ReadZip(Page().fileText).at("xl/workbook.xml").data;
    if (c.printArea.empty()) {
      EXPECT_EQ(facts.find("printarea "), std::string::npos) << facts;
      // An area must not be invented either: even 200 lines leave no such name in a workbook whose
      // template had none.
      EXPECT_EQ(workbook.find("Print_Area"), std::string::npos) << workbook;
    } else {
      EXPECT_NE(facts.find("printarea 4711-01 " + c.printArea + "\n"), std::string::npos) << facts;
      EXPECT_NE(workbook.find("'4711-01'!" + c.printArea + "</definedName>"), std::string::npos) << workbook;
    }
  }
}

}  // namespace
