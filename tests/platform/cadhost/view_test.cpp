// The drawing view offscreen: what it draws where, zoom and pan around the cursor, and
// picking by click and window with the mouse.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include "cadhost_test_support.h"
#include "drawing_view.h"

namespace {

using cadhost::DrawingScene;
using cadhost::DrawingView;
using cadhost::ScenePoint;
using hosttest::TestDxf;

const ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new hosttest::QtEnvironment);

// A red line along y=0, a green circle above it, and a line on a layer that is off.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dxf.Layer("ROT", 1);
    dxf.Layer("AUS", -5);
    line = dxf.Line(0, 0, 100, 0, "ROT");
    circle = dxf.Circle(50, 25, 10, "0", 3);
    hidden = dxf.Line(0, 40, 100, 40, "AUS");
    drawing = dxf.Read();
    view.resize(400, 300);
    view.SetScene(std::make_shared<DrawingScene>(hosttest::SceneOf(*drawing)), true);
  }

  QRgb PixelAt(const QImage& image, ScenePoint at) const {
    const QPoint p = view.ToPixel(at).toPoint();
    return image.pixel(std::clamp(p.x(), 0, image.width() - 1), std::clamp(p.y(), 0, image.height() - 1));
  }

  QImage Picture() const {
    QImage image(view.size(), QImage::Format_RGB32);
    view.Render(image);
    return image;
  }

  void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
  }

  TestDxf dxf;
  std::string line, circle, hidden;
  std::unique_ptr<dxf::Drawing> drawing;
  DrawingView view;
};

TEST_F(ViewTest, DrawsVisibleEntitiesInTheirColoursAndLeavesTheRestEmpty) {
  const QImage image = Picture();
  const QRgb background = image.pixel(2, 2);
  EXPECT_EQ(PixelAt(image, {50, 0}), qRgb(255, 0, 0));   // the red line
  EXPECT_EQ(PixelAt(image, {20, 0}), qRgb(255, 0, 0));
  EXPECT_EQ(PixelAt(image, {50, 35}), qRgb(0, 255, 0));  // top of the circle
  EXPECT_EQ(PixelAt(image, {50, 25}), background);       // its centre
  EXPECT_EQ(PixelAt(image, {50, 12}), background);       // between line and circle
  EXPECT_EQ(PixelAt(image, {50, 40}), background);       // the line on the layer that is off
}

TEST_F(ViewTest, OpensAtTheExtentsOfTheVisibleEntities) {
  // The extents run from (0,0) to (100,35): all of it inside, its centre in the middle.
  const cadhost::SceneBox area = view.VisibleArea();
  EXPECT_LE(area.minX, 0);
  EXPECT_GE(area.maxX, 100);
  EXPECT_LE(area.minY, 0);
  EXPECT_GE(area.maxY, 35);
  EXPECT_LT(area.maxY, 60);  // the line that is not shown does not count
  EXPECT_NEAR(view.center().x, 50, 1e-9);
  EXPECT_NEAR(view.center().y, 17.5, 1e-9);
}

TEST_F(ViewTest, ZoomAndPanKeepThePointUnderTheCursor) {
  const QPointF cursor(123, 77);
  const ScenePoint before = view.ToDrawing(cursor);
  const double scale = view.scale();
  QWheelEvent wheel(cursor, view.mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  EXPECT_NEAR(view.scale(), scale * 1.25, 1e-9);
  EXPECT_NEAR(view.ToDrawing(cursor).x, before.x, 1e-9);
  EXPECT_NEAR(view.ToDrawing(cursor).y, before.y, 1e-9);

  // A middle-button drag moves the drawing with the mouse.
  const ScenePoint under = view.ToDrawing({200, 150});
  Mouse(QEvent::MouseButtonPress, {200, 150}, Qt::MiddleButton, Qt::MiddleButton);
  Mouse(QEvent::MouseMove, {230, 140}, Qt::NoButton, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, {230, 140}, Qt::MiddleButton, Qt::NoButton);
  EXPECT_NEAR(view.ToDrawing({230, 140}).x, under.x, 1e-9);
  EXPECT_NEAR(view.ToDrawing({230, 140}).y, under.y, 1e-9);

  // A middle double click goes back to the extents.
  Mouse(QEvent::MouseButtonDblClick, {10, 10}, Qt::MiddleButton, Qt::MiddleButton);
  EXPECT_NEAR(view.scale(), scale, 1e-9);
  EXPECT_NEAR(view.center().y, 17.5, 1e-9);
}

TEST_F(ViewTest, ClicksAndWindowsPickOnlyWhileASelectionWaits) {
  std::vector<std::vector<uint64_t>> picks;
  view.onPick = [&](const std::vector<uint64_t>& handles) { picks.push_back(handles); };
  auto click = [&](ScenePoint at) {
    const QPointF p = view.ToPixel(at);
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  };
  auto drag = [&](ScenePoint from, ScenePoint to) {
    Mouse(QEvent::MouseButtonPress, view.ToPixel(from), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, view.ToPixel(to), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, view.ToPixel(to), Qt::LeftButton, Qt::NoButton);
  };
  click({30, 0});
  EXPECT_TRUE(picks.empty());  // no selection prompt

  view.SetPicking(true);
  const double pixel = 1 / view.scale();
  click({30, 2 * pixel});     // within the tolerance of the line
  click({50, 35 + 3 * pixel});  // the circle's top
  click({50, 25});              // empty: no pick
  click({50, 40});              // the line that is not shown
  drag({-1, -1}, {101, 1});     // a window round the line alone
  drag({101, 1}, {-1, -1});     // the same band crossing: it meets the line alone
  drag({101, 36}, {49, 34});    // crossing the circle's top
  const uint64_t l = TestDxf::HandleValue(line), c = TestDxf::HandleValue(circle);
  EXPECT_EQ(picks, (std::vector<std::vector<uint64_t>>{{l}, {c}, {l}, {l}, {c}}));
}

TEST_F(ViewTest, HighlightedEntitiesAreDrawnDashedInTheHighlightColour) {
  view.Highlight(TestDxf::HandleValue(line));
  EXPECT_TRUE(view.IsHighlighted(TestDxf::HandleValue(line)));
  const QImage image = Picture();
  int highlighted = 0, red = 0;
  for (int x = static_cast<int>(view.ToPixel({1, 0}).x()); x < view.ToPixel({99, 0}).x(); ++x) {
    const QRgb p = image.pixel(x, static_cast<int>(view.ToPixel({0, 0}).y()));
    highlighted += p == qRgb(120, 190, 255);
    red += p == qRgb(255, 0, 0);
  }
  EXPECT_GT(highlighted, 20);
  EXPECT_GT(red, 20);  // dashed: the line shows between the dashes
  view.ClearHighlight();
  EXPECT_FALSE(view.IsHighlighted(TestDxf::HandleValue(line)));
}

}  // namespace

namespace {

// Texts are drawn as letters inside their box, in their colour, turned texts turned about
// their anchor; smaller ones as a line.
TEST(ViewText, LargeTextsShowTheirLettersSmallOnesALine) {
  TestDxf dxf;
  dxf.Text(0, 0, 10, "HHHH", "0", 2);        // yellow, 10 units high
  dxf.Text(0, -30, 0.5, "kleiner Text", "0", 6);  // magenta, far below 4 pixels
  dxf.Text(45, -20, 10, "HHHH", "0", 4, 90);  // cyan, reading upwards
  dxf.Line(-5, -40, 60, 20);
  const auto drawing = dxf.Read();
  DrawingView view;
  view.resize(400, 300);
  view.SetScene(std::make_shared<DrawingScene>(hosttest::SceneOf(*drawing)), true);
  QImage image(view.size(), QImage::Format_RGB32);
  view.Render(image);
  auto count = [&](QRgb color, ScenePoint from, ScenePoint to) {
    const QRect area = QRectF(view.ToPixel(from), view.ToPixel(to)).normalized().toRect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == color;
    }
    return n;
  };
  // The letters lie between the baseline and the cap height, not above it.
  EXPECT_GT(count(qRgb(255, 255, 0), {0, 0.5}, {24, 9.5}), 50);
  EXPECT_EQ(count(qRgb(255, 255, 0), {0, 13}, {24, 20}), 0);
  // The turned text runs up from its anchor with its letters to the left of it, not to the right.
  EXPECT_GT(count(qRgb(0, 255, 255), {35.5, -19}, {44.5, 3}), 50);
  EXPECT_EQ(count(qRgb(0, 255, 255), {46, -19}, {58, -11}), 0);
  // The small text is a line across its middle.
  EXPECT_GT(count(qRgb(255, 0, 255), {0, -30}, {4, -29.5}), 3);
}

}  // namespace

namespace {

// An arc from 0 to a billion degrees is the arc from 0 to 280 degrees: drawn in one turn,
// not in millions.
TEST(DrawingViewArcs, AnArcOfManyTurnsIsDrawnAsOne) {
  TestDxf dxf;
  dxf.Arc(0, 0, 100, 0, 1e9, "0", 3);
  const auto drawing = dxf.Read();
  DrawingView view;
  view.resize(400, 400);
  view.SetScene(std::make_shared<DrawingScene>(hosttest::SceneOf(*drawing)), true);
  QImage image(view.size(), QImage::Format_RGB32);
  view.Render(image);
  // Whether the arc's colour is within a pixel of the point at that angle on its circle.
  auto drawnAt = [&](double degrees) {
    const double angle = degrees * std::numbers::pi / 180;
    const QPoint p = view.ToPixel({100 * std::cos(angle), 100 * std::sin(angle)}).toPoint();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const QPoint q(std::clamp(p.x() + dx, 0, 399), std::clamp(p.y() + dy, 0, 399));
        if (image.pixel(q) == qRgb(0, 255, 0)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(drawnAt(100));
  EXPECT_TRUE(drawnAt(270));
  EXPECT_FALSE(drawnAt(320));  // beyond its end at 280 degrees
}

}  // namespace

namespace {

// The box of a highlighted text or attribute goes round all of its letters, drawn in the
// view's own font: every letter pixel lies inside the highlight's outermost pixels.
TEST(ViewHighlight, ATextOrAttributeGetsOneBoxRoundItsWholeText) {
  TestDxf dxf;
  dxf.BeginBlock("SCHILD");
  dxf.Line(0, 0, 5, 0);
  dxf.EndBlock();
  const std::string text = dxf.Text(0, 0, 8, "WWWWWWWWWWWWWW", "0", 2);
  const std::string insert =
      dxf.Insert("SCHILD", 0, -40, 1, 0, "0", 256, {{"BENENNUNG", "MMMMMMMMMMMMMMMMMMMM", 0, -40, false}});
  const auto drawing = dxf.Read();
  for (const std::string& handle : {text, insert}) {
    DrawingView view;
    view.resize(800, 400);
    view.SetScene(std::make_shared<DrawingScene>(hosttest::SceneOf(*drawing)), true);
    QImage plain(view.size(), QImage::Format_RGB32);
    view.Render(plain);
    view.Highlight(TestDxf::HandleValue(handle));
    QImage marked(view.size(), QImage::Format_RGB32);
    view.Render(marked);
    // The letters of the highlighted text (yellow or white, where the highlight is not),
    // and the box round them.
    const QRgb letters = handle == text ? qRgb(255, 255, 0) : qRgb(255, 255, 255);
    const double middle = view.ToPixel({0, handle == text ? 4.0 : -36.0}).y();
    QRect glyphs, box;
    for (int y = 0; y < view.height(); ++y) {
      for (int x = 0; x < view.width(); ++x) {
        if (std::abs(y - middle) < 30 && plain.pixel(x, y) == letters) glyphs |= QRect(x, y, 1, 1);
        if (marked.pixel(x, y) == qRgb(120, 190, 255)) box |= QRect(x, y, 1, 1);
      }
    }
    ASSERT_FALSE(glyphs.isEmpty()) << handle;
    EXPECT_TRUE(box.adjusted(1, 1, -1, -1).contains(glyphs)) << handle << ": box " << box.x() << "," << box.y()
                                                             << " " << box.width() << "x" << box.height()
                                                             << ", letters " << glyphs.x() << "," << glyphs.y()
                                                             << " " << glyphs.width() << "x" << glyphs.height();
    // One box, not wider than the text by much.
    EXPECT_LT(box.width(), glyphs.width() + 20) << handle;
  }
}

// A crosshair across the whole view follows the mouse; pictures of the view leave it out.
TEST(ViewCrosshair, LinesAcrossTheViewThroughTheMouse) {
  DrawingView view;
  view.resize(400, 300);
  view.show();
  const QPointF at(123, 77);
  QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  const QImage shown = view.grab().toImage();
  const QRgb line = shown.pixel(5, 77);
  EXPECT_NE(line, shown.pixel(5, 60));  // the background
  EXPECT_EQ(shown.pixel(395, 77), line);
  EXPECT_EQ(shown.pixel(123, 3), line);
  EXPECT_EQ(shown.pixel(123, 296), line);
  QImage picture(view.size(), QImage::Format_RGB32);
  view.Render(picture);
  EXPECT_EQ(picture.pixel(5, 77), picture.pixel(5, 60));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&view, &leave);
  EXPECT_EQ(view.grab().toImage().pixel(5, 77), shown.pixel(5, 60));
}

}  // namespace
