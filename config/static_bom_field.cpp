/*
 * Paints a label's text with its own font copy and colour: PreSubclassWindow fills the font that
 * OnPaint later reads, and MarkNotAvailable changes the colour and asks for a repaint.
 */
#include "config/static_bom_field.h"

#include <QLabel>
#include <QPainter>

void CStaticBomField::PreSubclassWindow() {
  auto* label = qobject_cast<QLabel*>(GetSafeHwnd());
  if (label == nullptr) return;
  font_ = label->font();
  font_.setUnderline(false);
  // The label only shows; clicks go through to nothing.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CStaticBomField::MarkNotAvailable(CWnd& dialog, int editId) {
  color_ = QColor(255, 0, 0);
  Invalidate();
  if (CWnd* edit = dialog.GetDlgItem(editId)) edit->EnableWindow(false);
}

bool CStaticBomField::OnPaint(QPainter& painter) {
  auto* label = qobject_cast<QLabel*>(GetSafeHwnd());
  if (label == nullptr) return false;
  painter.setFont(font_);
  painter.setPen(color_);
  int flags = static_cast<int>(label->alignment());
  // Alignment alone would draw a long text on one line, so the label's wrap setting is added.
  if (label->wordWrap()) flags |= Qt::TextWordWrap;
  painter.drawText(label->contentsRect(), flags, label->text());
  return true;
}
