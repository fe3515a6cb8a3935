#pragma once
// How the host sets a scene text on a surface, in the surface's own units (the view's pixels,
// the plotted page's points), y down from the text's anchor: its capital height is the text
// height, its lines stand 5/3 of that apart, and its alignment moves the block of lines. The
// view and the plot both set texts by these rules, so that a plot shows what the view showed.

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
      capHeight + TextLineStep(capHeight) * (static_cast<double>(text.lines.size()) - 1);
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

}  // namespace cadhost
