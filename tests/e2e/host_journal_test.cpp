// Runs the cadhost program with the zelvant module and a journal, and checks what its
// command line shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host_run.h"

namespace fs = std::filesystem;

namespace {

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

TEST_F(HostJournal, DemoJournalRuns) {
  const HostRun run = Host(ReadFile(fs::path(EXAMPLES_DIR) / "demo.journal"));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

}  // namespace
