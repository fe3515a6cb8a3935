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

// `ranks`, when given, holds one rank per pixel of `image` (row by row): a pixel is set only
// where no higher rank was drawn, and takes `rank`.
template <bool kRanked, typename Rank = uint16_t>
void Raster(QImage& image, int top, uint32_t rgb, const std::vector<QLineF>& lines, Rank* ranks,
            Rank rank) {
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
      if constexpr (kRanked) {
        Rank& at = ranks[static_cast<size_t>(ay) * width + ax];
        if (at <= rank) {
          at = rank;
          reinterpret_cast<uint32_t*>(bits + ay * stride)[ax] = pixel;
        }
      } else {
        reinterpret_cast<uint32_t*>(bits + ay * stride)[ax] = pixel;
      }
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

}  // namespace

void RasterLines(QImage& image, int top, uint32_t rgb, const std::vector<QLineF>& lines) {
  Raster<false, uint16_t>(image, top, rgb, lines, nullptr, 0);
}

LineBatches::LineBatches(QImage& strip, int top, size_t limit) : strip_(strip), top_(top), limit_(limit) {}

std::vector<QLineF>& LineBatches::For(uint32_t rgb) {
  if (last_ < batches_.size()) held_ += batches_[last_].second.size() - handedOut_;
  // Ranks are 16 bits: with more colours than that (which colour numbers cannot name) all is
  // held to the end instead.
  if (held_ > limit_ && batches_.size() < std::numeric_limits<uint16_t>::max()) DrawHeld();
  size_t found = last_;
  if (found >= batches_.size() || batches_[found].first != rgb) {
    found = 0;
    while (found < batches_.size() && batches_[found].first != rgb) ++found;
    if (found == batches_.size()) batches_.emplace_back(rgb, std::vector<QLineF>{});
  }
  last_ = found;
  handedOut_ = batches_[found].second.size();
  return batches_[found].second;
}

void LineBatches::Draw() {
  if (ranks_.empty() && narrowRanks_.empty()) {  // nothing drawn yet: each colour over the ones before
    for (const auto& [rgb, lines] : batches_) RasterLines(strip_, top_, rgb, lines);
    return;
  }
  DrawHeld();
}

void LineBatches::DrawHeld() {
  const size_t pixels = static_cast<size_t>(std::max(0, strip_.width())) * std::max(0, strip_.height());
  // Ranks of a byte while the colours are few (as they are in most drawings), of two bytes
  // from the first round with more; the ranks drawn so far carry over.
  const bool narrow = ranks_.empty() && batches_.size() <= std::numeric_limits<uint8_t>::max();
  if (narrow && narrowRanks_.empty()) narrowRanks_.assign(pixels, 0);
  if (!narrow && ranks_.empty()) {
    if (narrowRanks_.empty()) {
      ranks_.assign(pixels, 0);
    } else {
      ranks_.assign(narrowRanks_.begin(), narrowRanks_.end());
      std::vector<uint8_t>().swap(narrowRanks_);
    }
  }
  for (size_t i = 0; i < batches_.size(); ++i) {
    std::vector<QLineF>& lines = batches_[i].second;
    if (narrow) {
      Raster<true, uint8_t>(strip_, top_, batches_[i].first, lines, narrowRanks_.data(), static_cast<uint8_t>(i + 1));
    } else {
      Raster<true, uint16_t>(strip_, top_, batches_[i].first, lines, ranks_.data(), static_cast<uint16_t>(i + 1));
    }
    std::vector<QLineF>().swap(lines);  // what one colour held is not kept for the next round
  }
  held_ = 0;
  handedOut_ = 0;
}

}  // namespace cadhost
