// Runs the cadhost program with the zelvant module and a journal, and checks what its
// command line shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cad/hostui.h"
#include "host_run.h"
#include "os/registry.h"

namespace fs = std::filesystem;

namespace {

using host_run::CommandOutput;

using host_run::HostJournal;
using host_run::HostRun;
using host_run::ReadFile;

TEST_F(HostJournal, OptionPromptEscapeAndAnswers) {
  const HostRun run =
      Host("ZELVANT\n@esc\nZELVANT\nWeg\nKonfiguration\n@button cancel\nZELVANT\nexport\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Befehl: ZELVANT\nZelvant Optionen [Export/Konfiguration]: \nBefehl: "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Optionen [Export/Konfiguration]: Weg\nUngültige Option.\n"
                         "Zelvant Optionen [Export/Konfiguration]: Konfiguration\nBefehl: "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Zelvant Optionen [Export/Konfiguration]: export\nBefehl: "),
            std::string::npos)
      << run.out;
}

TEST_F(HostJournal, MenuFromTheRegistryIsLoadedWhenItsFileExists) {
  const fs::path acad = dir / "acad";
  fs::create_directories(acad / "acadm");
  for (const bool exists : {true, false}) {
    if (exists) std::ofstream(acad / "acadm" / "wendelkit.mns") << "***MENUGROUP=WENDELKIT\n";
    else fs::remove(acad / "acadm" / "wendelkit.mns");
    std::ofstream(dir / "machine.reg")
        << "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\Software\\Fenrook\\ACM-Wendelkit\\Applications\\zelvant]\r\n"
           "\"LoadMenu\"=dword:00000001\r\n"
           "\"AcadLocation\"=\"" << acad.string() << "/ \"\r\n";
    const HostRun run = Host("QUIT\n", "--registry machine.reg");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string menu = acad.string() + "/acadm\\wendelkit.mns";
    const std::string expected =
        exists ? "\nMenü " + menu + " geladen." : "\nMenüdatei " + menu + " nicht gefunden.";
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
  }
}

// After the unload the module's command is unknown, which fails the journal at that line.
TEST_F(HostJournal, UnloadRemovesTheCommands) {
  const HostRun run = Host("REX\n@esc\nARXUNLOAD zelvant\nREX\nQUIT\n");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "journal:4: Unbekannter Befehl \"REX\"\n");
  EXPECT_NE(run.out.find("Befehl: REX\nBefehl: ARXUNLOAD zelvant\nModul zelvant entladen."),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Unbekannter Befehl \"REX\"."), std::string::npos) << run.out;
}

TEST_F(HostJournal, ModuleThatCannotBeLoadedIsReportedAndTheHostGoesOn) {
  std::ofstream(dir / "kaputt.so") << "kein Modul";
  const HostRun run = Host("APPLOAD kaputt.so\nABOUT\n", "--load fehlt.so");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Modul fehlt.so kann nicht geladen werden: Datei nicht gefunden."),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Modul kaputt.so kann nicht geladen werden: kein ladbares Modul"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("Unbekannter Befehl"), std::string::npos) << run.out;  // About is there
}

TEST_F(HostJournal, LinesThatCannotApplyStopTheReplay) {
  struct Case {
    std::string journal;
    std::string error;
  } cases[] = {
      {"# Kommentar\n@expect-line gibt es nicht\nQUIT\n", "journal:2: "},
      {"\n@click 1001\n", "journal:2: kein Fenster offen"},
      {"ZELVANT\n@check 1001 on\n", "journal:2: @check 1001 on passt nicht zu einer Option"},
  };
  for (const Case& c : cases) {
    const HostRun run = Host(c.journal);
    EXPECT_EQ(run.status, 1) << c.journal;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }
  EXPECT_EQ(Host("", "--script fehlt.journal").status, 2);
}

// The demo as `make demo` runs it from the repository: the configuration imported, the
// workbook written with the example's cells, the renumbered drawing saved as a copy.
TEST_F(HostJournal, DemoJournalRuns) {
  fs::copy(EXAMPLES_DIR, dir / "examples", fs::copy_options::recursive);
  fs::create_directories(dir / "build" / "demo");
  const HostRun run = Host(ReadFile(fs::path(EXAMPLES_DIR) / "demo.journal"), "examples/Welle.dxf");
  EXPECT_EQ(run.status, 0) << run.out << run.err;

  const std::string cells = CommandOutput(std::string(SHEET_CELLS_PATH) + " " +
                                   (dir / "build/demo/Welle.xlsx").string() + " " +
                                   (dir / "examples/Stueckliste.xltx").string());
  for (const char* cell : {"Stückliste!D2 = W-1040-00\n", "Stückliste!G3 = 14.03.2025\n",
                           "Stückliste!A9 = 3\nStückliste!B9 = 2\nStückliste!C9 = W-1040-03\n"}) {
    EXPECT_NE(cells.find(cell), std::string::npos) << cell << "\nin:\n" << cells;
  }
  // The copy carries the new numbers: the spacer, W-1040-03, is position 3 now (it was 2).
  const HostRun copy = Host("BOM\nQUIT\n", "build/demo/Welle.dxf");
  EXPECT_NE(copy.out.find("\n3 2 DESCR=Distanzbuchse"), std::string::npos) << copy.out;
  // No number twice: the empty row took the number after the last (15 positions: 16).
  EXPECT_NE(copy.out.find("\n16 0 DESCR= "), std::string::npos) << copy.out;
  // Its balloons were renumbered with their rows: each reads its row's number, which is the
  // workbook's Pos. of the part, and ezdxf audits the drawing clean.
  EXPECT_EQ(CommandOutput("/usr/bin/python3 " + std::string(BALLOONS_CHECK) + " " +
                          (dir / "build/demo/Welle.dxf").string() + " " +
                          (dir / "build/demo/Welle.xlsx").string() + " 2>&1"),
            "balloons 15\n");
  EXPECT_NE(copy.out.find("\nOhne Positionsnummer in der Zeichnung: 16"), std::string::npos) << copy.out;
}

// POSNUMMER (and its global name _BALLOON) places a part reference linked to the row of the
// item number given; wrong points are asked again, an unknown number or Escape places
// nothing. Saved, any DXF reader sees an INSERT with its ATTRIB, linked to the row; the BOM
// command names the rows that still have no balloon.
TEST_F(HostJournal, PartReferenceIsPlacedLinkedToItsRow) {
  ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(MAKE_DRAWING_SCRIPT) + " " +
                         (dir / "teil.dxf").string() + " --rows 3").c_str()),
            0);
  const HostRun run = Host(
      "POSNUMMER\n2\n10;10\n10,10\n40,40\n"
      "_BALLOON\n9\n"
      "POSNUMMER\n3\n@esc\n"
      "_BALLOON\n3\n80,20\n90,40\n"
      "BOM\nSAVEAS gesetzt.dxf\nQUIT\n",
      "teil.dxf");
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("Punkt ungültig: erwartet wird x,y (mit Dezimalpunkt)."), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Positionsnummer 2 gesetzt."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Keine BOM-Zeile hat die Positionsnummer 9."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Positionsnummer 3 gesetzt."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nOhne Positionsnummer in der Zeichnung: 1\n"), std::string::npos) << run.out;
  EXPECT_EQ(CommandOutput("/usr/bin/python3 " + std::string(BALLOONS_CHECK) + " " +
                          (dir / "gesetzt.dxf").string() + " 2>&1"),
            "balloons 2\n");
}

// ASCII text as UTF-16 in either byte order.
std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string out;
  for (const char c : ascii) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

// Journals as editors save them run alike, from their first line on.
TEST_F(HostJournal, JournalsInEveryEncodingRunFromTheirFirstLine) {
  const std::string lf = "BOM\n@expect-line Die Zeichnung hat keine BOM.\nQUIT\n";
  const std::string crlf = "BOM\r\n@expect-line Die Zeichnung hat keine BOM.\r\nQUIT\r\n";
  const std::string cr = "BOM\r@expect-line Die Zeichnung hat keine BOM.\rQUIT\r";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8 mit BOM", "\xEF\xBB\xBF" + lf},
      {"nur CR", cr},
      {"UTF-16 LE mit BOM, CR LF", "\xFF\xFE" + Utf16(crlf, false)},
      {"UTF-16 BE mit BOM", "\xFE\xFF" + Utf16(lf, true)},
      {"UTF-16 LE ohne BOM", Utf16(lf, false)},
  };
  for (const Case& c : cases) {
    const HostRun run = Host(c.bytes);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_NE(run.out.find("Befehl: BOM\nDie Zeichnung hat keine BOM."), std::string::npos)
        << c.name << ": " << run.out;
  }
}

// Start-up options that name a folder in place of a file say so.
TEST_F(HostJournal, FolderInPlaceOfJournalOrRegistryIsSaid) {
  fs::create_directories(dir / "ordner");
  const HostRun script = Host("", "--script ordner");
  EXPECT_EQ(script.status, 2) << script.err;
  EXPECT_EQ(script.err, "cadhost: Journal ordner ist ein Ordner\n");
  EXPECT_EQ(script.out, "");
  const HostRun registry = Host("QUIT\n", "--registry ordner");
  EXPECT_EQ(registry.status, 0) << registry.err;
  EXPECT_NE(registry.err.find("cadhost: Registrierung ordner ist ein Ordner; die Registrierung "
                              "bleibt leer"),
            std::string::npos)
      << registry.err;
}

// Menus a million deep or a million items long, which crashed the headless host, are
// refused with the reason, and the host goes on.
TEST_F(HostJournal, HostileMenusAreRefusedWithTheReason) {
  std::string deep = "***POP1\n[Tief]\n", many = "***POP1\n[Viel]\n";
  for (int i = 0; i < 1'000'000; ++i) {
    deep += "[->E]\n";
    many += "[x]X\n";
  }
  std::ofstream(dir / "tief.mns") << deep;
  std::ofstream(dir / "viel.mns") << many;
  const HostRun run = Host("MENULOAD tief.mns\nMENULOAD viel.mns\nBOM\nQUIT\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Menüdatei tief.mns kann nicht geladen werden: ihre Untermenüs sind "
                         "tiefer als 8 Ebenen verschachtelt."),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Menüdatei viel.mns kann nicht geladen werden: sie hat mehr als 10000 "
                         "Menüeinträge."),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Befehl: BOM"), std::string::npos) << run.out;
}

// A journal or registry beyond any real one (sparse files here) is refused before it is
// read.
TEST_F(HostJournal, JournalsAndRegistriesBeyondTheirBoundAreRefusedUnread) {
  { std::ofstream(dir / "riesig.journal") << "BOM\n"; }
  fs::resize_file(dir / "riesig.journal", cadhost::kMaxJournalSize + 1);
  { std::ofstream(dir / "riesig.reg") << "Windows Registry Editor Version 5.00\n"; }
  fs::resize_file(dir / "riesig.reg", os::kMaxRegistryFileSize + 1);
  const HostRun script = Host("", "--script riesig.journal");
  EXPECT_EQ(script.status, 2) << script.err;
  EXPECT_EQ(script.err, "cadhost: Journal riesig.journal ist größer als 64 MiB\n");
  const HostRun registry = Host("QUIT\n", "--registry riesig.reg");
  EXPECT_EQ(registry.status, 0) << registry.err;
  EXPECT_NE(registry.err.find("cadhost: Registrierung riesig.reg ist größer als 16 MiB"),
            std::string::npos)
      << registry.err;
}

}  // namespace
