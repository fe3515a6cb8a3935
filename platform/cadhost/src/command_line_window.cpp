#include "command_line_window.h"

#include <QFontDatabase>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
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
      input_(new QLineEdit(this)) {
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  history_->setReadOnly(true);
  history_->setFont(fixed);
  history_->setMaximumBlockCount(kHistoryBlocks);
  history_->setFocusPolicy(Qt::NoFocus);
  history_->setLineWrapMode(QPlainTextEdit::NoWrap);
  prompt_->setFont(fixed);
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
}

void CommandLineWindow::Append(std::string_view text) {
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
  if (!line.isEmpty() && (recalled_.empty() || recalled_.back() != line)) recalled_.push_back(line);
  recallIndex_ = recalled_.size();
  if (onEnter) onEnter(line);
}

void CommandLineWindow::Recall(int step) {
  if (recalled_.empty()) return;
  const long index = std::clamp<long>(static_cast<long>(recallIndex_) + step, 0,
                                      static_cast<long>(recalled_.size()));
  recallIndex_ = static_cast<size_t>(index);
  input_->setText(recallIndex_ < recalled_.size() ? recalled_[recallIndex_] : QString());
}

bool CommandLineWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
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
