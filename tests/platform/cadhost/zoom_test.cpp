// ZOOM, PAN and the right-button window in the main window, replayed as journals: each
// zoom keeps its point or shows its window, Vorher steps back through the views, and a
// right click that does not move asks for the context menu instead of zooming.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <fstream>

#include "cad/commands.h"
#include "cad/documents.h"
#include "cad/editor.h"
#include "cadhost_test_support.h"
#include "drawing_commands.h"
#include "drawing_view.h"
#include "host_commands.h"
#include "main_window.h"
#include "temp_folder.h"
#include "window_replay.h"
#include "window_session.h"
#include "zoom_commands.h"

namespace {

using cadhost::DrawingView;
using cadhost::SceneBox;
using cadhost::ScenePoint;
using hosttest::TestDxf;

const ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new hosttest::QtEnvironment);

struct ViewState {
  ScenePoint center;
  double scale = 0;
};

// The views that the command MERKE noted, in order.
std::vector<ViewState>& Noted() {
  static std::vector<ViewState> noted;
  return noted;
}

// A drawing 400 by 200 units with its diagonals.
class ZoomTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cadhost::RegisterHostCommands();
    acedRegCmds()->addHostCommand("MERKE", "MERKE", [] {
      const DrawingView* view = cadhost::CommandView();
      Noted().push_back({view->center(), view->scale()});
    });
  }

  void SetUp() override {
    dxf.Line(0, 0, 400, 200);
    dxf.Line(0, 200, 400, 0);
    drawingPath = folder.File("zoom.dxf");
    std::ofstream(drawingPath, std::ios::binary) << dxf.Text();
    Noted().clear();
    hosttest::ShowAtTestSize(window);
  }

  bool Replay(std::vector<std::string> lines) {
    return hosttest::ReplayWithDrawing(window, drawingPath, std::move(lines));
  }

  DrawingView& view() { return *window.view(); }

  // Where a drawing point was in the noted view `state`.
  QPointF PixelIn(const ViewState& state, ScenePoint p) {
    return {(p.x - state.center.x) * state.scale + view().width() / 2.0,
            view().height() / 2.0 - (p.y - state.center.y) * state.scale};
  }

  // The window filled the part `fill` of the view along one side and was centred (within
  // two pixels).
  void ExpectShowed(const ViewState& state, const SceneBox& area, const std::string& what,
                    double fill = 1) {
    const QPointF low = PixelIn(state, {area.minX, area.minY});
    const QPointF high = PixelIn(state, {area.maxX, area.maxY});
    EXPECT_NEAR((low.x() + high.x()) / 2, view().width() / 2.0, 2) << what;
    EXPECT_NEAR((low.y() + high.y()) / 2, view().height() / 2.0, 2) << what;
    const double wide = high.x() - low.x(), tall = low.y() - high.y();
    EXPECT_TRUE(std::abs(wide - fill * view().width()) < 2 || std::abs(tall - fill * view().height()) < 2)
        << what << ": " << wide << " x " << tall;
    EXPECT_LE(wide, view().width() + 2) << what;
    EXPECT_LE(tall, view().height() + 2) << what;
  }

  static void ExpectSameView(const ViewState& a, const ViewState& b, const std::string& what) {
    EXPECT_NEAR(a.scale, b.scale, 1e-9 * a.scale) << what;
    EXPECT_NEAR(a.center.x, b.center.x, 1e-6) << what;
    EXPECT_NEAR(a.center.y, b.center.y, 1e-6) << what;
  }

  TempFolder folder;
  TestDxf dxf;
  std::string drawingPath;
  cadhost::MainWindow window;
};

TEST_F(ZoomTest, EachOptionKeepsItsPointOrWindowAndVorherStepsBack) {
  ASSERT_TRUE(Replay({"MERKE",                                  // 0 the extents
                      "ZOOM", "Fenster", "100,50 140,70", "MERKE",  // 1 a typed window
                      "Z", "Fa", "4", "MERKE",                  // 2 four times nearer
                      "_ZOOM", "_Previous", "MERKE",            // 3 back to 1
                      "ZOOM", "Vorher", "MERKE",                // 4 back to 0
                      "ZOOM", "F", "Fenster", "300,0 400,200", "MERKE",  // 5 "F" is ambiguous
                      "ZOOM", "", "MERKE"}))                    // 6 Enter: the extents
      << cadhost::CommandLine::Instance().Transcript();
  const auto& noted = Noted();
  ASSERT_EQ(noted.size(), 7u);
  ExpectShowed(noted[0], {0, 0, 400, 200}, "extents", 0.9);  // with a margin
  ExpectShowed(noted[1], {100, 50, 140, 70}, "typed window");
  EXPECT_NEAR(noted[2].scale, 4 * noted[1].scale, 1e-9 * noted[2].scale);
  EXPECT_NEAR(PixelIn(noted[2], {120, 60}).x(), view().width() / 2.0, 0.5) << "factor keeps the centre";
  ExpectSameView(noted[3], noted[1], "previous of the factor");
  ExpectSameView(noted[4], noted[0], "previous of the window");
  ExpectShowed(noted[5], {300, 0, 400, 200}, "window after an ambiguous answer");
  EXPECT_NE(cadhost::CommandLine::Instance().Transcript().find("Ungültige Option."), std::string::npos);
  ExpectSameView(noted[6], noted[0], "extents again");
}

TEST_F(ZoomTest, VorherGoesBackTenViewsAtMost) {
  std::vector<std::string> lines;
  for (int i = 0; i < 12; ++i) lines.insert(lines.end(), {"ZOOM", "Faktor", "2"});
  for (int i = 0; i < 11; ++i) lines.insert(lines.end(), {"ZOOM", "Vorher", "MERKE"});
  ASSERT_TRUE(Replay(lines));
  const auto& noted = Noted();
  ASSERT_EQ(noted.size(), 11u);
  // The first step back shows the view after eleven factors, the tenth the one after two;
  // the eleventh finds none.
  EXPECT_NEAR(noted[9].scale / noted[0].scale, 1.0 / 512, 1e-12);
  ExpectSameView(noted[10], noted[9], "no eleventh view");
  EXPECT_NE(cadhost::CommandLine::Instance().Transcript().find("Keine vorherige Ansicht."), std::string::npos);
}

TEST_F(ZoomTest, RightDragZoomsToItsWindowAndARightClickAsksForTheMenu) {
  int menus = 0;
  QObject::connect(&view(), &DrawingView::contextMenuRequested, [&menus](QPoint) { ++menus; });
  ASSERT_TRUE(Replay({"@rdrag-at 100,40 180,90", "MERKE", "ZOOM", "V", "MERKE"}));
  ASSERT_EQ(Noted().size(), 2u);
  ExpectShowed(Noted()[0], {100, 40, 180, 90}, "right drag");
  ExpectShowed(Noted()[1], {0, 0, 400, 200}, "back to the extents", 0.9);  // it was one view step
  EXPECT_EQ(menus, 0);

  // Pressed and released within a few pixels: no zoom, the menu's signal instead.
  const ViewState before{view().center(), view().scale()};
  const QPointF at(300, 200);
  for (const QPointF& release : {at, at + QPointF(3, 2)}) {
    QMouseEvent press(QEvent::MouseButtonPress, at, view().mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view(), &press);
    QMouseEvent up(QEvent::MouseButtonRelease, release, view().mapToGlobal(release), Qt::RightButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view(), &up);
  }
  EXPECT_EQ(menus, 2);
  ExpectSameView({view().center(), view().scale()}, before, "a right click does not zoom");
}

TEST_F(ZoomTest, PanMovesByTypedDisplacementsOrALeftDragAndWindowsAnswerTheFensterPrompt) {
  ASSERT_TRUE(Replay({"MERKE", "PAN", "10,-5", "@drag-at 200,100 150,100", "", "MERKE",
                      "ZOOM", "Fenster", "@drag-at 50,20 90,60", "MERKE", "MERKE"}))
      << cadhost::CommandLine::Instance().Transcript();
  const auto& noted = Noted();
  ASSERT_EQ(noted.size(), 4u);
  // The drawing moved 10 right and 5 down, then the drag moved it 50 units to the left.
  EXPECT_NEAR(noted[1].center.x, noted[0].center.x - 10 + 50, 1e-6);
  EXPECT_NEAR(noted[1].center.y, noted[0].center.y + 5, 1e-6);
  ExpectShowed(noted[2], {50, 20, 90, 60}, "window dragged at the prompt");
  // The drag ended with the prompt: left drags outside prompts change nothing.
  ExpectSameView(noted[3], noted[2], "after the prompt");
}

// A point prompt takes a click in the view as the point under the cursor, or a typed point;
// a drag answers nothing, and once the prompt is over clicks give no points.
TEST_F(ZoomTest, APointPromptTakesAClickOrATypedPoint) {
  static std::vector<ScenePoint> points;
  points.clear();
  acedRegCmds()->addHostCommand("PUNKTE", "PUNKTE", [] {
    ScenePoint point;
    while (cadhost::AskPoint("\nPunkt: ", point)) points.push_back(point);
  });
  ASSERT_TRUE(Replay({"PUNKTE", "@click-at 100,50", "@drag-at 10,10 60,60", "250.5,20", "@click-at 300,150", "",
                      "@click-at 200,100", "MERKE"}))
      << cadhost::CommandLine::Instance().Transcript();
  ASSERT_EQ(points.size(), 3u) << cadhost::CommandLine::Instance().Transcript();
  const double pixel = 1 / view().scale();
  EXPECT_NEAR(points[0].x, 100, pixel);
  EXPECT_NEAR(points[0].y, 50, pixel);
  EXPECT_EQ(points[1].x, 250.5);
  EXPECT_EQ(points[1].y, 20);
  EXPECT_NEAR(points[2].x, 300, pixel);
  EXPECT_NEAR(points[2].y, 150, pixel);
  EXPECT_EQ(Noted().size(), 1u);  // the click after the prompt ran no command
}

TEST(ZoomWindowText, TwoCornersMakeAWindow) {
  struct Case {
    const char* text;
    bool valid;
  };
  for (const Case& c : std::vector<Case>{{"0,0 10,5", true}, {" 10,5;0,0 ", true}, {"1.5,2 -3,-4", true},
                                         {"0,0", false}, {"0,0 0,5", false}, {"a,b c,d", false},
                                         {"0,0 10", false}, {"", false}}) {
    SceneBox area;
    EXPECT_EQ(cadhost::ParseWindow(c.text, area), c.valid) << c.text;
  }
  SceneBox area;
  ASSERT_TRUE(cadhost::ParseWindow("10,5 0,-1", area));
  EXPECT_EQ(area.minX, 0);
  EXPECT_EQ(area.maxY, 5);
}

}  // namespace
