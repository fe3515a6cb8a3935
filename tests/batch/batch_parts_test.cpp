// The batch program's parts that decide before any host runs: its command line, the drawings
// and targets of a run, and what it writes and shows afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch_options.h"
#include "batch_report.h"
#include "drawing_jobs.h"
#include "host_journal.h"
#include "progress_display.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using batch::BatchOptions;

// The table tests only whether a command line is accepted and what the refusal says; the parsed
// values are checked below it. It covers both spellings of the job count, "-j 3" and "-j8", and
// "--", after which a name starting with a dash is a drawing.
TEST(BatchOptions, ParsesTheDocumentedFormsAndRefusesTheRest) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    const char* error;  // part of the message when refused
  };
  const Case cases[] = {
      {{"a.dxf"}, true, ""},
      {{"--config", "x.cfg", "-o", "out", "--renumber", "-j", "3", "--report", "r.json",
        "--time-limit", "0.5", "a.dxf", "dir"},
       true, ""},
      {{"-j8", "a.dxf"}, true, ""},
      {{"--", "-strange.dxf"}, true, ""},
      {{}, false, "keine Zeichnung"},
      {{"--config", "x.cfg", "--config-dir", "d", "a.dxf"}, false, "schließen einander aus"},
      {{"-j", "0", "a.dxf"}, false, "-j"},
      {{"-jx", "a.dxf"}, false, "-j"},
      {{"--time-limit", "-1", "a.dxf"}, false, "--time-limit"},
      {{"a.dxf", "-o"}, false, "braucht einen Wert"},
      {{"--verbose", "a.dxf"}, false, "unbekannte Option --verbose"},
  };
  for (const Case& c : cases) {
    BatchOptions options;
    std::string error;
    // The 6 is handed in as the number of cores, so the default for -j does not depend on the
    // machine running the test.
    const bool ok = batch::ParseBatchOptions(c.args, 6, options, error);
    const std::string shown = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(ok, c.ok) << shown << ": " << error;
    // An accepted line leaves `error` unchecked, so its text matters only after a refusal.
    if (!c.ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << shown << ": " << error;
    }
  }

  BatchOptions options;
  std::string error;
  // Drawings from before and after "--" end up in one list, in the order given.
  ASSERT_TRUE(batch::ParseBatchOptions({"--renumber", "-j", "3", "--time-limit", "0.5", "a.dxf",
                                        "--", "-b.dxf"},
                                       6, options, error));
  EXPECT_TRUE(options.renumber);
  EXPECT_EQ(options.jobs, 3);
  EXPECT_DOUBLE_EQ(options.timeLimitSeconds, 0.5);
  EXPECT_EQ(options.inputs, (std::vector<std::string>{"a.dxf", "-b.dxf"}));
  // Without -j as many at once as there are cores; --help needs no drawing.
  BatchOptions defaults;
  ASSERT_TRUE(batch::ParseBatchOptions({"a.dxf"}, 6, defaults, error));
  EXPECT_EQ(defaults.jobs, 6);
  EXPECT_DOUBLE_EQ(defaults.timeLimitSeconds, 120);
  BatchOptions help;
  ASSERT_TRUE(batch::ParseBatchOptions({"--help"}, 6, help, error));
  EXPECT_TRUE(help.help);
}

class DrawingJobs : public ::testing::Test {
 protected:
  void Touch(const std::string& name) {
    fs::create_directories(fs::path(folder.File(name)).parent_path());
    // The content is just the end marker of a DXF file, as these tests are about names and
    // folders.
    std::ofstream(folder.File(name)) << "0\nEOF\n";
  }
  TempFolder folder{"zelvant-batch-jobs"};
};

TEST_F(DrawingJobs, FoldersAreSearchedInNameOrderAndADrawingCountsOnce) {
  for (const char* name : {"b.dxf", "a.DXF", "notiz.txt", "sub/c.dxf", "sub/tief/d.dxf"}) {
    Touch(name);
  }
  std::vector<std::string> drawings;
  std::string error;
  // b.dxf is reached twice, through the folder and by its own name, and must be listed once. The
  // extension matches in either case, so a.DXF counts, notiz.txt is passed over, and subfolders
  // are searched to any depth used here.
  ASSERT_TRUE(batch::CollectDrawings({folder.Path(), folder.File("b.dxf")}, drawings, error))
      << error;
  EXPECT_EQ(drawings, (std::vector<std::string>{folder.File("a.DXF"), folder.File("b.dxf"),
                                                folder.File("sub/c.dxf"),
                                                folder.File("sub/tief/d.dxf")}));

  drawings.clear();
  EXPECT_FALSE(batch::CollectDrawings({folder.File("fehlt.dxf")}, drawings, error));
  EXPECT_NE(error.find("fehlt.dxf nicht gefunden"), std::string::npos) << error;
  // A line break would end the answer in the host's journal early.
  Touch("zwei\nzeilen.dxf");
  EXPECT_FALSE(batch::CollectDrawings({folder.File("zwei\nzeilen.dxf")}, drawings, error));
  EXPECT_NE(error.find("Zeilenumbruch"), std::string::npos) << error;
}

TEST_F(DrawingJobs, TargetsAreTheProposedNamesInTheFolderAndTwoWritersOfOneAreNamed) {
  // Without an output folder the workbook goes beside its drawing. `target` keeps the relative
  // form for display, while the two path fields are absolute. The drawing does not exist, so
  // planning works on names alone.
  const std::vector<batch::DrawingJob> beside = batch::PlanJobs({"p/Welle.dxf"}, "", "");
  ASSERT_EQ(beside.size(), 1u);
  EXPECT_EQ(beside[0].target, "p/Welle.xlsx");
  EXPECT_EQ(beside[0].targetPath, (fs::current_path() / "p/Welle.xlsx").string());
  EXPECT_EQ(beside[0].drawingPath, (fs::current_path() / "p/Welle.dxf").string());

  const std::vector<batch::DrawingJob> jobs =
      batch::PlanJobs({"a/Welle.dxf", "b/Welle.dxf", "b/Achse.dxf", "c/Welle.dxf"}, "out", "t/Vorlage.XLTM");
  // A macro template gives .xlsm workbooks, as on the first page.
  EXPECT_EQ(jobs[2].target, "out/Achse.xlsm");
  // Three drawings named Welle meet in out/Welle.xlsm and give one entry that lists all of them in
  // input order; Achse.dxf has its target to itself and is not mentioned.
  EXPECT_EQ(batch::TargetConflicts(jobs),
            (std::vector<std::string>{"a/Welle.dxf, b/Welle.dxf, c/Welle.dxf -> out/Welle.xlsm"}));
  // Beside their drawings the same two names lead to a/Welle.xlsx and b/Welle.xlsx, which do not
  // collide.
  EXPECT_TRUE(batch::TargetConflicts(batch::PlanJobs({"a/Welle.dxf", "b/Welle.dxf"}, "", "")).empty());
}

TEST(BatchHostOutcome, SuccessLineCountsTheLinesAndFailuresKeepTheHostsReasons) {
  // What a run prints before its result. None of these lines may be taken for the outcome, neither
  // in a success nor in a failure.
  const std::string routine =
      "\nZeichnung /p/W.dxf geöffnet.\nMenü /m/acadm\\wendelkit.mns geladen.\nBefehl: REXBATCH\n"
      "Konfigurationsdatei <Dialogdaten>: \nExcel-Datei </p/W.xlsx>: /p/W.xlsx\n";
  // The number in front of the success text becomes `lines`, and the whole line becomes the
  // message.
  const batch::HostOutcome ok =
      batch::ReadHostOutcome(0, routine + "15 Einträge wurden erfolgreich exportiert\n\nBefehl: \n", "");
  EXPECT_TRUE(ok.succeeded);
  EXPECT_EQ(ok.lines, 15);
  EXPECT_EQ(ok.message, "15 Einträge wurden erfolgreich exportiert");

  const batch::HostOutcome noBom = batch::ReadHostOutcome(
      1,
      routine + "Fehler - keine BOM in Zeichnung.\n\nExport fehlgeschlagen: /p/W.xlsx wurde nicht "
                "geschrieben.\n\nBefehl: \n",
      "journal:6: Befehlszeile zeigt \"Einträge wurden erfolgreich exportiert\" nicht\n");
  EXPECT_FALSE(noBom.succeeded);
  EXPECT_EQ(noBom.lines, 0);
  // The host's own reason wins over the general "Export fehlgeschlagen" line after it and over the
  // journal's complaint on the error output, both of which only follow from it.
  EXPECT_EQ(noBom.message, "Fehler - keine BOM in Zeichnung.");

  // A success line with a failing status (the save after it failed) is no success.
  const batch::HostOutcome saveFailed = batch::ReadHostOutcome(
      1, routine + "3 Einträge wurden erfolgreich exportiert\nBefehl: SAVE\n"
                   "Zeichnung /p/W.dxf kann nicht gespeichert werden: Zugriff verweigert.\n",
      "");
  EXPECT_FALSE(saveFailed.succeeded);
  EXPECT_EQ(saveFailed.message, "Zeichnung /p/W.dxf kann nicht gespeichert werden: Zugriff verweigert.");
  // With no output to take a reason from, the exit status itself becomes the message.
  EXPECT_EQ(batch::ReadHostOutcome(3, "", "").message, "cadhost endete mit Status 3");
}

TEST(BatchJournal, AnswersArePathsAndTheSaveComesOnlyAfterTheSuccessLine) {
  // The # inside both paths is there to show that they reach the journal unchanged, although the
  // journal's own first line starts with that sign.
  batch::DrawingJob job{"W.dxf", "W.xlsx", "/p/#W.dxf", "/p/#W.xlsx"};
  // The empty configuration path still takes up a line: the blank one after REXBATCH answers the
  // question for the configuration file, and without it the workbook path would be read as that
  // answer.
  EXPECT_EQ(batch::ExportJournal(job, "", false),
            "# zelvant-export: W.dxf\n@expect-line Zeichnung /p/#W.dxf geöffnet.\nREXBATCH\n\n"
            "/p/#W.xlsx\n@expect-line Einträge wurden erfolgreich exportiert\n");
  // With renumbering, SAVE stands behind the expected success line and is followed by an
  // expectation of its own, so a save that does not report success is noticed too.
  const std::string renumbered = batch::ExportJournal(job, "/c/x.cfg", true);
  EXPECT_NE(renumbered.find("REXBATCH\n/c/x.cfg\n/p/#W.xlsx\n@expect-line Einträge wurden "
                            "erfolgreich exportiert\nSAVE\n@expect-line Zeichnung /p/#W.dxf "
                            "gespeichert.\n"),
            std::string::npos)
      << renumbered;
}

TEST(BatchReport, JsonListWithEscapedTextsAndNoBrokenUtf8) {
  batch::DrawingResult ok{"a \"b\".dxf", "out/a.xlsx", 15, "ok", "15 Einträge", 0.25};
  batch::DrawingResult failed{"c\\d.dxf", "c.xlsx", 0, "failed", "eins\nzwei\x01 \xff", 1.5};
  EXPECT_EQ(batch::ReportJson({ok, failed}),
            "[\n"
            "  {\"drawing\": \"a \\\"b\\\".dxf\", \"target\": \"out/a.xlsx\", \"lines\": 15, "
            "\"status\": \"ok\", \"message\": \"15 Einträge\", \"seconds\": 0.250},\n"
            "  {\"drawing\": \"c\\\\d.dxf\", \"target\": \"c.xlsx\", \"lines\": 0, "
            "\"status\": \"failed\", \"message\": \"eins\\nzwei\\u0001 \\ufffd\", \"seconds\": 1.500}\n"
            "]\n");
  // No results still give a valid JSON list.
  EXPECT_EQ(batch::ReportJson({}), "[]\n");
}

// The bar has 30 places and rounds down: one of four would be 7.5 and fills 7. The time left is
// the elapsed time per finished drawing times the open ones, 10 s times 3 for that state. It is
// left out while nothing is done, as there is no rate yet, and once all are done.
TEST(ProgressDisplay, BarShowsDoneOfAllFailuresAndTheTimeLeft) {
  EXPECT_EQ(batch::ProgressDisplay::BarLine(0, 4, 0, 0.0),
            "[------------------------------] 0 von 4 Zeichnungen, 0 Fehler");
  // A quarter done after 10 s: 30 s left.
  EXPECT_EQ(batch::ProgressDisplay::BarLine(1, 4, 1, 10.0),
            "[#######-----------------------] 1 von 4 Zeichnungen, 1 Fehler, noch 0:30");
  EXPECT_EQ(batch::ProgressDisplay::BarLine(4, 4, 1, 40.0),
            "[##############################] 4 von 4 Zeichnungen, 1 Fehler");
  // The word at the start of the line comes from the status: "timeout" is shown as ZEITLIMIT,
  // followed by the drawing and the message but not the target.
  batch::DrawingResult timedOut{"h.dxf", "h.xlsx", 0, "timeout", "Zeitlimit von 1 s überschritten", 1};
  EXPECT_EQ(batch::ProgressDisplay::ResultLine(timedOut),
            "ZEITLIMIT h.dxf: Zeitlimit von 1 s überschritten");
}

}  // namespace
