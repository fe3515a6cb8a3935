// Journals replayed by cadhost against a framework dialog of a loaded module.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include "process_run.h"
#include "ui_test_support.h"

namespace {

using HostRun = testsupport::ProcessRun;

// Runs cadhost on the journal with the temporary folder as working directory, so the relative name
// in @shot lands beside the journal and the config. The run may take at most 60 seconds.
HostRun Replay(const QTemporaryDir& dir, const QString& journal) {
  QString path = dir.filePath("test.journal");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
  file.write(journal.toUtf8());
  // Closing flushes the buffered text; the child process would otherwise read an empty or partial
  // journal.
  file.close();
  return testsupport::RunProcess(UI_TEST_CADHOST,
                                 {"--headless", "--config-dir", dir.filePath("config"), "--load",
                                  UI_TEST_MODULE, "--script", path},
                                 dir.path(), 60000);
}

// The typed abcdef comes back as ABCD, four characters being the limit the module sets with
// DDV_MaxChars. Antwort 6 is IDYES: No is the default button, so only the @answer line can yield
// it.
TEST(UiHostJournal, ActionsDriveTheDialogAsTypingAndClicksWould) {
  QTemporaryDir dir;
  HostRun run = Replay(dir,
                   "UIDIALOG\n"
                   "@set 1001 abcdef\n"
                   "@expect 1001 ABCD\n"
                   "@check 1003 on\n"
                   "@select 1004 ZWEI\n"
                   "@click 1006\n"
                   "@answer yes\n"
                   "@shot dialog.png\n"
                   "@button ok\n"
                   "@expect-line Ergebnis 1 Name ABCD Schalter 1 Wahl ZWEI Antwort 6\n");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(QImage(dir.filePath("dialog.png")).size(), QSize(360, 260));
}

// The first dialog ends by @esc, the second because no lines are left for it; neither counts as a
// failure.
TEST(UiHostJournal, EscapeAndTheEndOfTheJournalCancel) {
  QTemporaryDir dir;
  HostRun run = Replay(dir, "UIDIALOG\n@esc\n@expect-line Ergebnis 2\nUIDIALOG\n");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Ergebnis 2"), std::string::npos);
}

TEST(UiHostJournal, ALineThatCannotApplyStopsTheReplay) {
  QTemporaryDir dir;
  HostRun run = Replay(dir, "UIDIALOG\n@set 4711 x\n@button ok\n");
  EXPECT_NE(run.exitCode, 0);
  // The @set stands on the journal's second line, hence journal:2.
  EXPECT_NE(run.err.find("journal:2: Das Fenster hat kein Steuerelement 4711."), std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("Ergebnis 2"), std::string::npos);  // the dialog was cancelled
}

}  // namespace
