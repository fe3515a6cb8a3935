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
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace cadhost {

// Draws `lines` (view pixel coordinates) in `rgb` into `image`, a strip of the view whose
// first row is the view's row `top`. `image` must be of a 32-bit format (RGB32 or ARGB32).
void RasterLines(QImage& image, int top, uint32_t rgb, const std::vector<QLineF>& lines);

// Lines gathered by colour and drawn colour after colour, in the order each colour first
// came, into a strip of the view whose first row is the view's row `top`.
//
// A caller may rely on: the picture is the same as if every colour's lines were drawn in one
// call at the end (Draw), whatever `limit` is; at most about `limit` lines are held at once
// (plus those of the item being added): when more come, what is held is drawn at once and a
// rank per pixel of the strip keeps each pixel in the colour that would have been drawn last.
class LineBatches {
 public:
  static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

  LineBatches(QImage& strip, int top, size_t limit = kUnlimited);
  // The lines of colour `rgb`, to append to until the next call.
  std::vector<QLineF>& For(uint32_t rgb);
  // Draws whatever is held.
  void Draw();

 private:
  void DrawHeld();

  QImage& strip_;
  int top_;
  size_t limit_;
  std::vector<std::pair<uint32_t, std::vector<QLineF>>> batches_;
  size_t last_ = 0;
  size_t held_ = 0;        // lines held, not counting those added since the last For()
  size_t handedOut_ = 0;   // size of batches_[last_] when For() handed it out
  // Per pixel: 1 + the batch drawn there last; once drawn early. A byte each while there
  // are at most 255 batches, two bytes from then on.
  std::vector<uint8_t> narrowRanks_;
  std::vector<uint16_t> ranks_;
};

}  // namespace cadhost
