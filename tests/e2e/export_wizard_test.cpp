// Whole runs of the export wizard in the cadhost program, as a user drives it through a
// journal: the first page's name, options and questions, the title data, the finish page's
// two ways of ending, the visits to the configuration dialog, and what reaches the store and
// the workbook.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host_run.h"
#include "settings/export_settings.h"
#include "test_workbooks.h"
#include "ui/dialog_data_store.h"

namespace {

namespace fs = std::filesystem;
using host_run::CommandOutput;
using host_run::HostRun;
using host_run::Quote;

// The store section the module keeps its values in, written and read by the test itself
// while no host runs.
class StoreSection final : public CDialogDataSection {
 public:
  explicit StoreSection(const fs::path& folder) { Store().SetDirectory(folder.string()); }
  ~StoreSection() override { Store().Close(); }
  bool GetDialogData(const std::string& name, std::string& text) override {
    return Store().GetText(kSettingsSection, name, text);
  }
  bool GetDialogData(const std::string& name, uint32_t& number) override {
    return Store().GetNumber(kSettingsSection, name, number);
  }
  bool SetDialogData(const std::string& name, const std::string& text) override {
    return Store().SetText(kSettingsSection, name, text);
  }
  bool SetDialogData(const std::string& name, uint32_t number) override {
    return Store().SetNumber(kSettingsSection, name, number);
  }

 private:
  static ui::DialogDataStore& Store() { return ui::DialogDataStore::Instance(); }
};


using testsupport::LineSet;

std::string Today() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%d.%m.%Y", std::localtime(&now));
  return text;
}

class ExportWizard : public host_run::HostJournal {
 protected:
  void SetUp() override {
    HostJournal::SetUp();
    fs::copy_file(fs::path(EXAMPLES_DIR) / "Welle.dxf", dir / "Welle.dxf");
    sheet_test::WriteZip((dir / "vorlage.xltx").string(), sheet_test::StandardTemplate());
  }

  // The example drawing's title block, the template in the test's folder, five columns from
  // row 5 on, the title data at the right of the header, the sheet named by the drawing number.
  static ExportSettings WelleSettings() {
    ExportSettings s;
    s.PartListTemplate = "vorlage.xltx";
    s.PartListFirstRow = 5;
    s.TitleBlockname = "SCHRIFTFELD";
    s.TitleZnrAttribute = "ZEICHNUNGSNR";
    s.TitleDescr1Attribute = "BENENNUNG1";
    s.TitleDescr2Attribute = "BENENNUNG2";
    s.TitleAuthorAttribute = "BEARBEITER";
    s.TitleDateAttribute = "DATUM";
    s.TitleZnrField = "H1";
    s.TitleDescr1Field = "H2";
    s.TitleDescr2Field = "H3";
    s.TitleAuthorField = "J1";
    s.TitleDateField = "J2";
    s.WorksheetName = "ZEICHNUNGSNR";
    s.WorksheetPosition = 1;
    s.ExcelItemColumn = "A";
    s.ExcelQtyColumn = "B";
    s.ExcelUserIdColumn = "C";
    s.ExcelDescrColumn = "D";
    s.ExcelStandardColumn = "E";
    return s;
  }
  void Configure(const ExportSettings& settings) {
    StoreSection section(dir / "config");
    settings.WriteToStore(section);
  }
  // A wizard option as the store holds it; -1 when absent.
  long StoredOption(const char* name) {
    StoreSection section(dir / "config");
    uint32_t value = 0;
    return section.GetDialogData(name, value) ? static_cast<long>(value) : -1;
  }
  // "Sheet!A1 = text" for every cell the export wrote into `workbook` (the project's reader).
  std::set<std::string> WrittenCells(const std::string& workbook) {
    return LineSet(CommandOutput(std::string(SHEET_CELLS_PATH) + " " + Quote((dir / workbook).string()) +
                        " " + Quote((dir / "vorlage.xltx").string())));
  }
  // A drawing of the test drawing generator in the test's folder.
  bool MakeDrawing(const std::string& name, const std::string& options) {
    return std::system(("/usr/bin/python3 " + Quote(MAKE_DRAWING_SCRIPT) + " " +
                        Quote((dir / name).string()) + " " + options)
                           .c_str()) == 0;
  }
  HostRun Run(const std::string& journal, const std::string& drawing = "Welle.dxf") {
    return Host(journal, drawing);
  }
};

// The cells that the example drawing's BOM gives in the Welle settings, in part.
void ExpectWelleCells(const std::set<std::string>& cells) {
  for (const char* cell : {"W-1040-00!H1 = W-1040-00", "W-1040-00!H2 = Antriebswelle",
                           "W-1040-00!H3 = komplett, Ø40 h6",
                           "W-1040-00!A5 = 1", "W-1040-00!C5 = W-1040-01",
                           "W-1040-00!D5 = Antriebswelle"}) {
    EXPECT_EQ(cells.count(cell), 1u) << cell;
  }
}

TEST_F(ExportWizard, CloseBoxOnExportsAndClosesWithOneFinishAndStoresBothOptions) {
  Configure(WelleSettings());
  const HostRun run = Run(
      "REX\n"
      "@expect 203 Welle.xlsx\n"
      "@expect 205 off\n"
      "@check 205 on\n"
      "@button next\n"
      "@expect 241 W-1040-00\n"
      "@expect 204 Antriebswelle\n"
      "@expect 1030 komplett, Ø40 h6\n"
      "@expect 242 M. Köhler\n"
      "@expect 213 14.03.2025\n"
      "@set 242 K. Ott\n"
      "@button next\n"
      "@expect 1031 Welle.xlsx\n"
      "@expect 244 W-1040-00\n"
      "@expect 245 K. Ott\n"
      "@expect 246 14.03.2025\n"
      "@expect 220 Warte...\n"
      "@button finish\n"
      "BOM\n");
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  const std::set<std::string> cells = WrittenCells("Welle.xlsx");
  ExpectWelleCells(cells);
  // What the title data page held, not what the title block holds.
  EXPECT_EQ(cells.count("W-1040-00!J1 = K. Ott"), 1u);
  EXPECT_EQ(StoredOption(store_keys::kCloseWhenFinished), 1);
  EXPECT_EQ(StoredOption(store_keys::kOverwriteFiles), 0);
}

TEST_F(ExportWizard, CloseBoxOffShowsTheCountAndAnotherNameExportsAgain) {
  Configure(WelleSettings());
  const HostRun run = Run(
      "REX\n"
      "@button next\n"
      "@button next\n"
      "@button finish\n"
      "@expect 220 15 Einträge wurden erfolgreich exportiert\n"
      "@button back\n"
      "@button back\n"
      // A name that differs only in letter case is another file here.
      "@set 203 welle.xlsx\n"
      "@button next\n"
      "@button next\n"
      "@expect 220 Warte...\n"
      "@button finish\n"
      "@expect 220 15 Einträge wurden erfolgreich exportiert\n"
      "@button back\n"
      "@button next\n"
      "@expect 220 15 Einträge wurden erfolgreich exportiert\n"
      "@button finish\n"
      "BOM\n");
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  ExpectWelleCells(WrittenCells("Welle.xlsx"));
  ExpectWelleCells(WrittenCells("welle.xlsx"));
  EXPECT_EQ(StoredOption(store_keys::kCloseWhenFinished), 0);
}

TEST_F(ExportWizard, OverwriteQuestionNoKeepsThePageYesTicksTheBoxAndCancelStoresNothing) {
  Configure(WelleSettings());
  std::ofstream(dir / "Welle.xlsx") << "alt";
  const HostRun run = Run(
      "REX\n"
      "@button next\n"
      "@answer no\n"
      "@expect 203 Welle.xlsx\n"
      "@expect 206 off\n"
      "@button next\n"
      "@answer yes\n"
      "@expect 241 W-1040-00\n"
      "@button back\n"
      "@expect 206 on\n"
      "@button cancel\n"
      // Cancel discarded the wizard: the next command builds a fresh one.
      "REX\n"
      "@expect 206 off\n"
      "@button cancel\n");
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_EQ(host_run::ReadFile(dir / "Welle.xlsx"), "alt");
  EXPECT_EQ(StoredOption(store_keys::kCloseWhenFinished), -1);
  EXPECT_EQ(StoredOption(store_keys::kOverwriteFiles), -1);
}

TEST_F(ExportWizard, BrowseWithoutConfigurationStaysWhileATypedNewNameMovesOn) {
  const std::string chosen = (dir / "Auswahl.xlsx").string();
  const HostRun run = Run(
      "REX\n"
      "@click 204\n"
      "@file cancel\n"
      "@expect 203 Welle.xlsx\n"
      "@expect 206 off\n"
      "@click 204\n"
      "@file " + chosen + "\n"
      "@expect 203 " + chosen + "\n"
      "@expect 206 on\n"
      // Chosen by the dialog, but nothing is configured: the page stays without a message.
      "@button next\n"
      "@expect 203 " + chosen + "\n"
      "@check 206 off\n"
      "@set 203 getippt.xlsx\n"
      "@button next\n"
      "@expect 241 \n"
      "@button cancel\n");
  EXPECT_EQ(run.status, 0) << run.err << run.out;
}

TEST_F(ExportWizard, ConfigurationVisitsKeepTheNameAndMakeTheFinishPageReady) {
  Configure(WelleSettings());
  const HostRun run = Run(
      "REX\n"
      "@check 205 on\n"
      "@set 203 Ziel.xlsx\n"
      "@click 207\n"
      "@button cancel\n"
      "@expect 203 Ziel.xlsx\n"
      "@click 207\n"
      "@button ok\n"
      "@expect 203 Ziel.xlsx\n"
      "@expect 205 on\n"
      "@click 207\n"
      "@button cancel\n"
      "@expect 203 Ziel.xlsx\n"
      "@button next\n"
      "@button next\n"
      "@expect 1031 Ziel.xlsx\n"
      "@button finish\n"
      "BOM\n");
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  ExpectWelleCells(WrittenCells("Ziel.xlsx"));
  EXPECT_EQ(StoredOption(store_keys::kCloseWhenFinished), 1);
}

TEST_F(ExportWizard, DrawingWithoutTitleBlockGivesEmptyTextsAndToday) {
  Configure(WelleSettings());
  ASSERT_TRUE(MakeDrawing("ohne.dxf", "--rows 3 --no-title"));
  const HostRun run = Run(
      "REX\n"
      "@expect 203 ohne.xlsx\n"
      "@button next\n"
      "@expect 241 \n"
      "@expect 204 \n"
      "@expect 1030 \n"
      "@expect 242 \n"
      "@expect 213 " + Today() + "\n"
      "@button next\n"
      "@expect 246 " + Today() + "\n"
      "@button cancel\n",
      "ohne.dxf");
  EXPECT_EQ(run.status, 0) << run.err << run.out;
}

TEST_F(ExportWizard, EmptyBomWritesTheTitleCellsAndCountsNoEntries) {
  Configure(WelleSettings());
  ASSERT_TRUE(MakeDrawing("leer.dxf", "--rows 0"));
  const HostRun run = Run(
      "REX\n@button next\n@button next\n@button finish\n"
      "@expect 220 0 Einträge wurden erfolgreich exportiert\n@button finish\n",
      "leer.dxf");
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  const std::set<std::string> cells = WrittenCells("leer.xlsx");
  EXPECT_EQ(cells, (std::set<std::string>{"W-1040-00!H1 = W-1040-00", "W-1040-00!H2 = Antriebswelle",
                                          "W-1040-00!H3 = komplett, Ø40 h6",
                                          "W-1040-00!J1 = M. Köhler",
                                          "W-1040-00!J2 = 14.03.2025"}));
}

// Drawings of other versions and encodings without any BOM export as every drawing without
// one: no entries, the title texts empty.
TEST_F(ExportWizard, DrawingsOfOtherVersionsWithoutBomExportNoEntries) {
  Configure(WelleSettings());
  const fs::path data = fs::path(EXAMPLES_DIR) / ".." / "tests" / "platform" / "cad" / "dxf" / "data";
  for (const char* name : {"versions_R12.dxf", "versions_R2018_bin.dxf"}) {
    SCOPED_TRACE(name);
    fs::copy_file(data / name, dir / name, fs::copy_options::overwrite_existing);
    const HostRun run = Run(
        "REX\n@button next\n@button next\n@button finish\n"
        "@expect 220 0 Einträge wurden erfolgreich exportiert\n@button finish\n",
        name);
    EXPECT_EQ(run.status, 0) << run.err << run.out;
  }
}

// Failures of the run as the wizard shows them: the status line says that the export failed
// and why, in place of "Warte...", no file is written, and the page stays open for a second
// Finish that closes it.
TEST_F(ExportWizard, FailedRunsSayTheyFailedAndWriteNoFile) {
  struct Case {
    const char* name;
    void (*change)(ExportSettings&);
    const char* answer;    // the journal line after the first Finish
    const char* printed;   // on the command line
    const char* bomLine;   // the Distanzbuchse's row after the run; nullptr: not looked at
    const char* status;    // the status line after the run
  } cases[] = {
      // No template set (no configuration yet): the report.
      {"no template", [](ExportSettings& s) { s.PartListTemplate = ""; }, "",
       "\nOops - hit an error!\nCode = ", nullptr,
       "Export fehlgeschlagen: Es wurde keine Vorlagendatei angegeben."},
      // A template that is not there: the report.
      {"template", [](ExportSettings& s) { s.PartListTemplate = "fehlt.xltx"; }, "",
       "\nOops - hit an error!\nCode = ", nullptr, nullptr},
      // Beyond the template's two sheets: the message, and the drawing keeps its numbers.
      {"position", [](ExportSettings& s) { s.WorksheetPosition = 3; }, "@answer ok\n",
       "Befehl: BOM", "\n2 2 DESCR=Distanzbuchse",
       "Export fehlgeschlagen: Es wurde versucht ein Excel-Arbeitsblatt zu beschreiben, dass "
       "nicht vorhanden ist."},
      // A column of digits fails in the middle of the lines: the report; the drawing is
      // renumbered already.
      {"digits", [](ExportSettings& s) { s.ExcelDescrColumn = "12"; }, "",
       "\nOops - hit an error!\nCode = ", "\n3 2 DESCR=Distanzbuchse", nullptr},
  };
  for (const Case& c : cases) {
    ExportSettings settings = WelleSettings();
    c.change(settings);
    Configure(settings);
    const std::string status = c.status ? std::string("@expect 220 ") + c.status + "\n" : "";
    const HostRun run = Run(std::string("REX\n@button next\n@button next\n@button finish\n") +
                            c.answer + status + "@button finish\nBOM\n");
    EXPECT_EQ(run.status, 0) << c.name << run.err << run.out;
    EXPECT_NE(run.out.find(c.printed), std::string::npos) << c.name << run.out;
    if (c.bomLine) {
      EXPECT_NE(run.out.find(c.bomLine), std::string::npos) << c.name << run.out;
    }
    EXPECT_FALSE(fs::exists(dir / "Welle.xlsx")) << c.name;
  }
}

TEST_F(ExportWizard, LibreOfficeReadsTheExportedWorkbook) {
  Configure(WelleSettings());
  ASSERT_EQ(Run("REX\n@check 205 on\n@button next\n@button next\n@button finish\n").status, 0);
  const std::string csv =
      CommandOutput("cd " + Quote(dir.string()) + " && libreoffice -env:UserInstallation=file://" +
             (dir / "profile").string() + " --headless --convert-to csv Welle.xlsx") ;
  const std::string table = host_run::ReadFile(dir / "Welle.csv");
  EXPECT_NE(table.find("1,1,W-1040-01,Antriebswelle"), std::string::npos) << csv << table;
  EXPECT_NE(table.find("W-1040-00"), std::string::npos) << table;
}

// The shipped example configuration is what the module's writer makes of the example's values
// now (rebuild it with the target example_config after a change).
TEST_F(ExportWizard, ExampleConfigurationIsWhatTheWriterMakes) {
  const fs::path written = dir / "neu.cfg";
  ASSERT_EQ(std::system((Quote(EXAMPLE_CONFIG_TOOL) + " " + Quote(written.string())).c_str()), 0);
  EXPECT_EQ(host_run::ReadFile(written), host_run::ReadFile(fs::path(EXAMPLES_DIR) / "zelvant.cfg"));
}

}  // namespace
