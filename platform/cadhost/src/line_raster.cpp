#include "line_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace cadhost {
namespace {

// Clips the segment to [0, maxX] x [0, maxY] (Liang-Barsky); false when nothing is left.
bool Clip(double& x0, double& y0, double& x1, double& y1, double maxX, double maxY) {
  const double dx = x1 - x0, dy = y1 - y0;
  double enter = 0, leave = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0, maxX - x0, y0, maxY - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;  // parallel to this edge and outside it
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > leave) return false;
      if (t > enter) enter = t;
    } else {
      if (t < enter) return false;
      if (t < leave) leave = t;
    }
  }
  const double sx = x0, sy = y0;
  x0 = sx + enter * dx;
  y0 = sy + enter * dy;
  x1 = sx + leave * dx;
  y1 = sy + leave * dy;
  return true;
}

}  // namespace

void RasterLines(QImage& image, int top, uint32_t rgb, const std::vector<QLineF>& lines) {
  const int width = image.width(), height = image.height();
  if (width <= 0 || height <= 0 || image.depth() != 32) return;
  const uint32_t pixel = 0xff000000u | rgb;
  uchar* const bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  // Just inside the last column and row, so that floor() stays in the picture.
  const double maxX = width - 1e-6, maxY = height - 1e-6;
  for (const QLineF& line : lines) {
    double x0 = line.x1(), y0 = line.y1() - top, x1 = line.x2(), y1 = line.y2() - top;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) continue;
    if (!Clip(x0, y0, x1, y1, maxX, maxY)) continue;
    // Clipping leaves the ends inside up to rounding; the clamp keeps every pixel of the walk
    // between them in the picture.
    auto column = [&](double x) { return std::clamp(static_cast<int>(std::floor(x)), 0, width - 1); };
    auto row = [&](double y) { return std::clamp(static_cast<int>(std::floor(y)), 0, height - 1); };
    int ax = column(x0), ay = row(y0);
    const int bx = column(x1), by = row(y1);
    // Bresenham: one pixel per step along the longer axis.
    const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    const int stepX = ax < bx ? 1 : -1, stepY = ay < by ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      reinterpret_cast<uint32_t*>(bits + ay * stride)[ax] = pixel;
      if (ax == bx && ay == by) break;
      const int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        ax += stepX;
      }
      if (twice <= dx) {
        error += dx;
        ay += stepY;
      }
    }
  }
}

}  // namespace cadhost
