#pragma once
// Dialog units become pixels through the dialog font's base units, computed the way the
// original platform computes them: the average width of "A".."Z" "a".."z" rounded to whole
// pixels, and the font's line height. "MS Sans Serif" 8 is replaced by DejaVu Sans
// Condensed at 11 px, which has the same base units, 6 x 13.

#include <QFont>
#include <QRect>
#include <string>

namespace ui {

struct BaseUnits {
  int x = 6;
  int y = 13;
};

// The font a template's FONT statement stands for on this platform.
QFont DialogFont(const std::string& face, int points);
BaseUnits ComputeBaseUnits(const QFont& font);

// Rounds like the platform's MulDiv: value * numerator / denominator, halves away from zero.
int MulDiv(int value, int numerator, int denominator);
int DluToPixelsX(int dlu, BaseUnits units);
int DluToPixelsY(int dlu, BaseUnits units);
QRect DluToPixels(int x, int y, int cx, int cy, BaseUnits units);

}  // namespace ui
