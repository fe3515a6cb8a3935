#include "widgets.h"

#include <QCalendarWidget>
#include <QEvent>
#include <cstdint>
#include <cstdlib>

namespace ui::detail {

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
  setValidator(new Rules(this));
  connect(this, &QLineEdit::textChanged, this,
          [this](const QString& text) { acceptedLength_ = static_cast<int>(text.size()); });
}

QValidator::State EditBox::Rules::validate(QString& input, int& /*pos*/) const {
  if (edit_->upper_) input = input.toUpper();
  // Typing may not go beyond the limit; a text the program set longer may be shortened.
  if (edit_->limit_ > 0 && input.size() > edit_->limit_ && input.size() > edit_->acceptedLength_) {
    return Invalid;
  }
  return Acceptable;
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  Apply();
}

void ProgressBar::SetRangeOf(int lo, int hi) {
  lower = lo;
  upper = hi;
  Apply();
}

void ProgressBar::SetPosition(int p) {
  position = p;
  // Every value handed to the bar costs a query of the style, even when nothing is painted.
  // A move of less than one pixel's worth shows nothing, so the bar takes the new value once
  // the moves since the last one add up to a pixel, or at either end of the range.
  if (upper > lower && p > lower && p < upper) {
    const int64_t moved = std::abs(static_cast<int64_t>(p) - value());
    if (moved * std::max(1, width()) < static_cast<int64_t>(upper) - lower) return;
  }
  Apply();
}

int ProgressBar::ShownPosition() const {
  return upper <= lower ? 0 : std::clamp(position, lower, upper);
}

void ProgressBar::Apply() {
  if (upper <= lower) {
    // QProgressBar shows a busy indicator for an empty range; the control shows nothing.
    setRange(0, 1);
    setValue(0);
    return;
  }
  setRange(lower, upper);
  setValue(std::clamp(position, lower, upper));
}

DatePicker::DatePicker(QWidget* parent, bool alignRight)
    : QDateTimeEdit(parent), alignRight_(alignRight) {
  setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  setCalendarPopup(true);
  setDateTime(QDateTime::currentDateTime());
}

// Qt makes the calendar's popup window, a child of the picker, only when it is first
// opened (making it costs as much as the rest of a dialog page); a right-aligned picker
// watches it from its first showing on.
void DatePicker::childEvent(QChildEvent* event) {
  if (alignRight_ && event->polished() && IsPopup(event->child())) {
    event->child()->installEventFilter(this);
  }
  QDateTimeEdit::childEvent(event);
}

bool DatePicker::IsPopup(const QObject* object) const {
  return object->parent() == this && object->isWidgetType() &&
         static_cast<const QWidget*>(object)->isWindow();
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && IsPopup(watched)) {
    auto* popup = static_cast<QWidget*>(watched);
    const QPoint rightEdge = mapToGlobal(QPoint(width(), height()));
    popup->move(rightEdge.x() - popup->width(), rightEdge.y());
  }
  return QDateTimeEdit::eventFilter(watched, event);
}

}  // namespace ui::detail
