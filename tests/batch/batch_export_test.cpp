// Whole runs of zelvant-export over the built host and module: the workbook equals the
// wizard's, renumbering equals REX and SAVE, a failing drawing fails alone, and what the
// user sees (lines, bar, report, exit status).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host_run.h"
#include "settings/config_file.h"
#include "settings/disk_file.h"

namespace {

namespace fs = std::filesystem;
using host_run::CommandOutput;
using host_run::HostRun;
using host_run::Quote;
using host_run::ReadFile;

using testsupport::LineSet;

// The example configuration names its template relative to the folder the programs start
// in (examples/Stueckliste.xltx); each test's folder gets that template.
class BatchExport : public host_run::HostJournal {
 protected:
  // The template keeps the relative name that the configuration holds, so a program started in
  // `dir` finds it there.
  void SetUp() override {
    HostJournal::SetUp();
    fs::create_directories(dir / "examples");
    fs::copy_file(fs::path(EXAMPLES_DIR) / "Stueckliste.xltx", dir / "examples/Stueckliste.xltx");
  }

  static std::string ExampleConfig() { return std::string(EXAMPLES_DIR) + "/zelvant.cfg"; }
  // The checks are EXPECT because gtest's ASSERT needs a function returning void. If reading fails
  // the test is marked as failed, but the caller still gets a record.
  static ConfigRecord ExampleRecord() {
    ConfigRecord record;
    FileOpenCause cause = FileOpenCause::Generic;
    std::unique_ptr<CDiskFile> file = CDiskFile::OpenForReading(ExampleConfig(), cause);
    // The order matters: the file is dereferenced only after it is known to have opened.
    EXPECT_TRUE(file && ReadConfigFile(*file, record) == ConfigImport::Imported);
    return record;
  }
  void WriteConfig(const std::string& name, const ConfigRecord& record) {
    FileOpenCause cause = FileOpenCause::Generic;
    std::unique_ptr<CDiskFile> file = CDiskFile::OpenForWriting((dir / name).string(), cause);
    // The configuration counts as written only when Close has succeeded too.
    ASSERT_TRUE(file && WriteConfigFile(*file, record) && file->Close(cause));
  }

  // `name` may contain folders, which are created first. Copies under other names have the same
  // content, so tests can expect the same cells from each of them. An existing target makes
  // copy_file throw.
  void CopyWelle(const std::string& name) {
    fs::create_directories((dir / name).parent_path());
    fs::copy_file(fs::path(EXAMPLES_DIR) / "Welle.dxf", dir / name);
  }

  // zelvant-export in the test's folder; `environment` goes before it (VAR=value ...).
  HostRun Batch(const std::string& arguments, const std::string& environment = "") {
    // With an empty `environment`, `env` simply starts the program. Both strings go into the
    // command line as they are, so callers quote paths themselves.
    return RunHere("env " + environment + " " + ZELVANT_EXPORT_PATH + " " + arguments, "batch-stderr.txt");
  }

  // "Sheet!A1 = text" for every cell written into `workbook` beyond the example template.
  std::set<std::string> WrittenCells(const std::string& workbook) {
    // A set makes comparisons independent of the order in which the cells are listed, and the text
    // holds no workbook name, so results from different folders can be compared directly.
    return LineSet(CommandOutput(std::string(SHEET_CELLS_PATH) + " " + Quote((dir / workbook).string()) +
                               " " + Quote((dir / "examples/Stueckliste.xltx").string())));
  }

  // "drawing status lines" per report entry, read by Python's own JSON reader.
  std::string ReportSummary(const std::string& report) {
    // An entry with a missing or an extra key trips the assert, its line is not printed and the
    // caller's comparison fails. `seconds` is checked only for being there, since its value
    // differs from run to run. The fields come out as drawing, target, status, lines, message.
    return CommandOutput(
        "/usr/bin/python3 -c 'import json, sys\n"
        "for r in json.load(open(sys.argv[1], encoding=\"utf-8\")):\n"
        "    assert set(r) == {\"drawing\", \"target\", \"lines\", \"status\", \"message\", \"seconds\"}\n"
        "    print(r[\"drawing\"], r[\"target\"], r[\"status\"], r[\"lines\"], r[\"message\"], sep=\"|\")' " +
        Quote((dir / report).string()));
  }

  // A stand-in for cadhost that sleeps on drawings whose name holds "Haengt" and hands every
  // other drawing to the real host.
  std::string HangingHost() {
    const fs::path script = dir / "haengender-host.sh";
    // "$*" joins all arguments, so the name is found wherever the drawing stands among them.
    // `exec` replaces the shell with the real host, which thereby keeps the process id and hands
    // its own exit status to the batch program.
    std::ofstream(script) << "#!/bin/sh\n"
                             "case \"$*\" in *Haengt*) sleep 60; exit 0;; esac\n"
                             "exec " << CADHOST_PATH << " \"$@\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return "ZELVANT_EXPORT_HOST=" + Quote(script.string());
  }

  // The wizard's export of `drawing` after the configuration dialog imported the example
  // configuration into the store of the test's folder; SAVE afterwards when asked.
  void WizardExport(const std::string& drawing, bool save) {
    // One journal does both steps in order: the import is confirmed with OK before REX starts, and
    // SAVE comes last so that it writes the drawing as REX left it.
    const HostRun run = Host("REXKONFIG\n@menu 32769\n@file " + ExampleConfig() +
                                 "\n@button ok\nREX\n@check 205 on\n@button next\n"
                                 "@button next\n@button finish\n" + (save ? "SAVE\n" : ""),
                             drawing);
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_EQ(run.status, 0) << run.out << run.err;
  }
};

TEST_F(BatchExport, CellsEqualTheWizardsWithTheFileAndWithTheStoreAndTheDrawingStays) {
  CopyWelle("Welle.dxf");
  const std::string original = ReadFile(dir / "Welle.dxf");
  WizardExport("Welle.dxf", false);
  const std::set<std::string> wizard = WrittenCells("Welle.xlsx");
  // Two empty sets would be equal as well, so the wizard's result is first shown to hold real
  // content, with one known cell checked by its text.
  ASSERT_GT(wizard.size(), 20u);
  EXPECT_EQ(wizard.count("Stückliste!C7 = W-1040-01"), 1u);

  // Each batch run gets its own output folder, so the wizard's Welle.xlsx next to the drawing is
  // not overwritten.
  const HostRun fromFile = Batch("--config " + Quote(ExampleConfig()) + " -o datei Welle.dxf");
  EXPECT_EQ(fromFile.status, 0) << fromFile.out << fromFile.err;
  EXPECT_EQ(WrittenCells("datei/Welle.xlsx"), wizard);
  // The store the wizard's host used (imported there from the same file).
  const HostRun fromStore = Batch("--config-dir config -o speicher Welle.dxf");
  EXPECT_EQ(fromStore.status, 0) << fromStore.out << fromStore.err;
  EXPECT_EQ(WrittenCells("speicher/Welle.xlsx"), wizard);
  // Off a terminal: one line for the drawing, then the summary.
  EXPECT_THAT(fromStore.out,
              ::testing::MatchesRegex("OK        Welle\\.dxf -> speicher/Welle\\.xlsx \\(15 Zeilen, "
                                      "[0-9]+,[0-9]{2} s\\)\n1 Zeichnung: 1 exportiert, 0 "
                                      "fehlgeschlagen \\([0-9]+,[0-9] s\\)\n"));

  // Without --renumber the drawing is not written.
  EXPECT_EQ(ReadFile(dir / "Welle.dxf"), original);
  // A backup would betray a save even if the drawing's bytes had come out the same.
  EXPECT_FALSE(fs::exists(dir / "Welle.bak"));
}

TEST_F(BatchExport, RenumberSavesTheDrawingThatRexAndSaveSaveWithItsBackup) {
  // Both ways write the drawing, so each gets a copy of its own in a separate folder, starting
  // from the same bytes.
  CopyWelle("wizard/Welle.dxf");
  CopyWelle("batch/Welle.dxf");
  const std::string original = ReadFile(dir / "batch/Welle.dxf");
  WizardExport("wizard/Welle.dxf", true);
  const HostRun run = Batch("--config " + Quote(ExampleConfig()) + " --renumber batch");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string renumbered = ReadFile(dir / "batch/Welle.dxf");
  // The drawing must have changed at all; otherwise the comparison with the wizard's file would
  // also hold if neither had renumbered anything.
  EXPECT_NE(renumbered, original);
  EXPECT_EQ(renumbered, ReadFile(dir / "wizard/Welle.dxf"));
  EXPECT_EQ(ReadFile(dir / "batch/Welle.bak"), original);
  // No -o was given, so the batch workbook lies beside its drawing, as the wizard's does.
  EXPECT_EQ(WrittenCells("batch/Welle.xlsx"), WrittenCells("wizard/Welle.xlsx"));
}

// A drawing that could not take its new numbers gets no workbook that shows them: the
// check comes before its host starts (by the mode bits, so also when the tests run as root).
TEST_F(BatchExport, RenumberFailsADrawingThatCannotBeSavedBeforeItsWorkbookIsWritten) {
  CopyWelle("zeichnungen/Welle.dxf");
  CopyWelle("zeichnungen/Gesperrt.dxf");
  fs::permissions(dir / "zeichnungen/Gesperrt.dxf", fs::perms(0444));
  const std::string locked = ReadFile(dir / "zeichnungen/Gesperrt.dxf");

  const HostRun run = Batch("--config " + Quote(ExampleConfig()) +
                            " --renumber --report bericht.json -o aus zeichnungen");
  // One failed drawing is enough for status 1, although Welle.dxf was exported.
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(ReportSummary("bericht.json"),
            "zeichnungen/Gesperrt.dxf|aus/Gesperrt.xlsx|failed|0|Zeichnung " +
                (fs::absolute(dir) / "zeichnungen/Gesperrt.dxf").lexically_normal().string() +
                " kann nicht gespeichert werden (" +
                (fs::absolute(dir) / "zeichnungen/Gesperrt.dxf").lexically_normal().string() +
                ": Permission denied), nichts exportiert\n"
                "zeichnungen/Welle.dxf|aus/Welle.xlsx|ok|15|15 Einträge wurden erfolgreich exportiert\n");
  EXPECT_FALSE(fs::exists(dir / "aus/Gesperrt.xlsx"));
  EXPECT_TRUE(fs::exists(dir / "aus/Welle.xlsx"));
  // The refused drawing keeps its bytes and gets no backup, so the run left it as it was.
  EXPECT_EQ(ReadFile(dir / "zeichnungen/Gesperrt.dxf"), locked);
  EXPECT_FALSE(fs::exists(dir / "zeichnungen/Gesperrt.bak"));
}

TEST_F(BatchExport, UnreadableNoBomAndHangingDrawingsFailAloneWithTheirReasons) {
  CopyWelle("zeichnungen/Welle.dxf");
  CopyWelle("zeichnungen/Achse.dxf");
  CopyWelle("zeichnungen/Haengt.dxf");
  std::ofstream(dir / "zeichnungen/Kaputt.dxf") << "kein DXF\n";
  // A drawing written by ezdxf is readable DXF but lacks the BOM the export asks for, so it fails
  // later and for another reason than Kaputt.dxf, which is no DXF at all.
  ASSERT_EQ(std::system(("/usr/bin/python3 -c 'import ezdxf, sys; ezdxf.new().saveas(sys.argv[1])' " +
                         Quote((dir / "zeichnungen/OhneBom.dxf").string()))
                            .c_str()),
            0);

  const HostRun run = Batch("--config " + Quote(ExampleConfig()) +
                                " -j 3 --time-limit 3 --report bericht.json -o aus zeichnungen",
                            HangingHost());
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  // In name order, one line per drawing as it ends, then the summary.
  EXPECT_NE(run.out.find("5 Zeichnungen: 2 exportiert, 3 fehlgeschlagen"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("ZEITLIMIT zeichnungen/Haengt.dxf: Zeitlimit von 3 s überschritten"),
            std::string::npos)
      << run.out;
  // The report is in name order, whatever order the drawings ended in: Haengt.dxf uses up its
  // whole limit and still stands second. Kaputt.dxf is named by its full path inside the message,
  // but as given in the first field.
  EXPECT_EQ(ReportSummary("bericht.json"),
            "zeichnungen/Achse.dxf|aus/Achse.xlsx|ok|15|15 Einträge wurden erfolgreich exportiert\n"
            "zeichnungen/Haengt.dxf|aus/Haengt.xlsx|timeout|0|Zeitlimit von 3 s überschritten, "
            "cadhost beendet\n"
            "zeichnungen/Kaputt.dxf|aus/Kaputt.xlsx|failed|0|Zeichnung " +
                (fs::canonical(dir) / "zeichnungen/Kaputt.dxf").string() +
                " kann nicht gelesen werden: Zeile 1: keine DXF-Datei\n"
                "zeichnungen/OhneBom.dxf|aus/OhneBom.xlsx|failed|0|Fehler - keine BOM in Zeichnung.\n"
                "zeichnungen/Welle.dxf|aus/Welle.xlsx|ok|15|15 Einträge wurden erfolgreich exportiert\n");
  // The folder is listed instead of asking for single names, so a partial or temporary file left
  // by one of the three failures would show up as well.
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir / "aus")) {
    written.insert(entry.path().filename().string());
  }
  EXPECT_EQ(written, (std::set<std::string>{"Achse.xlsx", "Welle.xlsx"}));
  EXPECT_EQ(WrittenCells("aus/Achse.xlsx"), WrittenCells("aus/Welle.xlsx"));
}

// Each case changes one field of a fresh example record, so nothing carries over from the case
// before. The lambdas capture nothing, which lets them convert to the plain function pointer in
// Case.
TEST_F(BatchExport, SettingsThatFailEveryDrawingAreReportedForEachWithoutADialog) {
  struct Case {
    const char* name;
    void (*change)(ConfigRecord&);
    const char* reason;
  };
  const Case cases[] = {
      {"template missing", [](ConfigRecord& r) { r.PartListTemplate = "examples/Fehlt.xltx"; },
       "Description = Die Datei \"examples/Fehlt.xltx\" wurde nicht gefunden."},
      {"no such worksheet", [](ConfigRecord& r) { r.WorksheetPosition = 3; },
       "Es wurde versucht ein Excel-Arbeitsblatt zu beschreiben, dass nicht vorhanden ist."},
  };
  CopyWelle("Welle.dxf");
  CopyWelle("Achse.dxf");
  for (const Case& c : cases) {
    ConfigRecord record = ExampleRecord();
    c.change(record);
    WriteConfig("fall.cfg", record);
    // The time limit keeps a host waiting in a dialog from blocking the test: it would be ended
    // after 30 s with the time limit's message, and the reason counted below would be missing.
    const HostRun run = Batch("--config fall.cfg --time-limit 30 --report bericht.json -o aus Welle.dxf Achse.dxf");
    EXPECT_EQ(run.status, 1) << c.name << run.out << run.err;
    const std::string report = ReportSummary("bericht.json");
    EXPECT_EQ(report.find("|ok|"), std::string::npos) << c.name << report;
    size_t reasons = 0;
    // Counts the occurrences; starting the next search one past the last hit keeps the loop from
    // finding the same one again.
    for (size_t at = report.find(c.reason); at != std::string::npos; at = report.find(c.reason, at + 1)) {
      ++reasons;
    }
    // Two drawings were given, so the reason has to appear once for each.
    EXPECT_EQ(reasons, 2u) << c.name << report;
    // is_empty throws for a path that does not exist, so this also requires that the run created
    // the output folder.
    EXPECT_TRUE(fs::is_empty(dir / "aus")) << c.name;
  }
}

TEST_F(BatchExport, TwoDrawingsForOneTargetAreRefusedBeforeAnyHostStarts) {
  CopyWelle("a/Welle.dxf");
  CopyWelle("b/Welle.dxf");
  const std::string marker = (dir / "host-gestartet").string();
  // This host does nothing but create the marker, so a missing marker afterwards proves that no
  // host was started.
  std::ofstream(dir / "host.sh") << "#!/bin/sh\ntouch " << Quote(marker) << "\n";
  fs::permissions(dir / "host.sh", fs::perms::owner_all);
  const HostRun run = Batch("--config " + Quote(ExampleConfig()) + " -o aus a b",
                            "ZELVANT_EXPORT_HOST=" + Quote((dir / "host.sh").string()));
  // Status 2 stands for a run refused as a whole, unlike status 1 for a run in which drawings
  // failed. The message names both sources and the target they share.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("a/Welle.dxf, b/Welle.dxf -> aus/Welle.xlsx"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(dir / "aus"));
}

TEST_F(BatchExport, TerminalGetsTheBarHelpVersionAndUsageAsCadhostHasThem) {
  CopyWelle("Welle.dxf");
  CopyWelle("Achse.dxf");
  // `script` gives the program a terminal.
  const std::string onTerminal = CommandOutput(
      "cd " + Quote(dir.string()) + " && TERM=xterm script -qec " +
      Quote(std::string(ZELVANT_EXPORT_PATH) + " --config " + ExampleConfig() + " -j 1 Welle.dxf Achse.dxf") +
      " /dev/null");
  // The carriage return and the erase sequence let each bar overwrite the last one. One of two
  // fills 15 of the 30 places. The searched text stops before any remaining time, which depends on
  // the machine.
  EXPECT_NE(onTerminal.find("\r\033[K[###############---------------] 1 von 2 Zeichnungen, 0 Fehler"),
            std::string::npos)
      << onTerminal;
  EXPECT_NE(onTerminal.find("2 von 2 Zeichnungen, 0 Fehler"), std::string::npos) << onTerminal;
  // With the bar on screen, a successful drawing gets no line of its own.
  EXPECT_EQ(onTerminal.find("OK "), std::string::npos) << onTerminal;
  EXPECT_TRUE(fs::exists(dir / "Achse.xlsx"));

  const HostRun help = Batch("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Aufruf: zelvant-export ", 0), 0u) << help.out;
  const HostRun version = Batch("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "zelvant-export 2.1.0.1\n");
  const HostRun unknown = Batch("--gibt-es-nicht Welle.dxf");
  EXPECT_EQ(unknown.status, 2);
  // For a wrong call the usage text goes to the error output and standard output stays empty,
  // whereas --help prints it to standard output with status 0.
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("Aufruf: zelvant-export"), std::string::npos) << unknown.err;
  // An input that does not exist also refuses the whole run.
  EXPECT_EQ(Batch("leer-gibt-es-nicht").status, 2);
  // A line break would give the host's journal a line of its own.
  EXPECT_EQ(Batch("--config " + Quote(ExampleConfig() + "\nREXKONFIG") + " Welle.dxf").status, 2);
}

}  // namespace
