/*
 * Converts a template's font and dialog units into pixels: the font yields the base units, and
 * MulDiv scales coordinates by them with rounding.
 */
#include "ui/dialog_units.h"

#include <QFontMetrics>
#include <cstdlib>

namespace ui {

QFont DialogFont(const std::string& face, int points) {
  if (face == "MS Sans Serif" || face == "MS Shell Dlg" || face == "Tahoma") {
    // The metrics of the original dialog font at 8 points, scaled for other sizes.
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(MulDiv(11, points, 8));
    return font;
  }
  QFont font(QString::fromStdString(face));
  // Points become pixels at 96 per inch: 10 points give 13.
  font.setPixelSize(MulDiv(points, 96, 72));
  return font;
}

BaseUnits ComputeBaseUnits(const QFont& font) {
  QFontMetrics metrics(font);
  const QString alphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = metrics.horizontalAdvance(alphabet);
  BaseUnits units;
  // Halves the average width of the 52 letters, rounding up: a width of 338 gives 13, then 7.
  units.x = (width / 26 + 1) / 2;
  units.y = metrics.height();
  return units;
}

// Rounds halves away from zero, so -7 * 1 / 2 gives -4. The product is 64-bit and cannot overflow,
// but the quotient must fit an int.
int MulDiv(int value, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long product = static_cast<long long>(value) * numerator;
  long long half = std::llabs(static_cast<long long>(denominator)) / 2;
  long long rounded = product >= 0 ? (product + half) / denominator
                                   : (product - half) / denominator;
  return static_cast<int>(rounded);
}

// Four horizontal units make one base width: 50 units at base 6 are 75 pixels.
int DluToPixelsX(int dlu, BaseUnits units) { return MulDiv(dlu, units.x, 4); }
int DluToPixelsY(int dlu, BaseUnits units) { return MulDiv(dlu, units.y, 8); }

QRect DluToPixels(int x, int y, int cx, int cy, BaseUnits units) {
  return QRect(DluToPixelsX(x, units), DluToPixelsY(y, units), DluToPixelsX(cx, units),
               DluToPixelsY(cy, units));
}

}  // namespace ui
