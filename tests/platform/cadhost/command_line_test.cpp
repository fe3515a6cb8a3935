// The command line window as a person uses it, in this process: typing with the list of
// matching commands and Tab, Enter on an empty line, the prompt of a running command before
// the input, the view's context menu, Strg+Z and Strg+Y with the title's mark, BEFEHLE, and
// the recent files of the Datei menu.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/dbentities.h"
#include "cad/dbopened.h"
#include "cad/documents.h"
#include "cad/editor.h"
#include "cadhost_test_support.h"
#include "command_line_window.h"
#include "drawing_commands.h"
#include "drawing_view.h"
#include "host_commands.h"
#include "host_preferences.h"
#include "main_window.h"
#include "recent_files_menu.h"
#include "temp_folder.h"
#include "window_replay.h"
#include "window_session.h"

namespace {

const ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new hosttest::QtEnvironment);

void AddLine() {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbOpened<AcDbBlockTableRecord> space(db->modelSpaceId(), AcDb::kForWrite);
  AcDbObjectId id;
  space->appendAcDbEntity(id, std::make_unique<AcDbLine>(AcGePoint3d{0, 0, 0}, AcGePoint3d{50, 50, 0}));
}

// Asks as the module's title block pick does: a prompt that ends with a line end.
void AskTitleBlock() {
  char answer[256];
  if (acedGetString(1, "\nSchriftfeld wählen\n", answer, sizeof answer) == RTNORM) {
    acutPrintf("\nAntwort %s.", answer);
  }
}

class CommandLineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cadhost::RegisterHostCommands();
    AcEdCommandStack* stack = acedRegCmds();
    stack->addHostCommand("ZAEHLE", "ZAEHLE", [] { acutPrintf("\nGezählt."); });
    stack->addHostCommand("ZAEHLEALLE", "ZAEHLEALLE", [] { acutPrintf("\nAlle gezählt."); });
    stack->addHostCommand("NEUELINIE", "NEUELINIE", AddLine);
    stack->addHostCommand("SCHRIFTFELD", "SCHRIFTFELD", AskTitleBlock);
  }
  void SetUp() override {
    drawing = folder.File("test.dxf");
    hosttest::TestDxf dxf;
    dxf.Line(0, 0, 100, 0);
    std::ofstream(drawing, std::ios::binary) << dxf.Text();
    hosttest::ShowAtTestSize(window);
  }

  // Runs the host on the window, a person's input (no journal): each step runs while the
  // host waits for input, after the one before has been handled; then the window closes.
  void Interact(std::vector<std::function<void()>> steps) {
    const cadhost::WindowSession session(window, nullptr);
    if (acDocManagerPtr()->curDocument() == nullptr) cadhost::OpenNewDrawing("Zeichnung1.dxf");
    cadhost::OpenDrawingFile(drawing);
    steps.push_back([this] { window.close(); });
    size_t next = 0;
    QObject scope;  // timers still pending when the loop ends go with it
    std::function<void()> run = [&] {
      if (next >= steps.size()) return;
      steps[next++]();
      QTimer::singleShot(0, &scope, run);
    };
    QTimer::singleShot(0, &scope, run);
    // A test that leaves the host waiting ends all the same.
    QTimer::singleShot(20000, &scope, [this] { window.close(); });
    cadhost::RunCommandLoop();
  }

  QLineEdit* Input() const { return window.commandLine()->input(); }
  void Type(const QString& text) { QTest::keyClicks(Input(), text); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Input(), key, modifiers);
  }
  static std::string Transcript() { return cadhost::CommandLine::Instance().Transcript(); }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  TempFolder folder;
  std::string drawing;
  cadhost::MainWindow window;
};

TEST_F(CommandLineTest, TheListShowsTheMatchingCommandsAndTabCompletes) {
  QStringList listed, listedAfterTab;
  QString afterTab, afterSecondTab;
  bool listShown = false;
  Interact({[&] { Type("zae"); },
            [&] {
              QCompleter* completer = window.commandLine()->completer();
              listShown = completer->popup()->isVisible();
              for (int row = 0; row < completer->completionCount(); ++row) {
                completer->setCurrentRow(row);
                listed << completer->currentCompletion();
              }
              Key(Qt::Key_Tab);  // the longest start both share
              afterTab = Input()->text();
            },
            [&] {
              Type("a");
              Key(Qt::Key_Tab);  // the one name left
              afterSecondTab = Input()->text();
              Key(Qt::Key_Return);
            }});
  EXPECT_TRUE(listShown);
  EXPECT_EQ(listed, (QStringList{"ZAEHLE", "ZAEHLEALLE"}));
  EXPECT_EQ(afterTab, "ZAEHLE");
  EXPECT_EQ(afterSecondTab, "ZAEHLEALLE");
  EXPECT_NE(Transcript().find("Alle gezählt."), std::string::npos) << Transcript();
}

TEST_F(CommandLineTest, EnterOnAnEmptyLineRepeatsTheLastCommand) {
  Interact({[&] {
              Type("zaehle");
              Key(Qt::Key_Return);
            },
            [&] { Key(Qt::Key_Return); },
            [&] { Key(Qt::Key_Enter); }});
  const std::string out = Transcript();
  EXPECT_EQ(Count(out, "Gezählt."), 3u) << out;
  EXPECT_EQ(Count(out, "Befehl: ZAEHLE"), 2u) << out;  // the repeats name the command
}

TEST_F(CommandLineTest, TheRunningCommandsPromptStandsBeforeTheInput) {
  QString shown, atCommand;
  Interact({[&] { atCommand = window.commandLine()->PromptText(); },
            [&] {
              Type("SCHRIFTFELD");
              Key(Qt::Key_Return);
            },
            [&] {
              shown = window.commandLine()->PromptText();
              Type("1F");
              Key(Qt::Key_Return);
            }});
  EXPECT_EQ(atCommand, "Befehl: ");
  EXPECT_EQ(shown, QStringLiteral("Schriftfeld wählen: "));
  EXPECT_NE(Transcript().find("Antwort 1F."), std::string::npos) << Transcript();
}

// A right click in place opens the view's menu; "Wiederholen" runs the last command again.
TEST_F(CommandLineTest, TheViewsContextMenuRepeatsTheLastCommand) {
  QStringList items;
  window.onViewMenu = [&](QMenu& menu) {
    QAction* repeat = nullptr;
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) continue;
      items << action->text() + (action->isEnabled() ? "" : " (aus)");
      if (action->text().startsWith("Wiederholen")) repeat = action;
    }
    QTimer::singleShot(0, &menu, [&menu, repeat] {
      if (repeat) repeat->trigger();
      menu.close();
    });
  };
  Interact({[&] {
              Type("zaehle");
              Key(Qt::Key_Return);
            },
            [&] { QTest::mouseClick(window.view(), Qt::RightButton, Qt::NoModifier, QPoint(200, 200)); }});
  window.onViewMenu = nullptr;
  EXPECT_EQ(items, (QStringList{"Wiederholen: ZAEHLE", "Zoom Grenzen", "Abbrechen (aus)"}));
  EXPECT_EQ(Count(Transcript(), "Gezählt."), 2u) << Transcript();
}

// Strg+Z and Strg+Y in the window undo and redo; back at the saved state the title loses
// its mark, and SAVE makes the state it saves the unmarked one.
TEST_F(CommandLineTest, StrgZAndStrgYUndoAndRedoAndTheTitleFollowsTheSavedState) {
  std::vector<bool> marked;
  auto note = [&] { marked.push_back(window.isWindowModified()); };
  // Each step notes the title's mark, then types a command or presses Strg with a key.
  auto command = [&](const QString& name) -> std::function<void()> {
    return [&, name] {
      note();
      Type(name);
      Key(Qt::Key_Return);
    };
  };
  auto strg = [&](Qt::Key key) -> std::function<void()> {
    return [&, key] {
      note();
      Key(key, Qt::ControlModifier);
    };
  };
  Interact({command("NEUELINIE"), strg(Qt::Key_Z), strg(Qt::Key_Y), command("SAVE"), strg(Qt::Key_Z),
            strg(Qt::Key_Y), note});
  EXPECT_EQ(marked, (std::vector<bool>{false, true, false, true, false, true, false}));
  const std::string out = Transcript();
  EXPECT_EQ(Count(out, "Rückgängig: NEUELINIE"), 2u) << out;
  EXPECT_EQ(Count(out, "Wiederherstellen: NEUELINIE"), 2u) << out;
}

TEST_F(CommandLineTest, QuestionMarkAndBefehleListEveryCommandWithItsGlobalName) {
  Interact({[&] {
              Type("?");
              Key(Qt::Key_Return);
            },
            [&] {
              Type("befehle");
              Key(Qt::Key_Return);
            }});
  const std::string out = Transcript();
  EXPECT_EQ(Count(out, "\nBefehle:"), 2u) << out;
  EXPECT_EQ(Count(out, "\n  ZURÜCK (_U)"), 2u) << out;
  EXPECT_EQ(Count(out, "\n  BEFEHLE (_COMMANDS)"), 2u) << out;
  EXPECT_EQ(Count(out, "\n  ZAEHLE\n"), 2u) << out;
}

std::vector<std::string> MenuPaths(const QMenu& menu) {
  std::vector<std::string> paths;
  for (const QAction* action : menu.actions()) {
    if (action->data().isValid()) paths.push_back(action->data().toString().toStdString());
  }
  return paths;
}

// The list is the settings file's: another window (the next start) offers the same
// drawings, newest first, each once, at most eight.
TEST(RecentFiles, AreKeptInTheSettingsFolderNewestFirstAtMostEight) {
  TempFolder folder;
  cadhost::RecentFilesMenu menu;
  menu.SetSettingsFolder(folder.Path());
  EXPECT_TRUE(MenuPaths(menu).empty());
  for (int i = 1; i <= 9; ++i) menu.Note(folder.File("z" + std::to_string(i) + ".dxf"));
  menu.Note(folder.File("z5.dxf"));
  const std::vector<std::string> expected = {
      folder.File("z5.dxf"), folder.File("z9.dxf"), folder.File("z8.dxf"), folder.File("z7.dxf"),
      folder.File("z6.dxf"), folder.File("z4.dxf"), folder.File("z3.dxf"), folder.File("z2.dxf")};
  EXPECT_EQ(MenuPaths(menu), expected);
  cadhost::RecentFilesMenu next;
  next.SetSettingsFolder(folder.Path());
  EXPECT_EQ(MenuPaths(next), expected);
  std::string chosen;
  next.onOpen = [&](const std::string& path) { chosen = path; };
  next.actions().front()->trigger();
  EXPECT_EQ(chosen, folder.File("z5.dxf"));
}

TEST(HostPreferencesFile, ReadsWhatItKnowsAndKeepsTheDefaultsForTheRest) {
  const struct {
    const char* text;
    int undoSteps;
    std::vector<std::string> recent;
  } cases[] = {
      {"UndoSteps=20\nRecent=/a.dxf\nRecent=/b.dxf\n", 20, {"/a.dxf", "/b.dxf"}},
      {"UndoSteps = 7 \r\nRecent= /mit Leer.dxf \r\n", 7, {"/mit Leer.dxf"}},
      {"UndoSteps=0\nUndoSteps=abc\nUndoSteps=1001\n", 50, {}},
      {"# Kommentar\nUnbekannt=1\nRecent=\nRecent=/a\nRecent=/a\n", 50, {"/a"}},
      {"", 50, {}},
  };
  for (const auto& c : cases) {
    const auto read = cadhost::HostPreferences::Parse(c.text);
    EXPECT_EQ(read.undoSteps, c.undoSteps) << c.text;
    EXPECT_EQ(read.recentFiles, c.recent) << c.text;
    const auto again = cadhost::HostPreferences::Parse(read.Format());
    EXPECT_EQ(again.recentFiles, read.recentFiles);
    EXPECT_EQ(again.undoSteps, read.undoSteps);
  }
}

}  // namespace
