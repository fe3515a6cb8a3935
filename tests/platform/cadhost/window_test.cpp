// The main window in the host: journals replayed into it with clicks in the drawing, the
// command line window against the headless host, menus from menu files, the title, and
// the main window's picture.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <fstream>
#include <limits>
#include <numbers>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/db.h"
#include "cad/dbentities.h"
#include "cad/dbopened.h"
#include "cad/documents.h"
#include "cad/editor.h"
#include "cadhost_test_support.h"
#include "command_line_window.h"
#include "drawing_commands.h"
#include "drawing_view.h"
#include "host_commands.h"
#include "main_window.h"
#include "menu_file.h"
#include "window_replay.h"
#include "window_session.h"

namespace {

using hosttest::TestDxf;

const ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new hosttest::QtEnvironment);

// Asks for lines and prints the handles of those picked: "Gewählt: 101 102".
void PickLines() {
  resbuf* filter = acutBuildList(RTDXF0, "LINE", 0);
  ads_name set;
  const int status = acedSSGet(nullptr, nullptr, nullptr, filter, set);
  acutRelRb(filter);
  if (status != RTNORM) {
    acutPrintf("\nNichts gewählt.");
    return;
  }
  int32_t length = 0;
  acedSSLength(set, &length);
  std::string handles;
  for (int32_t i = 0; i < length; ++i) {
    ads_name entity;
    AcDbObjectId id;
    acedSSName(set, i, entity);
    acdbGetObjectId(id, entity);
    char text[32];
    std::snprintf(text, sizeof text, " %llX", static_cast<unsigned long long>(id.handle()));
    handles += text;
  }
  acedSSFree(set);
  acutPrintf("\nGewählt:%s", handles.c_str());
}

// Adds a line to model space: the drawing changes.
void AddLine() {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbOpened<AcDbBlockTableRecord> space(db->modelSpaceId(), AcDb::kForWrite);
  AcDbObjectId id;
  space->appendAcDbEntity(id, std::make_unique<AcDbLine>(AcGePoint3d{0, 0, 0}, AcGePoint3d{500, 500, 0}));
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cadhost::RegisterHostCommands();
    acedRegCmds()->addHostCommand("WAEHLELINIE", "WAEHLELINIE", PickLines);
    acedRegCmds()->addHostCommand("NEUELINIE", "NEUELINIE", AddLine);
    acedRegCmds()->addHostCommand("ZAEHLE", "ZAEHLE", [] { acutPrintf("\nGezählt."); });
  }

  void SetUp() override {
    dxf.Layer("ROT", 1);
    line = dxf.Line(0, 0, 100, 0, "ROT");
    circle = dxf.Circle(50, 25, 10);
    drawingPath = dir.filePath("test.dxf").toStdString();
    std::ofstream(drawingPath, std::ios::binary) << dxf.Text();
    hosttest::ShowAtTestSize(window);
  }

  // Replays `lines` into the window with the test drawing open; true when all applied.
  bool Replay(std::vector<std::string> lines) {
    return hosttest::ReplayWithDrawing(window, drawingPath, std::move(lines));
  }

  static std::string Transcript() { return cadhost::CommandLine::Instance().Transcript(); }

  QTemporaryDir dir;
  TestDxf dxf;
  std::string line, circle, drawingPath;
  cadhost::MainWindow window;
};

TEST_F(WindowTest, ClicksAtDrawingPointsAnswerSelectionPromptsThroughTheFilter) {
  EXPECT_TRUE(Replay({"WAEHLELINIE", "@click-at 50,35", "@click-at 30,0", "", "@expect-line Gewählt: " + line,
                      "WAEHLELINIE", "@drag-at -1,-1 101,1", "", "@expect-line Gewählt: " + line,
                      "WAEHLELINIE", "@drag-at 101,36 -1,-1", "", "@expect-line Gewählt: " + line,
                      "WAEHLELINIE", "@esc", "@expect-line Nichts gewählt."}));
  const std::string out = Transcript();
  // The circle is refused by the filter, the line taken.
  const size_t refused = out.find("0 gefunden");
  ASSERT_NE(refused, std::string::npos) << out;
  EXPECT_NE(out.find("1 gefunden", refused), std::string::npos) << out;
  EXPECT_FALSE(window.view()->picking());  // the prompt is over
}

TEST_F(WindowTest, ViewActionsThatCannotApplyStopTheJournal) {
  struct Case {
    const char* action;
    const char* reason;
  };
  for (const Case& c : std::vector<Case>{{"@click-at 99999,0", "außerhalb der Ansicht"},
                                         {"@click-at fünfzig", "kein Punkt"},
                                         {"@drag-at 1,1", "zwei Punkte"}}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Replay({"WAEHLELINIE", c.action, ""})) << c.action;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
}

TEST_F(WindowTest, TheCommandLineWindowShowsWhatTheHeadlessHostPrints) {
  const std::string copy = dir.filePath("kopie.dxf").toStdString();
  const std::vector<std::string> lines = {"BOM", "SAVEAS " + copy, "@expect-line gespeichert", "OPEN",
                                          "@esc"};
  std::ofstream journal(dir.filePath("test.journal").toStdString());
  for (const std::string& l : lines) journal << l << '\n';
  journal.close();
  QProcess headless;
  headless.setWorkingDirectory(dir.path());
  headless.start(CADHOST_PATH, {"--headless", "--config-dir", dir.filePath("config"), "--script",
                                dir.filePath("test.journal"), QString::fromStdString(drawingPath)});
  ASSERT_TRUE(headless.waitForFinished(60000));
  ASSERT_EQ(headless.exitCode(), 0) << headless.readAllStandardError().toStdString();
  const QString printed = QString::fromUtf8(headless.readAllStandardOutput());

  ASSERT_TRUE(Replay(lines));
  const QString shown = window.commandLine()->HistoryText() + "\n" + window.commandLine()->PromptText();
  EXPECT_EQ(shown.toStdString(), printed.toStdString());
}

TEST_F(WindowTest, TheTitleNamesTheDrawingAndMarksUnsavedChanges) {
  const std::string copy = dir.filePath("kopie.dxf").toStdString();
  ASSERT_TRUE(Replay({}));
  window.BeforeInput();
  EXPECT_EQ(window.windowTitle().toStdString(), "test.dxf[*] - cadhost");
  EXPECT_FALSE(window.isWindowModified());
  const size_t before = window.view()->scene().entities().size();

  ASSERT_TRUE(Replay({"NEUELINIE"}));
  window.BeforeInput();
  EXPECT_TRUE(window.isWindowModified());
  EXPECT_EQ(window.view()->scene().entities().size(), before + 1);  // drawn again

  ASSERT_TRUE(Replay({"NEUELINIE", "SAVEAS " + copy}));
  window.BeforeInput();
  EXPECT_FALSE(window.isWindowModified());
  EXPECT_EQ(window.windowTitle().toStdString(), "kopie.dxf[*] - cadhost");
}

// Drawings of other versions and encodings are drawn like any other; a damaged one opens
// repaired, and the status bar says how many repairs were made.
TEST_F(WindowTest, OtherVersionsAreDrawnAndRepairsAreCountedInTheStatusBar) {
  const std::string data = std::string(EXAMPLES_DIR) + "/../tests/platform/cad/dxf/data/";
  for (const char* name : {"versions_R12.dxf", "versions_R12_bin.dxf", "versions_R2018_bin.dxf"}) {
    SCOPED_TRACE(name);
    std::ifstream in(data + name, std::ios::binary);
    std::ofstream(drawingPath, std::ios::binary) << in.rdbuf();
    ASSERT_TRUE(Replay({}));
    window.BeforeInput();
    // Line, circle, arc, text, polyline and the block's circle and attributes.
    EXPECT_GE(window.view()->scene().entities().size(), 6u);
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
  }
  std::string damaged = dxf.Text();
  const std::string handle = "\n  5\n" + line + "\n";
  damaged.replace(damaged.find(handle), handle.size(), "\n  5\n\n");  // an empty handle
  std::ofstream(drawingPath, std::ios::binary) << damaged;
  ASSERT_TRUE(Replay({}));
  window.BeforeInput();
  EXPECT_NE(Transcript().find("leeres Handle ersetzt"), std::string::npos) << Transcript();
  EXPECT_EQ(window.view()->scene().entities().size(), 2u);
  EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), "Zeichnung repariert: 1 Fehler behoben");
}

// Arcs of 1e20, 1e300 and a billion degrees and the most negative colours open in the window
// as in the headless host: drawn, one turn each, and pictured.
TEST_F(WindowTest, HostileArcsAndColoursOpenAndAreDrawn) {
  TestDxf hostile;
  hostile.Layer("TIEF", std::numeric_limits<int>::min());
  hostile.Arc(0, 0, 10, 1e20, 360, "TIEF");
  hostile.Arc(0, 0, 20, 1e300, 0);
  hostile.Arc(0, 0, 30, 0, 1e9, "0", std::numeric_limits<int>::min());
  std::ofstream(drawingPath, std::ios::binary) << hostile.Text();
  ASSERT_TRUE(Replay({"NEUELINIE"}));
  const cadhost::DrawingScene& scene = window.view()->scene();
  ASSERT_EQ(scene.entities().size(), 4u);  // three arcs and the new line
  for (const cadhost::SceneItem& item : scene.items()) {
    if (item.kind == cadhost::SceneItem::Arc) {
      EXPECT_LE(scene.arcs()[item.first].sweep, 2 * std::numbers::pi);
    }
  }
  QImage image(window.view()->size(), QImage::Format_RGB32);
  window.view()->Render(image);
  EXPECT_FALSE(image.isNull());
}

// A few kilobytes whose blocks insert each other ten times over, nine levels deep, open in
// the window: what does not fit is drawn as boxes, and the command line says so once.
TEST_F(WindowTest, BlocksBeyondTheScenesBudgetAreToldOnceOnTheCommandLine) {
  TestDxf fanOut;
  fanOut.BeginBlock("B9");
  fanOut.Line(0, 0, 1, 1);
  fanOut.EndBlock();
  for (int level = 8; level >= 0; --level) {
    fanOut.BeginBlock("B" + std::to_string(level));
    for (int i = 0; i < 10; ++i) fanOut.Insert("B" + std::to_string(level + 1), i * 2, 0);
    fanOut.EndBlock();
  }
  fanOut.Insert("B0", 0, 0);
  std::ofstream(drawingPath, std::ios::binary) << fanOut.Text();

  ASSERT_TRUE(Replay({"NEUELINIE", "NEUELINIE"}));
  const std::string out = Transcript();
  const std::string told = "nur als Umriss ihres Blocks gezeigt";
  const size_t first = out.find(told);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(told, first + 1), std::string::npos) << out;
  EXPECT_GT(window.view()->scene().boxedInserts(), 0u);
}

TEST_F(WindowTest, DialogsAreChildrenOfTheDrawingViewWhileTheWindowIsTheHosts) {
  {
    const cadhost::WindowSession session(window, cadhost::ScriptedInput({}));
    EXPECT_EQ(acedGetAcadDwgView(), static_cast<void*>(window.view()));
  }
  EXPECT_EQ(acedGetAcadDwgView(), nullptr);
}

TEST_F(WindowTest, ShotWithNoDialogOpenPicturesTheMainWindow) {
  const std::string file = dir.filePath("haupt.png").toStdString();
  ASSERT_TRUE(Replay({"@shot " + file}));
  const QImage image(QString::fromStdString(file));
  EXPECT_EQ(image.size(), window.size());
  // The red line is in the picture, in the drawing view.
  const QPoint at = window.view()->mapTo(&window, window.view()->ToPixel({50, 0}).toPoint());
  EXPECT_EQ(image.pixel(at), qRgb(255, 0, 0));
}

TEST_F(WindowTest, MenuFilesAddTheirPullDownMenusWhoseItemsRunTheirCommands) {
  const std::string menu = dir.filePath("test.mns").toStdString();
  std::ofstream(menu) << "***MENUGROUP=TEST\n"
                         "***POP1\n"
                         "**TEST\n"
                         "ID_Test     [&Prüfen]\n"
                         "ID_Zaehlen  [&Zählen]^C^CZAEHLE\n"
                         "            [--]\n"
                         "            [->&Mehr]\n"
                         "ID_Stueck   [<-&Stückliste]^C^CBOM\n"
                         "ID_Aus      [~Gesperrt]^C^CZAEHLE\n"
                         "***TOOLBARS\n"
                         "**TB [_Toolbar(\"Test\")]\n";
  ASSERT_TRUE(Replay({"MENULOAD " + menu, "@expect-line geladen"}));
  const QList<QAction*> bar = window.menuBar()->actions();
  ASSERT_EQ(bar.size(), 3);
  EXPECT_EQ(bar[0]->text().toStdString(), "&Datei");
  EXPECT_EQ(bar[1]->text().toStdString(), "&Bearbeiten");
  EXPECT_EQ(bar[2]->text().toStdString(), "&Prüfen");
  const QList<QAction*> items = bar[2]->menu()->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->text().toStdString(), "&Zählen");
  EXPECT_TRUE(items[1]->isSeparator());
  ASSERT_NE(items[2]->menu(), nullptr);
  EXPECT_EQ(items[2]->menu()->actions().at(0)->text().toStdString(), "&Stückliste");
  EXPECT_FALSE(items[3]->isEnabled());

  {  // The item runs ZAEHLE on the command line, as typed.
    const cadhost::WindowSession session(window, cadhost::ScriptedInput({"@expect-line Gezählt."}));
    items[0]->trigger();
    EXPECT_TRUE(cadhost::RunCommandLoop());
  }
  EXPECT_NE(window.commandLine()->HistoryText().indexOf("Befehl: ZAEHLE"), -1);
}

// Menu files as large as a menu may be go into the menu bar; beyond that (a hundred
// thousand levels, a million items) the window is left as it was and the command line
// says why.
TEST_F(WindowTest, MenuFilesBeyondTheLimitsLeaveTheMenuBarAsItWas) {
  auto write = [&](const std::string& name, const std::string& text) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  };
  std::string largest;
  for (size_t menu = 0; menu < cadhost::kMaxPullDowns; ++menu) {
    largest += "***POP" + std::to_string(menu + 1) + "\n[M" + std::to_string(menu) + "]\n";
    for (int level = 0; level < cadhost::kMaxMenuDepth; ++level) largest += "[->Ebene]\n";
    for (size_t i = 0; i < cadhost::kMaxMenuItems / cadhost::kMaxPullDowns - 8; ++i) largest += "[x]X\n";
  }
  std::string deep = "***POP1\n[Tief]\n", many = "***POP1\n[Viel]\n";
  for (int i = 0; i < 100'000; ++i) deep += "[->Ebene]\n";
  for (int i = 0; i < 1'000'000; ++i) many += "[x]X\n";
  const std::string largestPath = write("groesste.mns", largest);
  const std::string deepPath = write("tief.mns", deep);
  const std::string manyPath = write("viel.mns", many);

  ASSERT_TRUE(Replay({"MENULOAD " + deepPath, "@expect-line kann nicht geladen werden: ihre Untermenüs",
                      "MENULOAD " + manyPath, "@expect-line kann nicht geladen werden: sie hat mehr als"}));
  EXPECT_EQ(window.menuBar()->actions().size(), 2);  // "Datei" and "Bearbeiten" alone
  ASSERT_TRUE(Replay({"MENULOAD " + largestPath, "@expect-line geladen"}));
  const QList<QAction*> bar = window.menuBar()->actions();
  ASSERT_EQ(bar.size(), 2 + static_cast<int>(cadhost::kMaxPullDowns));
  const QMenu* menu = bar.back()->menu();
  for (int level = 0; level < cadhost::kMaxMenuDepth; ++level) {
    ASSERT_NE(menu, nullptr);
    menu = menu->actions().at(0)->menu();
  }
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().size(), static_cast<int>(cadhost::kMaxMenuItems / cadhost::kMaxPullDowns - 8));
}

}  // namespace

namespace {

// The configuration dialog steps aside while the title block is picked by a click in the
// drawing view, and comes back with what was picked.
TEST(WindowedHost, TheConfigurationDialogsTitleBlockIsPickedByAClickInTheDrawing) {
  QTemporaryDir dir;
  const QString journal = dir.filePath("pick.journal");
  const QString aside = dir.filePath("beiseite.png");
  std::ofstream(journal.toStdString())
      << "REXKONFIG\n@tab 1\n@click 227\n"
         "@shot " << aside.toStdString() << "\n"
         "@click-at 300,22\n"  // the title block's middle line: one pick ends the prompt
         "@expect 249 SCHRIFTFELD\n@button ok\n";
  QProcess host;
  host.setWorkingDirectory(dir.path());
  host.start(CADHOST_PATH, {"--config-dir", dir.filePath("config"), "--load", ZELVANT_MODULE_PATH,
                            "--script", journal, QString(EXAMPLES_DIR) + "/Welle.dxf"});
  ASSERT_TRUE(host.waitForFinished(120000));
  const std::string out = host.readAllStandardOutput().toStdString();
  EXPECT_EQ(host.exitCode(), 0) << out << host.readAllStandardError().toStdString();
  EXPECT_NE(out.find("1 gefunden"), std::string::npos) << out;
  // While the pick waited, no dialog was open: the picture is the main window's.
  const QImage picture(aside);
  EXPECT_GE(picture.width(), 800) << aside.toStdString();
}

}  // namespace
