#pragma once
// The command line window at the bottom of the main window: a read-only history of what
// the host printed, and below it the current prompt with an input line. Enter sends the
// typed text, Escape cancels, Up and Down recall earlier input.

#include <QString>
#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace cadhost {

class CommandLineWindow : public QWidget {
  Q_OBJECT

 public:
  explicit CommandLineWindow(QWidget* parent = nullptr);

  // Output of the host: complete lines go to the history, the rest is the prompt.
  void Append(std::string_view text);
  // Shows typed input after the prompt, as a terminal echoes it.
  void Echo(const QString& typed);

  // The history and the prompt line as shown.
  QString HistoryText() const;
  QString PromptText() const;
  QLineEdit* input() const { return input_; }

  std::function<void(const QString& line)> onEnter;
  std::function<void()> onEscape;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Submit();
  void Recall(int step);

  QPlainTextEdit* history_;
  QLabel* prompt_;
  QLineEdit* input_;
  std::string pending_;  // the unfinished last line (the prompt), UTF-8
  bool firstLine_ = true;
  std::vector<QString> recalled_;
  size_t recallIndex_ = 0;
};

}  // namespace cadhost
