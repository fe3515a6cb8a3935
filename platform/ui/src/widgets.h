#pragma once
// Widgets that the template builder makes where a plain Qt widget does not behave like the
// control it stands for.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QValidator>

namespace ui::detail {

// An edit: optional upper-casing and a limit on what the user types (text set by the
// program is kept whole, as the original control keeps it).
class EditBox : public QLineEdit {
 public:
  explicit EditBox(QWidget* parent);
  void SetUpperCase(bool upper) { upper_ = upper; }
  bool UpperCase() const { return upper_; }
  void SetLimit(int limit) { limit_ = limit; }
  int Limit() const { return limit_; }

 private:
  class Rules : public QValidator {
   public:
    explicit Rules(EditBox* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int& pos) const override;

   private:
    EditBox* edit_;
  };
  bool upper_ = false;
  int limit_ = 0;
  int acceptedLength_ = 0;  // length of the text before the change being validated
};

// A progress bar with the original control's range semantics (an empty range is empty).
class ProgressBar : public QProgressBar {
 public:
  explicit ProgressBar(QWidget* parent);
  void SetRangeOf(int lower, int upper);
  void SetPosition(int position);
  // The position the bar stands for (0 for an empty range); the painted value may trail it
  // by less than one pixel's worth.
  int ShownPosition() const;
  int lower = 0, upper = 100, position = 0, step = 10;

 private:
  void Apply();
};

// A date picker whose calendar opens aligned to the right edge when asked to.
class DatePicker : public QDateTimeEdit {
 public:
  explicit DatePicker(QWidget* parent, bool alignRight);
  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  void childEvent(QChildEvent* event) override;

 private:
  // The calendar's popup window.
  bool IsPopup(const QObject* object) const;

  bool alignRight_;
};

}  // namespace ui::detail
