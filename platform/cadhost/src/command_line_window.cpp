/*
 * Splits the host's output into finished lines for the history and an unfinished rest, kept in
 * pending_, that serves as the prompt, and hands typed lines back through callbacks. Append is the
 * one way into the history; Echo uses it too, so echoed input joins the pending prompt.
 * eventFilter sees the keys of the input and of the completion list before those widgets do, and
 * turns them into completion, recall or cancel. Submit does not echo the line, which is left to
 * onEnter.
 */
#include "command_line_window.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontDatabase>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace cadhost {

namespace {
constexpr int kHistoryBlocks = 5000;  // lines kept in the history
}

CommandLineWindow::CommandLineWindow(QWidget* parent)
    : QWidget(parent),
      history_(new QPlainTextEdit(this)),
      prompt_(new QLabel(this)),
      input_(new QLineEdit(this)),
      names_(new QStringListModel(this)),
      completer_(new QCompleter(names_, this)) {
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  history_->setReadOnly(true);
  history_->setFont(fixed);
  history_->setMaximumBlockCount(kHistoryBlocks);
  history_->setFocusPolicy(Qt::NoFocus);
  history_->setLineWrapMode(QPlainTextEdit::NoWrap);
  prompt_->setFont(fixed);
  // Plain text keeps a prompt with angle brackets from being taken for rich text.
  prompt_->setTextFormat(Qt::PlainText);
  input_->setFont(fixed);
  input_->setFrame(false);
  input_->installEventFilter(this);
  input_->setObjectName(QStringLiteral("commandInput"));
  history_->setObjectName(QStringLiteral("commandHistory"));

  auto* row = new QHBoxLayout;
  row->setContentsMargins(4, 0, 4, 2);
  row->setSpacing(0);
  row->addWidget(prompt_);
  row->addWidget(input_, 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(history_, 1);
  column->addLayout(row);
  connect(input_, &QLineEdit::returnPressed, this, &CommandLineWindow::Submit);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  completer_->setCompletionMode(QCompleter::PopupCompletion);
  // This is a promise to the completer, which searches accordingly: SetCommandNames must get names
  // sorted without regard to case, or matches can be missed.
  completer_->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
  completer_->setMaxVisibleItems(12);
  completer_->popup()->setObjectName(QStringLiteral("commandCompletions"));
  // Tab in the open list takes its choice (the list would pass Tab on to move the focus).
  completer_->popup()->installEventFilter(this);
}

void CommandLineWindow::ShowPrompt(const std::string& prompt) {
  // An unfinished line from Append is already shown as the prompt.
  if (!pending_.empty()) return;
  QStringList lines = QString::fromStdString(prompt).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  if (lines.isEmpty()) return;
  QString shown = lines.last().trimmed();
  shown += shown.endsWith(QLatin1Char(':')) ? QStringLiteral(" ") : QStringLiteral(": ");
  prompt_->setText(shown);
}

void CommandLineWindow::SetCommandNames(const QStringList& names) {
  // Setting the list resets the model under an open completion list, so equal names change
  // nothing.
  if (names_->stringList() == names) return;
  names_->setStringList(names);
}

void CommandLineWindow::SetCompleting(bool atCommandPrompt) {
  if (completing_ == atCommandPrompt) return;
  completing_ = atCommandPrompt;
  // The completer's parent is this window, not the input, so detaching it does not delete it and
  // it can be attached again.
  input_->setCompleter(atCommandPrompt ? completer_ : nullptr);
  if (!atCommandPrompt) completer_->popup()->hide();
}

void CommandLineWindow::CompleteTyped() {
  const QString typed = input_->text().trimmed();
  if (!completing_ || typed.isEmpty() || typed.contains(QLatin1Char(' '))) return;
  QStringList matches;
  for (const QString& name : names_->stringList()) {
    if (name.startsWith(typed, Qt::CaseInsensitive)) matches << name;
  }
  if (matches.isEmpty()) return;
  // The shared start shrinks match by match: for "l" with LINE and LIST it goes from "LINE" to
  // "LI", which replaces the typed text.
  QString common = matches.first();
  for (const QString& name : matches) {
    qsizetype same = 0;
    while (same < common.size() && same < name.size() &&
           common[same].toCaseFolded() == name[same].toCaseFolded()) {
      ++same;
    }
    common.truncate(same);
  }
  input_->setText(matches.size() == 1 ? matches.first() : common);
  if (matches.size() > 1) {
    // Text set by code does not drive the completer as typing does, so it gets the prefix here.
    completer_->setCompletionPrefix(input_->text());
    completer_->complete();
  } else {
    completer_->popup()->hide();
  }
}

void CommandLineWindow::Append(std::string_view text) {
  // Output may arrive in pieces: "a\nb" adds "a" to the history and leaves "b" pending, to be
  // continued by the next call.
  pending_.append(text);
  size_t newline;
  while ((newline = pending_.find('\n')) != std::string::npos) {
    const QString line = QString::fromUtf8(pending_.data(), static_cast<qsizetype>(newline));
    // Each line after the first begins a paragraph of its own, empty ones too.
    QTextCursor end(history_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(firstLine_ ? line : QStringLiteral("\n") + line);
    firstLine_ = false;
    pending_.erase(0, newline + 1);
  }
  // Output that ended in a line end empties the label, and ShowPrompt can then fill it.
  prompt_->setText(QString::fromStdString(pending_));
  history_->verticalScrollBar()->setValue(history_->verticalScrollBar()->maximum());
}

void CommandLineWindow::Echo(const QString& typed) { Append(typed.toStdString()); }

QString CommandLineWindow::HistoryText() const {
  return firstLine_ ? QString() : history_->toPlainText();
}

QString CommandLineWindow::PromptText() const { return prompt_->text(); }

void CommandLineWindow::Submit() {
  const QString line = input_->text();
  input_->clear();
  // Empty input still reaches onEnter but is not remembered, and a line repeated at once is stored
  // once.
  if (!line.isEmpty() && (recalled_.empty() || recalled_.back() != line)) recalled_.push_back(line);
  // An index equal to the size means past the newest line, where recalling starts.
  recallIndex_ = recalled_.size();
  if (onEnter) onEnter(line);
}

void CommandLineWindow::Recall(int step) {
  if (recalled_.empty()) return;
  // Signed arithmetic keeps a step up from 0 from wrapping. With three lines, Up goes from 3 to 2,
  // the newest; Down returns to 3 and empties the input.
  const long index = std::clamp<long>(static_cast<long>(recallIndex_) + step, 0,
                                      static_cast<long>(recalled_.size()));
  recallIndex_ = static_cast<size_t>(index);
  input_->setText(recallIndex_ < recalled_.size() ? recalled_[recallIndex_] : QString());
}

bool CommandLineWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == completer_->popup() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    const QModelIndex chosen = completer_->popup()->currentIndex();
    completer_->popup()->hide();
    if (chosen.isValid()) {
      input_->setText(chosen.data().toString());
    } else {
      // With nothing highlighted, Tab completes the typed start instead.
      CompleteTyped();
    }
    return true;
  }
  // On an empty line Strg+Z and Strg+Y are the drawing's undo and redo, not the line's.
  if (watched == input_ && event->type() == QEvent::ShortcutOverride && input_->text().isEmpty()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
      // The line edit would accept this event and claim the key; ignoring it and stopping here
      // leaves the key to the shortcuts.
      event->ignore();
      return true;
    }
  }
  if (watched == input_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Tab:
        CompleteTyped();
        // Tab is consumed even without a match, so the focus stays in the input.
        return true;
      case Qt::Key_Escape:
        input_->clear();
        if (onEscape) onEscape();
        return true;
      case Qt::Key_Up:
        Recall(-1);
        return true;
      case Qt::Key_Down:
        Recall(+1);
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace cadhost
