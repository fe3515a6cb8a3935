#pragma once
// One-pixel lines written straight into the rows of a 32-bit picture, for the drawing view's
// mass of short lines: a general painter spends most of its time per line on set-up that
// thin opaque lines in one colour do not need.
//
// A caller may rely on: every line is clipped to the picture (coordinates far outside it,
// even huge ones, cost nothing and write nothing; lines with a coordinate that is not a
// number are left out); a point (x, y) falls in the pixel column floor(x), row floor(y) - top;
// both end pixels are drawn.

#include <QLineF>
#include <QImage>
#include <cstdint>
#include <vector>

namespace cadhost {

// Draws `lines` (view pixel coordinates) in `rgb` into `image`, a strip of the view whose
// first row is the view's row `top`. `image` must be of a 32-bit format (RGB32 or ARGB32).
void RasterLines(QImage& image, int top, uint32_t rgb, const std::vector<QLineF>& lines);

}  // namespace cadhost
