#pragma once
// How the host sets a scene text on a surface, in the surface's own units (the view's pixels,
// the plotted page's points), y down from the text's anchor: its capital height is the text
// height, its lines stand 5/3 of that apart, and its alignment moves the block of lines. The
// view and the plot both set texts by these rules, so that a plot shows what the view showed.

#include <QPainter>
#include <QPointF>
#include <numbers>

#include "drawing_scene.h"

namespace cadhost {

// The font's pixel size that gives capitals `capHeight` high: DejaVu Sans's capitals are
// about 0.73 of its pixel size.
inline double FontPixelsForCapHeight(double capHeight) { return capHeight / 0.73; }

// How far apart the baselines of a text `capHeight` high stand.
inline double TextLineStep(double capHeight) { return capHeight * 5.0 / 3.0; }

// The first line's baseline, measured down from the anchor, for a text `capHeight` high:
// by its vertical alignment (0 baseline, 1 bottom, 2 middle, 3 top).
inline double FirstBaseline(const SceneText& text, double capHeight) {
  const double blockHeight =
      capHeight + TextLineStep(capHeight) * (static_cast<double>(text.lineCount) - 1);
  return text.vAlign == 3   ? capHeight
         : text.vAlign == 2 ? capHeight - blockHeight / 2
         : text.vAlign == 1 ? capHeight - blockHeight
                            : 0;
}

// Where a line `advance` long begins along the baseline, from the anchor: by the text's
// horizontal alignment (0 left, 1 centre, 2 right).
inline double LineStart(const SceneText& text, double advance) {
  return text.hAlign == 1 ? -advance / 2 : text.hAlign == 2 ? -advance : 0;
}

// A text's own frame on `painter` while the object lives: x along the baseline, y down, the
// anchor at the origin. Only a turned text turns the painter (and restores it at the end):
// each saved state costs a page or a paint, and most texts are not turned.
class TextFrame {
 public:
  TextFrame(QPainter& painter, QPointF anchor, double rotation)
      : painter_(painter), anchor_(anchor), turned_(rotation != 0) {
    if (!turned_) return;
    painter_.save();
    painter_.translate(anchor_);
    painter_.rotate(-rotation * 180.0 / std::numbers::pi);  // the surface's y runs down
  }
  ~TextFrame() {
    if (turned_) painter_.restore();
  }
  TextFrame(const TextFrame&) = delete;
  TextFrame& operator=(const TextFrame&) = delete;

  // Where the point (x, y) of the text's frame is in the painter's coordinates.
  QPointF At(double x, double y) const { return turned_ ? QPointF(x, y) : anchor_ + QPointF(x, y); }

 private:
  QPainter& painter_;
  QPointF anchor_;
  bool turned_;
};

}  // namespace cadhost
