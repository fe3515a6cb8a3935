// Runs the cadhost program with journals: OPEN, SAVE, SAVEAS and BOM on real files, and
// damaged drawings that must leave the host with the drawing it had, or, at start, with an
// empty drawing that is never saved in their place.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawing_fixtures.h"
#include "dxf_samples.h"
#include "shell_run.h"

namespace {

namespace fs = std::filesystem;
using drawing_fixtures::FileText;
using drawing_fixtures::WelleText;

class HostDrawingCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dxf_host_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Put("Welle.dxf", WelleText());
    fs::create_directory(dir_ / "ablage");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Runs the host in the test folder; returns what it printed and sets `status` to its exit
  // code.
  std::string Host(const std::string& options, const std::string& journal, int& status) {
    Put("test.journal", journal);
    const testsupport::ShellRun run = testsupport::RunShell(
        "cd " + testsupport::ShellQuoted(dir_.string()) + " && " CADHOST_PATH
        " --headless --config-dir config --script test.journal " + options + " 2>&1");
    status = run.status;
    return run.out;
  }
  fs::path dir_;
};

TEST_F(HostDrawingCommands, OpensAtStartListsTheBomAndSavesWithBackup) {
  Put("Welle.bak", "alt");
  int status = 0;
  const std::string out = Host("Welle.dxf",
                               "BOM\n"
                               "@expect-line 16 BOM-Zeilen.\n"
                               "SAVE\n"
                               "@expect-line Zeichnung Welle.dxf gespeichert.\n"
                               "SAVEAS Kopie.dxf\n"
                               "@expect-line Zeichnung Kopie.dxf gespeichert.\n"
                               "QUIT\n",
                               status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\n1 1 DESCR=Antriebswelle DESCR2=Ø40 h6 x 320 DIM=40x320"), std::string::npos);
  // An unchanged drawing is saved byte for byte; the file before becomes Welle.bak.
  EXPECT_TRUE(FileText((dir_ / "Welle.dxf").string()) == WelleText());
  EXPECT_TRUE(FileText((dir_ / "Welle.bak").string()) == WelleText());
  EXPECT_TRUE(FileText((dir_ / "Kopie.dxf").string()) == WelleText());
  EXPECT_FALSE(fs::exists(dir_ / "Kopie.bak"));
}

// A drawing saved as NAME.bak and then saved again keeps itself and gets NAME.bak.bak.
TEST_F(HostDrawingCommands, SaveAfterSaveAsBakKeepsTheDrawing) {
  int status = 0;
  const std::string out = Host("Welle.dxf",
                               "SAVEAS ablage/Welle.bak\n"
                               "@expect-line Zeichnung ablage/Welle.bak gespeichert.\n"
                               "SAVE\n"
                               "@expect-line Zeichnung ablage/Welle.bak gespeichert.\n"
                               "QUIT\n",
                               status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(FileText((dir_ / "ablage" / "Welle.bak").string()) == WelleText());
  EXPECT_TRUE(FileText((dir_ / "ablage" / "Welle.bak.bak").string()) == WelleText());
}

// A save that fails is told on the command line with its cause; what was there stays.
TEST_F(HostDrawingCommands, AFailedSaveIsToldWithItsCause) {
  int status = 0;
  const std::string out = Host("Welle.dxf",
                               "SAVEAS fehlt/Welle.dxf\n"
                               "SAVEAS ablage\n"
                               "QUIT\n",
                               status);
  EXPECT_NE(out.find("Zeichnung fehlt/Welle.dxf kann nicht gespeichert werden: Datei im Ordner "
                     "von fehlt/Welle.dxf kann nicht angelegt werden"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Zeichnung ablage kann nicht gespeichert werden: ablage kann nicht ersetzt "
                     "werden"),
            std::string::npos)
      << out;
  EXPECT_TRUE(fs::is_directory(dir_ / "ablage"));
  EXPECT_TRUE(fs::is_empty(dir_ / "ablage"));
}

TEST_F(HostDrawingCommands, ADamagedDrawingIsReportedAndTheHostKeepsItsDrawing) {
  using dxf_samples::Header;
  using dxf_samples::Lines;
  const std::string welle = WelleText();
  const std::string tables = Lines(
      {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"},
       {0, "BLOCK_RECORD"}, {5, "1F"}, {330, "1"}, {2, "*Model_Space"}, {0, "BLOCK_RECORD"},
       {5, "A1"}, {330, "1"}, {2, "A"}, {0, "ENDTAB"}, {0, "ENDSEC"}});
  struct Case {
    std::string file;
    std::string text;
    std::string message;
  };
  std::string oversized = welle;
  oversized.insert(welle.find("Antriebswelle"), std::string(70000, 'X'));
  std::string brokenCode = welle;
  brokenCode.replace(welle.find("\n 10\n") + 1, 3, "1O ");
  const std::vector<Case> cases = {
      {"text.dxf", "Dies ist keine Zeichnung.\n", "Zeile 1: keine DXF-Datei"},
      {"kurz.dxf", welle.substr(0, welle.size() / 2), ": Datei endet"},
      {"code.dxf", brokenCode, "Zeile 19: ungültiger Gruppencode \"1O \""},
      {"lang.dxf", oversized, ": Wert zu lang (mehr als 65535 Bytes)"},
      {"fehlt.dxf", "", "Zeile 0: Datei kann nicht geöffnet werden"},
  };
  std::string journal;
  for (const Case& c : cases) {
    if (!c.text.empty()) Put(c.file, c.text);
    journal += "OPEN " + c.file + "\n@expect-line Zeichnung " + c.file +
               " kann nicht gelesen werden: " + "\n";
    journal += "BOM\n@expect-line 16 BOM-Zeilen.\n";
  }
  int status = 0;
  const std::string out = Host("Welle.dxf", journal + "QUIT\n", status);
  EXPECT_EQ(status, 0) << out;
  for (const Case& c : cases) {
    EXPECT_NE(out.find("\nZeichnung " + c.file + " kann nicht gelesen werden: "), std::string::npos)
        << c.file;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.file << ": " << c.message << "\n" << out;
  }
}

// A damaged drawing opens repaired, with the repairs listed; RECOVER (WIEDERHERST, _RECOVER)
// also opens a cut-off file, and says when it found nothing; a repaired drawing is saved as
// ASCII DXF, which is said before it is written, and keeps its backup.
TEST_F(HostDrawingCommands, DamagedDrawingsOpenRepairedAndRecoverOpensCutOffOnes) {
  using dxf_samples::Header;
  using dxf_samples::Lines;
  const std::string tables = Lines(
      {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"},
       {0, "BLOCK_RECORD"}, {5, "1F"}, {330, "1"}, {2, "*Model_Space"}, {0, "ENDTAB"}, {0, "ENDSEC"}});
  Put("eintrag.dxf", Header() + tables +
                         Lines({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {3, "X"},
                                {350, "DEAD"}, {0, "ENDSEC"}, {0, "EOF"}}));
  Put("eintrag.bak", "alt");
  const std::string welle = WelleText();
  Put("kurz.dxf", welle.substr(0, welle.find("\nENTITIES\n") + 2000));
  int status = 0;
  const std::string out = Host("Welle.dxf",
                               "OPEN eintrag.dxf\n"
                               "@expect-line Verzeichniseintrag ohne Objekt entfernt (Zeile 51)\n"
                               "SAVE\n"
                               "@expect-line Zeichnung eintrag.dxf gespeichert.\n"
                               "OPEN kurz.dxf\n"
                               "@expect-line kann nicht gelesen werden\n"
                               "RECOVER kurz.dxf\n"
                               "@expect-line Zeichnung kurz.dxf geöffnet.\n"
                               "WIEDERHERST kurz.dxf\n"
                               "@expect-line Zeichnung kurz.dxf geöffnet.\n"
                               "_RECOVER Welle.dxf\n"
                               "@expect-line Zeichnung Welle.dxf geprüft: keine Fehler gefunden.\n"
                               "QUIT\n",
                               status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Zeichnung eintrag.dxf ist beschädigt; "), std::string::npos) << out;
  EXPECT_NE(out.find("Zeichnung wird als DXF R2018 gespeichert.\nZeichnung eintrag.dxf gespeichert."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Datei endet vor 0/EOF: Ende ergänzt"), std::string::npos) << out;
  EXPECT_EQ(FileText((dir_ / "eintrag.bak").string()).substr(0, 10), Header().substr(0, 10));
  EXPECT_EQ(FileText((dir_ / "eintrag.dxf").string()).find("DEAD"), std::string::npos);
}

// Drawings of other versions and encodings: no BOM in them, saved unchanged byte for byte.
TEST_F(HostDrawingCommands, OtherVersionsOpenWithoutBomAndSaveUnchangedAsRead) {
  const std::string data = drawing_fixtures::SourcePath("tests/platform/cad/dxf/data/");
  std::string journal;
  for (const char* name : {"versions_R12.dxf", "versions_R12_bin.dxf", "versions_R2018_bin.dxf"}) {
    Put(name, FileText(data + name));
    journal += std::string("OPEN ") + name + "\n@expect-line Zeichnung " + name +
               " geöffnet.\nBOM\n@expect-line Die Zeichnung hat keine BOM.\nSAVEAS ablage/" + name +
               "\n@expect-line Zeichnung ablage/" + name + " gespeichert.\n";
  }
  int status = 0;
  const std::string out = Host("Welle.dxf", journal + "QUIT\n", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("wird als DXF"), std::string::npos) << out;
  for (const char* name : {"versions_R12.dxf", "versions_R12_bin.dxf", "versions_R2018_bin.dxf"}) {
    EXPECT_TRUE(FileText((dir_ / "ablage" / name).string()) == FileText(data + name)) << name;
  }
}

// A changed R12 drawing is saved as ASCII R2000, said before it is written; the R12 file
// stays as the backup, and what is written reads in ezdxf with a clean audit.
TEST_F(HostDrawingCommands, AChangedR12DrawingIsSavedAsR2000WithItsBackup) {
  const std::string original = FileText(drawing_fixtures::SourcePath("tests/platform/cad/dxf/data/versions_R12.dxf"));
  Put("alt.dxf", original);
  int status = 0;
  const std::string out = Host("alt.dxf",
                               "-LAYER\nFarbe\n5\nKONTUR\n\n"
                               "SAVE\n"
                               "@expect-line Zeichnung alt.dxf gespeichert.\n"
                               "QUIT\n",
                               status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Zeichnung wird als DXF R2000 gespeichert.\nZeichnung alt.dxf gespeichert."),
            std::string::npos)
      << out;
  EXPECT_TRUE(FileText((dir_ / "alt.bak").string()) == original);
  const std::string saved = FileText((dir_ / "alt.dxf").string());
  EXPECT_NE(saved.find("$ACADVER\n  1\nAC1015\n"), std::string::npos);
  const std::string check = "/usr/bin/python3 " +
                            drawing_fixtures::SourcePath("tests/platform/cad/dxf/ezdxf_check.py") + " '" +
                            (dir_ / "alt.dxf").string() + "' '" + (dir_ / "alt.dxf").string() + "' 2>&1";
  FILE* pipe = popen(check.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string printed;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) printed.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << printed;
}

// A start drawing that cannot be read: the run fails, and neither SAVEAS nor SAVE writes the
// empty drawing that stands in for it; a drawing opened afterwards saves as usual.
TEST_F(HostDrawingCommands, UnreadableStartDrawingFailsTheRunAndIsNeverSavedAsEmpty) {
  Put("kaputt.dxf", "Dies ist keine Zeichnung.\n");
  int status = 0;
  const std::string out = Host("kaputt.dxf",
                               "SAVEAS Kopie.dxf\n"
                               "@expect-line Zeichnung Kopie.dxf wird nicht gespeichert: die "
                               "Zeichnung kaputt.dxf konnte nicht gelesen werden\n"
                               "SAVE\n"
                               "@expect-line wird nicht gespeichert\n"
                               "OPEN Welle.dxf\n"
                               "SAVEAS Welle2.dxf\n"
                               "@expect-line Zeichnung Welle2.dxf gespeichert.\n"
                               "QUIT\n",
                               status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("cadhost: Zeichnung kaputt.dxf kann nicht gelesen werden"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("journal:"), std::string::npos) << out;  // every line applied
  EXPECT_FALSE(fs::exists(dir_ / "Kopie.dxf"));
  EXPECT_FALSE(fs::exists(dir_ / "Zeichnung1.dxf"));
  EXPECT_EQ(FileText((dir_ / "kaputt.dxf").string()), "Dies ist keine Zeichnung.\n");
  EXPECT_TRUE(FileText((dir_ / "Welle2.dxf").string()) == WelleText());
}

}  // namespace
