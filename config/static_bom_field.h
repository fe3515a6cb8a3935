#pragma once
// CStaticBomField: the label beside a column edit of the part references tab. It draws its
// text in a colour of its own (black at first) with a copy of the label's font without
// underline, on a transparent background, and can mark its BOM property as not available:
// red text and the property's column edit disabled. It takes no mouse input.

#include <QColor>
#include <QFont>

#include "ui/controls.h"

class CStaticBomField : public CStatic {
 public:
  CStaticBomField() = default;

  // Red text, redrawn, and the edit `editId` of `dialog` disabled.
  void MarkNotAvailable(CWnd& dialog, int editId);
  const QColor& TextColor() const { return color_; }

  bool OnPaint(QPainter& painter) override;
  // Attached to the template's label: takes the font copy.
  void PreSubclassWindow() override;

 private:
  QColor color_{0, 0, 0};
  QFont font_;
};
