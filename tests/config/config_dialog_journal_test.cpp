// The configuration dialog in the built host, driven by journals as a user would: what OK,
// "&Beenden" and Cancel store, rejected entries, the remembered tab, the configuration file
// commands, the title block pick and the column edits.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cad/dxf/drawing.h"
#include "cad/dxf/text_format.h"
#include "drawing_builder.h"
#include "host_run.h"
#include "ui/dialog_data_store.h"

namespace fs = std::filesystem;

namespace {

using host_run::HostRun;
using host_run::ReadFile;

const std::string kWelle = std::string(ZELVANT_SOURCE_DIR) + "/examples/Welle.dxf";

// Every value the dialog stores, as a journal types it and as the store then holds it. The
// mass column is left out: the example drawing's BOM standard marks it as not available,
// so its edit is disabled.
struct Entry {
  int tab;
  int id;
  std::string typed;
  std::string key;
  std::string stored;
};
const std::vector<Entry> kEntries = {
    {0, 219, "/vorlagen/Stückliste.xltx", "PartListTemplate", "/vorlagen/Stückliste.xltx"},
    {0, 1022, "5", "PartListFirstRow", "5"},
    {0, 1023, "10", "PartListFirstPos", "10"},
    {0, 1024, "2", "PartListStepWidth", "2"},
    {0, 1025, "3", "PartListFreeNum", "3"},
    {0, 1026, "-1", "PartListFreeRows", "4294967295"},
    {0, 1027, "3", "PartListIndexFt", "3"},
    {0, 1028, "1", "PartListIndexKt", "1"},
    {0, 1029, "2", "PartListIndexNt", "2"},
    {1, 219, "b12", "TitleZnrField", "B12"},
    {1, 220, "B13", "TitleDescr1Field", "B13"},
    {1, 221, "B14", "TitleDescr2Field", "B14"},
    {1, 222, "F12", "TitleAuthorField", "F12"},
    {1, 223, "F13", "TitleDateField", "F13"},
    {1, 225, "Stückliste", "WorksheetName", "Stückliste"},
    {1, 275, "2", "WorksheetPosition", "2"},
    {2, 218, "a", "ExcelItemColumn", "A"},
    {2, 219, "B", "ExcelQtyColumn", "B"},
    {2, 220, "C", "ExcelUserIdColumn", "C"},
    {2, 221, "D", "ExcelDescrColumn", "D"},
    {2, 222, "E", "ExcelDescr2Column", "E"},
    {2, 223, "F", "ExcelStandardColumn", "F"},
    {2, 224, "G", "ExcelStandard2Column", "G"},
    {2, 239, "H", "ExcelMaterialColumn", "H"},
    {2, 240, "I", "ExcelMaterial2Column", "I"},
    {2, 226, "K", "ExcelDimColumn", "K"},
    {2, 243, "L", "ExcelPriceColumn", "L"},
    {2, 230, "M", "ExcelUser1Column", "M"},
    {2, 231, "N", "ExcelUser2Column", "N"},
    {2, 232, "O", "ExcelUser3Column", "O"},
    {2, 233, "P", "ExcelUser4Column", "P"},
    {2, 234, "Q", "ExcelUser5Column", "Q"},
    {2, 235, "R", "ExcelUser6Column", "R"},
    {2, 236, "S", "ExcelUser7Column", "S"},
    {2, 237, "T", "ExcelUser8Column", "T"},
    {2, 238, "AB", "ExcelNameColumn", "AB"},
};

// Journal lines that type every entry, tab by tab.
std::string TypeEveryEntry() {
  std::string journal;
  int tab = -1;
  for (const Entry& e : kEntries) {
    if (e.tab != tab) journal += "@tab " + std::to_string(tab = e.tab) + "\n";
    journal += "@set " + std::to_string(e.id) + " " + e.typed + "\n";
  }
  return journal;
}

// Journal lines that check every entry as the dialog shows it.
std::string ExpectEveryEntry() {
  std::string journal;
  int tab = -1;
  for (const Entry& e : kEntries) {
    if (e.tab != tab) journal += "@tab " + std::to_string(tab = e.tab) + "\n";
    std::string shown = e.stored == "4294967295" ? "-1" : e.stored;
    journal += "@expect " + std::to_string(e.id) + " " + shown + "\n";
  }
  return journal;
}

class ConfigDialogJournal : public host_run::HostJournal {
 protected:
  void TearDown() override {
    ui::DialogDataStore::Instance().Close();
    HostJournal::TearDown();
  }
  ui::DialogDataStore& Store() {
    auto& store = ui::DialogDataStore::Instance();
    store.SetDirectory((dir / "config").string());
    return store;
  }
  // The stored value as text (numbers in decimal), or "<fehlt>".
  std::string Stored(const std::string& key) {
    std::string text;
    if (Store().GetText("wk_zelvant", key, text)) return text;
    uint32_t number = 0;
    if (Store().GetNumber("wk_zelvant", key, number)) return std::to_string(number);
    return "<fehlt>";
  }
  void Seed(const std::string& key, const std::string& text) {
    ASSERT_TRUE(Store().SetText("wk_zelvant", key, text));
    Store().Close();
  }
  void Seed(const std::string& key, uint32_t number) {
    ASSERT_TRUE(Store().SetNumber("wk_zelvant", key, number));
    Store().Close();
  }
  // Runs /usr/bin/python3 pack_config.py over `json` into `file`.
  void Pack(const std::string& json, const fs::path& file, int unicodeFlag = 0) {
    std::ofstream(dir / "values.json") << json;
    const std::string command = "/usr/bin/python3 " + std::string(PACK_CONFIG_SCRIPT) + " " +
                                host_run::Quote((dir / "values.json").string()) + " " +
                                host_run::Quote(file.string()) + " " +
                                std::to_string(unicodeFlag);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // Runs the host; the journal must apply whole.
  HostRun HostOk(const std::string& journal, const std::string& options = "") {
    HostRun run = Host(journal, options);
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    Store().Close();
    return run;
  }
};

TEST_F(ConfigDialogJournal, OkAndBeendenStoreEveryValueCancelStoresNothing) {
  for (const char* confirm : {"@button ok", "@menu 1"}) {
    fs::remove_all(dir / "config");
    HostOk("REXKONFIG\n" + TypeEveryEntry() + confirm + "\n", kWelle);
    for (const Entry& e : kEntries) EXPECT_EQ(Stored(e.key), e.stored) << confirm << " " << e.key;
    EXPECT_EQ(Stored("CurrentConfigTab"), "2") << confirm;
  }
  fs::remove_all(dir / "config");
  for (const char* cancel : {"@button cancel", "@esc"}) {
    HostOk("REXKONFIG\n" + TypeEveryEntry() + cancel + "\n", kWelle);
    for (const Entry& e : kEntries) EXPECT_EQ(Stored(e.key), "<fehlt>") << cancel << " " << e.key;
    EXPECT_EQ(Stored("CurrentConfigTab"), "<fehlt>");
  }
}

TEST_F(ConfigDialogJournal, StoredValuesAreShownWhenTheDialogOpensAgain) {
  HostOk("REXKONFIG\n" + TypeEveryEntry() + "@button ok\nREXKONFIG\n" + ExpectEveryEntry() +
             "@button cancel\n",
         kWelle);
  // And in a new session, from the store.
  HostOk("REXKONFIG\n" + ExpectEveryEntry() + "@button cancel\n", kWelle);
}

TEST_F(ConfigDialogJournal, RejectedEntryKeepsTheDialogOpenAndStoresNothing) {
  struct Case {
    std::string seedKey, seedText;  // a value only an altered store or file can bring
    int tab, id;
    std::string typed;
  } cases[] = {
      {"", "", 0, 1022, "zwei"},
      {"", "", 0, 1029, "1x"},
      {"TitleZnrField", "A1234", 1, 219, ""},
      {"", "", 1, 275, "0"},
      {"", "", 1, 275, "255"},
      {"", "", 1, 275, "viele"},
      {"ExcelMassColumn", "ABC", 2, 225, ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir / "config");
    if (!c.seedKey.empty()) Seed(c.seedKey, c.seedText);
    // A valid change on another tab, then the bad entry; OK shows the message, the dialog
    // stays open on the tab of the rejected entry; cancelling it stores nothing.
    const int other = c.tab == 2 ? 0 : 2;
    const int otherId = other == 0 ? 1023 : 218;
    std::string journal = "REXKONFIG\n@tab " + std::to_string(other) + "\n@set " +
                          std::to_string(otherId) + " 7\n";
    if (!c.typed.empty()) {
      journal += "@tab " + std::to_string(c.tab) + "\n@set " + std::to_string(c.id) + " " + c.typed + "\n";
    }
    journal += "@tab " + std::to_string(other) + "\n@button ok\n@answer ok\n@expect 211 " +
               std::to_string(c.tab) + "\n@button ok\n@answer ok\n@button cancel\n";
    HostOk(journal, kWelle);
    EXPECT_EQ(Stored(other == 0 ? "PartListFirstPos" : "ExcelItemColumn"), "<fehlt>") << c.id;
    EXPECT_EQ(Stored("CurrentConfigTab"), "<fehlt>") << c.id;
    if (!c.seedKey.empty()) {
      EXPECT_EQ(Stored(c.seedKey), c.seedText);
    }
  }
}

TEST_F(ConfigDialogJournal, RemembersTheTab) {
  // Without a stored index: the tab last shown since the module was loaded, even after
  // Cancel; the first tab in a new session.
  HostOk("REXKONFIG\n@expect 211 0\n@tab 2\n@button cancel\nREXKONFIG\n@expect 211 2\n"
         "@button cancel\n");
  HostOk("REXKONFIG\n@expect 211 0\n@button cancel\n");
  // A stored index wins over a later cancelled choice.
  HostOk("REXKONFIG\n@tab 1\n@button ok\nREXKONFIG\n@expect 211 1\n@tab 2\n@button cancel\n"
         "REXKONFIG\n@expect 211 1\n@button cancel\n");
  EXPECT_EQ(Stored("CurrentConfigTab"), "1");
  HostOk("REXKONFIG\n@expect 211 1\n@button cancel\n");
  // An index that names no tab opens the first tab.
  Seed("CurrentConfigTab", 7u);
  HostOk("REXKONFIG\n@expect 211 0\n@button cancel\n");
}

TEST_F(ConfigDialogJournal, OptionPromptRunsTheCommandItNames) {
  // "Konfiguration" opens the tabbed dialog; "Export" does not.
  HostOk("ZELVANT\nKonfiguration\n@tab 2\n@expect 211 2\n@button cancel\n");
  const HostRun run = Host("ZELVANT\nExport\n@tab 2\n");
  EXPECT_NE(run.status, 0) << run.out;
  EXPECT_NE(run.err.find("journal:3:"), std::string::npos) << run.err;
}

TEST_F(ConfigDialogJournal, BrowsingForATemplateShowsItsPathAndTheTabsFields) {
  std::ofstream(dir / "Stückliste.xltx") << "Vorlage";
  const std::string path = (dir / "Stückliste.xltx").string();
  // The chosen path fills the template edit; an entry typed before is shown as last taken.
  HostOk("REXKONFIG\n@set 1022 77\n@click 220\n@file cancel\n@expect 1022 77\n"
         "@click 220\n@file " + path + "\n@expect 219 " + path + "\n@expect 1022 1\n"
         "@button ok\n");
  EXPECT_EQ(Stored("PartListTemplate"), path);
  EXPECT_EQ(Stored("PartListFirstRow"), "1");
}

TEST_F(ConfigDialogJournal, ColumnEditsTakeTwoCapitals) {
  HostOk("REXKONFIG\n@tab 2\n@set 218 abc\n@expect 218 AB\n@set 238 x\n@expect 238 X\n"
         "@tab 1\n@set 219 a12345\n@expect 219 A123\n@button cancel\n");
}

TEST_F(ConfigDialogJournal, ExportedFileIsWhatAnIndependentPackerWrites) {
  // The title block is chosen from the example drawing's blocks (the empty stored name is
  // the list's first entry).
  // Imported again into the same dialog after changes, the file gives back every entry.
  const std::string file = (dir / "a.cfg").string();
  HostOk("REXKONFIG\n" + TypeEveryEntry() + "@tab 1\n@select 249 SCHRIFTFELD\n@menu 32770\n@file " +
             file + "\n@tab 0\n@set 1022 99\n@tab 2\n@set 218 ZZ\n@menu 32769\n@file " + file +
             "\n" + ExpectEveryEntry() + "@tab 1\n@expect 249 SCHRIFTFELD\n@button cancel\n",
         kWelle);
  ASSERT_TRUE(fs::exists(dir / "a.cfg"));
  std::string json = "[{";
  for (const Entry& e : kEntries) {
    const bool number = e.key.rfind("PartList", 0) == 0 && e.key != "PartListTemplate";
    const std::string value = e.stored == "4294967295" ? "-1" : e.stored;
    json += "\"" + e.key + "\": " + (number || e.key == "WorksheetPosition" ? value : "\"" + value + "\"") + ", ";
  }
  json += "\"TitleBlockname\": \"SCHRIFTFELD\"}]";
  Pack(json, dir / "expected.cfg");
  const std::string written = ReadFile(dir / "a.cfg");
  EXPECT_EQ(written.size(), 900u);
  EXPECT_TRUE(written == ReadFile(dir / "expected.cfg"));

  // Imported into a fresh store through the dialog, the file gives the same stored values.
  fs::remove_all(dir / "config");
  HostOk("REXKONFIG\n@menu 32769\n@file " + (dir / "a.cfg").string() + "\n@button ok\n", kWelle);
  for (const Entry& e : kEntries) EXPECT_EQ(Stored(e.key), e.stored) << e.key;
  EXPECT_EQ(Stored("TitleBlockname"), "SCHRIFTFELD");
}

// An export the disk cannot take whole (here: the host's file size limit, as a full disk
// would) says so and leaves the file that was there as it was.
TEST_F(ConfigDialogJournal, AFailedExportSaysSoAndKeepsTheOldFile) {
  Pack("[{\"PartListFirstRow\": 40}]", dir / "alt.cfg");
  const std::string old = ReadFile(dir / "alt.cfg");
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 800;  // less than the 900 bytes of the file
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the host inherits both
  ::setrlimit(RLIMIT_FSIZE, &small);
  const HostRun run = Host("REXKONFIG\n@menu 32770\n@file " + (dir / "alt.cfg").string() +
                           "\n@answer yes\n@answer ok\n@button cancel\n");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_TRUE(ReadFile(dir / "alt.cfg") == old);
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".alt.cfg"), std::string::npos);
  }
}

TEST_F(ConfigDialogJournal, ImportThenCancelChangesNothing) {
  Seed("PartListFirstRow", 12u);
  Seed("ExcelItemColumn", "Z");
  Pack("[{\"PartListFirstRow\": 40, \"ExcelItemColumn\": \"Q\", \"WorksheetPosition\": 3}]",
       dir / "b.cfg");
  HostOk("REXKONFIG\n@menu 32769\n@file " + (dir / "b.cfg").string() +
             "\n@expect 1022 40\n@tab 2\n@expect 218 Q\n@button cancel\n"
             // The record too kept its values: the next opening shows them.
             "REXKONFIG\n@tab 0\n@expect 1022 12\n@tab 2\n@expect 218 Z\n@button cancel\n",
         kWelle);
  EXPECT_EQ(Stored("PartListFirstRow"), "12");
  EXPECT_EQ(Stored("ExcelItemColumn"), "Z");
  EXPECT_EQ(Stored("WorksheetPosition"), "<fehlt>");
}

// In the window host the file dialog is shown with the focus in its name field, as a
// person sees it; `@file` must choose the file there too, not only in the headless host.
TEST_F(ConfigDialogJournal, ImportInTheWindowHostTakesTheFile) {
  std::ofstream(dir / "test.journal") << "REXKONFIG\n@menu 32769\n@file "
                                      << std::string(ZELVANT_SOURCE_DIR) + "/examples/zelvant.cfg"
                                      << "\n@tab 1\n@expect 219 D2\n@button cancel\nQUIT\n";
  const HostRun run = RunHere("QT_QPA_PLATFORM=offscreen " + std::string(CADHOST_PATH) +
                                  " --config-dir config --load " + ZELVANT_MODULE_PATH +
                                  " --script test.journal " + host_run::Quote(kWelle),
                              "stderr.txt");
  EXPECT_EQ(run.status, 0) << run.err << run.out;
}

TEST_F(ConfigDialogJournal, FileOfTwoRecordsGivesTheSecond) {
  Pack("[{\"PartListFirstRow\": 1, \"WorksheetName\": \"erste\", \"WorksheetPosition\": 1},"
       " {\"PartListFirstRow\": -1, \"WorksheetName\": \"zweite\", \"WorksheetPosition\": 2}]",
       dir / "two.cfg");
  HostOk("REXKONFIG\n@menu 32769\n@file " + (dir / "two.cfg").string() +
         "\n@tab 0\n@expect 1022 -1\n@tab 1\n@expect 225 zweite\n@expect 275 2\n@button ok\n");
  EXPECT_EQ(Stored("PartListFirstRow"), "4294967295");
  EXPECT_EQ(Stored("WorksheetName"), "zweite");
}

TEST_F(ConfigDialogJournal, UnreadableFilesChangeNothing) {
  Pack("[{\"PartListFirstRow\": 40}]", dir / "wide.cfg", 1);
  std::ofstream(dir / "short.cfg") << "kurz";
  HostOk("REXKONFIG\n@menu 32769\n@file " + (dir / "wide.cfg").string() +
         "\n@answer ok\n@expect 1022 1\n@menu 32769\n@file " + (dir / "short.cfg").string() +
         "\n@expect 1022 1\n@menu 32769\n@file cancel\n@expect 1022 1\n@button ok\n");
  EXPECT_EQ(Stored("PartListFirstRow"), "1");
}

// A drawing built by the test drawing builder, saved as DXF for the host.
class PickDrawing : public ConfigDialogJournal {
 protected:
  void SetUp() override {
    ConfigDialogJournal::SetUp();
    dxf::ReadResult read = dxf::ReadDrawing(dxf::NewDrawingText(), (dir / "klein.dxf").string());
    ASSERT_TRUE(read.drawing) << read.reason;
    DrawingBuilder builder(read.drawing->database());
    const AcDbObjectId title = builder.AddBlock("Schriftfeld", {"ZNR", "BEN1", "NAME"});
    titleInsert = Handle(builder.Insert(title, {{"ZNR", "1"}, {"BEN1", "Welle"}, {"NAME", "Kim"}}));
    const AcDbObjectId other = builder.AddBlock("Lager", {"LNR", "BEN1"});
    otherInsert = Handle(builder.Insert(other, {{"LNR", "7"}, {"BEN1", "Lager"}}));
    const AcDbObjectId frame = builder.AddBlock("Rahmen", {});
    frameInsert = Handle(builder.Insert(frame, {}));
    text = Handle(builder.AddText("Hinweis"));
    // A block with three of the example configuration's tags.
    const AcDbObjectId head = builder.AddBlock("Kopf", {"ZEICHNUNGSNR", "BENENNUNG1", "DATUM"});
    headInsert = Handle(builder.Insert(
        head, {{"ZEICHNUNGSNR", "4711"}, {"BENENNUNG1", "Welle"}, {"DATUM", "1.1.2003"}}));
    std::string error;
    ASSERT_TRUE(dxf::SaveDrawing(*read.drawing, (dir / "klein.dxf").string(), false, error)) << error;
  }
  static std::string Handle(AcDbObjectId id) { return dxf::FormatHandle(id.handle()); }
  std::string titleInsert, otherInsert, frameInsert, text, headInsert;
};

TEST_F(PickDrawing, PickedTitleBlockFillsTheListsUnusableChoicesLeaveThemAlone) {
  Seed("TitleBlockname", "Lager");
  Seed("TitleZnrAttribute", "LNR");
  Seed("TitleDescr1Attribute", "BEN1");
  Seed("TitleAuthorAttribute", "NAME");
  Seed("TitleDateAttribute", "DATUM");
  const HostRun run = HostOk(
      "REXKONFIG\n@tab 1\n@expect 249 LAGER\n@expect 250 LNR\n"
      // Not a block: the filter finds nothing and the prompt asks again; Enter ends it, and
      // nothing happens.
      "@click 227\n@pick " + text + "\n\n@expect 249 LAGER\n"
      // A block without attributes: one pick ends the prompt.
      "@click 227\n@pick " + frameInsert + "\n@expect-line ungültige Auswahl\n@expect 249 LAGER\n"
      // Cancelled.
      "@click 227\n@esc\n@expect 249 LAGER\n"
      // The title block: its name, its tags; LNR is not among them.
      "@click 227\n@pick " + titleInsert + "\n@expect 249 SCHRIFTFELD\n@expect 250 \n"
      "@expect 251 BEN1\n@expect 253 NAME\n@select 250 ZNR\n@button ok\n",
      "klein.dxf");
  EXPECT_NE(run.out.find("Schriftfeld wählen"), std::string::npos) << run.out;
  size_t invalid = 0;
  for (size_t at = run.out.find("ungültige Auswahl"); at != std::string::npos;
       at = run.out.find("ungültige Auswahl", at + 1)) {
    ++invalid;
  }
  EXPECT_EQ(invalid, 1u) << run.out;
  EXPECT_EQ(Stored("TitleBlockname"), "SCHRIFTFELD");
  EXPECT_EQ(Stored("TitleZnrAttribute"), "ZNR");
  EXPECT_EQ(Stored("TitleDescr1Attribute"), "BEN1");
  EXPECT_EQ(Stored("TitleDateAttribute"), "");
}

// Every way the tab's values meet a pick, an import, tab changes and a rejected entry keeps
// what the user brought last: imported, typed or chosen values survive a pick, and an
// import after a pick gives the file's values.
TEST_F(PickDrawing, PickImportAndTabChangesKeepTheValuesTheUserBrought) {
  const std::string example = std::string(ZELVANT_SOURCE_DIR) + "/examples/zelvant.cfg";
  const std::string import = "@menu 32769\n@file " + example + "\n";
  const std::string pickHead = "@tab 1\n@click 227\n@pick " + headInsert + "\n";
  struct Case {
    const char* name;
    std::string steps;  // between opening on the first tab and OK
    std::map<std::string, std::string> stored;
  } cases[] = {
      {"import, then pick", import + pickHead,
       {{"WorksheetName", "Stückliste"}, {"TitleBlockname", "KOPF"},
        {"TitleZnrAttribute", "ZEICHNUNGSNR"}, {"TitleDescr1Attribute", "BENENNUNG1"},
        {"TitleDescr2Attribute", ""}, {"TitleDateAttribute", "DATUM"}, {"TitleZnrField", "D2"}}},
      {"pick, then import", pickHead + import,
       {{"WorksheetName", "Stückliste"}, {"TitleBlockname", "SCHRIFTFELD"},
        {"TitleDescr2Attribute", "BENENNUNG2"}, {"TitleAuthorAttribute", "BEARBEITER"}}},
      {"import, then tab changes", import + "@tab 2\n@tab 1\n@tab 0\n@tab 1\n",
       {{"WorksheetName", "Stückliste"}, {"TitleBlockname", "SCHRIFTFELD"},
        {"PartListTemplate", "examples/Stueckliste.xltx"}, {"TitleDateField", "G3"}}},
      {"a typed name and a chosen tag, then pick",
       pickHead + "@set 225 Liste\n@select 250 DATUM\n@click 227\n@pick " + headInsert + "\n",
       {{"WorksheetName", "Liste"}, {"TitleZnrAttribute", "DATUM"}}},
      {"import, a rejected entry, then OK",
       import + "@tab 1\n@set 275 300\n@button ok\n@answer ok\n@set 275 2\n",
       {{"WorksheetName", "Stückliste"}, {"WorksheetPosition", "2"}, {"TitleZnrField", "D2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "config");
    Seed("WorksheetName", "gespeichert");
    HostOk("REXKONFIG\n@tab 0\n" + c.steps + "@button ok\n", "klein.dxf");
    for (const auto& [key, value] : c.stored) EXPECT_EQ(Stored(key), value) << key;
  }
}

// After a pick a list keeps its tag only where the picked block has that very tag: an empty
// value does not become the block's first tag, nor does a tag become a longer one it begins.
TEST_F(PickDrawing, APickSelectsOnlyTheTagsTheTabHeld) {
  Seed("TitleDescr1Attribute", "BENENNUNG");
  Seed("TitleDateAttribute", "DATUM");
  HostOk("REXKONFIG\n@tab 1\n@click 227\n@pick " + headInsert + "\n@expect 249 KOPF\n@expect 250 \n"
         "@expect 251 \n@expect 248 DATUM\n@button ok\n",
         "klein.dxf");
  EXPECT_EQ(Stored("TitleBlockname"), "KOPF");
  EXPECT_EQ(Stored("TitleZnrAttribute"), "");
  EXPECT_EQ(Stored("TitleDescr1Attribute"), "");
  EXPECT_EQ(Stored("TitleAuthorAttribute"), "");
  EXPECT_EQ(Stored("TitleDateAttribute"), "DATUM");
}

TEST_F(PickDrawing, StoredNameInSmallLettersIsShownAndStoredInCapitals) {
  Seed("TitleBlockname", "schriftfeld");
  HostOk("REXKONFIG\n@tab 1\n@expect 249 SCHRIFTFELD\n@button ok\n", "klein.dxf");
  EXPECT_EQ(Stored("TitleBlockname"), "SCHRIFTFELD");
}

}  // namespace
