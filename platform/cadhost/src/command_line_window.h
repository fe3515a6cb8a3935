#pragma once
// The command line window at the bottom of the main window: a read-only history of what
// the host printed, and below it the current prompt with an input line. Enter sends the
// typed text, Escape cancels, Up and Down recall earlier input. At the command prompt a
// list of the matching command names shows as you type, and Tab completes the name.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStringListModel;

namespace cadhost {

class CommandLineWindow : public QWidget {
  Q_OBJECT

 public:
  explicit CommandLineWindow(QWidget* parent = nullptr);

  // Output of the host: complete lines go to the history, the rest is the prompt.
  void Append(std::string_view text);
  // Shows typed input after the prompt, as a terminal echoes it.
  void Echo(const QString& typed);
  // The prompt the host waits at, as printed: when the output left no unfinished line (a
  // prompt that ends with a line end, "\nSchriftfeld wählen\n"), its last line stands
  // before the input instead ("Schriftfeld wählen: ").
  void ShowPrompt(const std::string& prompt);
  // The names Tab and the list complete; completing only at the command prompt.
  void SetCommandNames(const QStringList& names);
  void SetCompleting(bool atCommandPrompt);
  QCompleter* completer() const { return completer_; }
  // Completes the typed text as Tab does: the one matching name, else the longest start
  // that every match shares (the list then shows them all).
  void CompleteTyped();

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
  QStringListModel* names_;
  QCompleter* completer_;
  bool completing_ = false;
  std::string pending_;  // the unfinished last line (the prompt), UTF-8
  bool firstLine_ = true;
  std::vector<QString> recalled_;
  size_t recallIndex_ = 0;
};

}  // namespace cadhost
