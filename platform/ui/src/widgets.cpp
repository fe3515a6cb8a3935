#include "widgets.h"

#include <QCalendarWidget>
#include <QEvent>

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
  Apply();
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
  if (alignRight_) calendarWidget()->installEventFilter(this);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched == calendarWidget()) {
    QWidget* popup = calendarWidget()->window();
    QPoint rightEdge = mapToGlobal(QPoint(width(), height()));
    popup->move(rightEdge.x() - popup->width(), rightEdge.y());
  }
  return QDateTimeEdit::eventFilter(watched, event);
}

}  // namespace ui::detail
