// The drawing view's line rasteriser: which pixels a line sets, clipping at the picture's
// edges, and lines it must leave out without writing outside the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "line_raster.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;  // (column, row)

constexpr uint32_t kInk = 0x00ff8000;

// Draws `line` into an 8 x 6 strip whose first row is the view's row `top`, and returns the
// pixels set.
Pixels Drawn(QLineF line, int top = 0) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::black);
  cadhost::RasterLines(image, top, kInk, {line});
  Pixels set;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == (0xff000000u | kInk)) set.insert({x, y});
    }
  }
  return set;
}

TEST(LineRaster, SetsThePixelsOfTheLineClippedToThePicture) {
  const double huge = 1e12;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    QLineF line;
    int top;
    Pixels expected;
  };
  const std::vector<Case> cases = {
      {"horizontal, both ends", QLineF(1, 2, 4, 2), 0, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
      {"vertical, drawn backwards", QLineF(3, 4.9, 3, 2.2), 0, {{3, 2}, {3, 3}, {3, 4}}},
      {"diagonal", QLineF(0, 0, 3, 3), 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"a point", QLineF(5.5, 1.5, 5.5, 1.5), 0, {{5, 1}}},
      {"in a lower strip", QLineF(1, 12, 2, 12), 10, {{1, 2}, {2, 2}}},
      {"out at the left and right", QLineF(-20, 1, 30, 1), 0,
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
      {"out at the bottom", QLineF(2, 3, 2, 40), 0, {{2, 3}, {2, 4}, {2, 5}}},
      {"huge coordinates across", QLineF(-huge, 0, huge, 0), 0,
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
      {"diagonal through a corner", QLineF(-2, 2, 2, -2), 0, {{0, 0}}},
      {"wholly outside", QLineF(-5, -5, -1, 20), 0, {}},
      {"above the strip", QLineF(0, 3, 7, 3), 10, {}},
      {"not a number", QLineF(nan, 1, 3, 1), 0, {}},
      {"infinite", QLineF(0, 1, std::numeric_limits<double>::infinity(), 1), 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Drawn(c.line, c.top), c.expected) << c.what;
}

// Lines that end just outside the picture after clipping's rounding must not write past
// its rows: many steep lines over the edges of a picture with guard rows around it.
TEST(LineRaster, NeverWritesOutsideThePicture) {
  QImage guarded(20, 14, QImage::Format_RGB32);
  guarded.fill(Qt::black);
  // The inner picture shares the guarded one's rows 2..11 and columns 0..19.
  QImage inner(guarded.scanLine(2), 20, 10, guarded.bytesPerLine(), QImage::Format_RGB32);
  std::vector<QLineF> lines;
  for (int i = 0; i < 400; ++i) {
    const double a = i * 0.0157;
    lines.emplace_back(10 + 30 * std::cos(a), 5 + 30 * std::sin(a), 10 - 30 * std::cos(a), 5 - 30 * std::sin(a));
    lines.emplace_back(-0.3 + i * 0.05, -1e-13, 19.99 - i * 0.05, 10 + 1e-13);
  }
  cadhost::RasterLines(inner, 0, kInk, lines);
  for (const int y : {0, 1, 12, 13}) {
    for (int x = 0; x < guarded.width(); ++x) {
      ASSERT_EQ(guarded.pixel(x, y), 0xff000000u) << x << "," << y;
    }
  }
  EXPECT_EQ(guarded.pixel(10, 7), 0xff000000u | kInk);  // drawn into the shared rows
}

}  // namespace

// Lines held by colour and drawn early when too many are held give the same picture as all
// colours drawn at the end: each pixel keeps the colour that came first as a colour later.
TEST(LineBatches, DrawingEarlyGivesTheSamePictureAsDrawingAtTheEnd) {
  struct Case {
    const char* what;
    int top;
    size_t limit;
    bool manyColours;  // more than a byte of ranks tells: they become two bytes on the way
  };
  const std::vector<Case> cases = {
      {"a line at a time", 0, 0, false},
      {"a few at a time", 0, 7, false},
      {"in a lower strip", 20, 5, false},
      {"more than all", 0, 100000, false},
      {"hundreds of colours, some coming back", 0, 7, true},
  };
  // Crossing lines of four colours, the colours coming back in turn, so that a colour drawn
  // early is crossed later by one that first came before it.
  const uint32_t colours[] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0x00ffff00};
  auto colourOf = [&](int i, bool many) {
    if (!many || i % 3 == 0) return colours[(i / 3 + i % 5) % 4];
    return 0x00010000u * static_cast<uint32_t>(i % 256) + 0x100u * static_cast<uint32_t>(i / 256) + 0x40u;
  };
  auto draw = [&](int top, size_t limit, bool many) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    cadhost::LineBatches batches(image, top, limit);
    for (int i = 0; i < (many ? 600 : 300); ++i) {
      const double a = i * 0.37;
      std::vector<QLineF>& lines = batches.For(colourOf(i, many));
      lines.emplace_back(20 + 25 * std::cos(a), top + 15 + 25 * std::sin(a), 20 - 25 * std::cos(a),
                         top + 15 - 25 * std::sin(a));
      if (i % 4 == 0) lines.emplace_back(i % 40, top, 39 - i % 40, top + 29);
    }
    batches.Draw();
    return image;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(draw(c.top, c.limit, c.manyColours),
              draw(c.top, cadhost::LineBatches::kUnlimited, c.manyColours))
        << c.what;
  }
}
