#include "dialog_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include "modal.h"
#include "template_builder.h"
#include "ui/dialog.h"

namespace ui::detail {

ClientWidget::ClientWidget(CDialog* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

void ClientWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (background) background(painter);
  owner_->OnPaint(painter);
}

namespace {
// The control that `widget` belongs to (itself or an ancestor below `client`).
QWidget* ControlOf(QWidget* widget, const QWidget* client) {
  for (QWidget* w = widget; w && w != client; w = w->parentWidget()) {
    if (IsControl(w)) return w;
  }
  return nullptr;
}
}  // namespace

void ClientWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_F1) return QWidget::keyPressEvent(event);
  // The control with the focus in this window (the window need not be the active one).
  QWidget* focus = window()->focusWidget();
  QWidget* control = ControlOf(focus, this);
  RequestHelp(owner_, control, focus ? focus->mapToGlobal(QPoint(0, 0)) : QPoint());
  event->accept();
}

bool ClientWidget::event(QEvent* event) {
  if (event->type() == QEvent::WhatsThis) {
    auto* help = static_cast<QHelpEvent*>(event);
    QWidget* control = ControlOf(childAt(help->pos()), this);
    RequestHelp(owner_, control, help->globalPos());
    return true;
  }
  return QWidget::event(event);
}

DialogWindow::DialogWindow(QWidget* parent, std::function<void(int)> command)
    : QDialog(parent), command_(std::move(command)) {}

void DialogWindow::reject() { command_(IDCANCEL); }
void DialogWindow::accept() { command_(IDOK); }

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && event->modifiers() == Qt::NoModifier) {
    for (QPushButton* b : findChildren<QPushButton*>()) {
      if (b->isDefault() && b->isVisible() && b->isEnabled()) {
        b->click();
        return;
      }
    }
    command_(IDOK);
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    command_(IDCANCEL);
    return;
  }
  // F1 outside the pages' controls (on the wizard's own buttons) asks for the dialog's help,
  // as its help button does.
  if (event->key() == Qt::Key_F1) {
    for (QPushButton* b : findChildren<QPushButton*>()) {
      if (b->property(kControlIdProperty).toInt() == IDHELP && b->isVisible() && b->isEnabled()) {
        b->click();
        return;
      }
    }
  }
  QDialog::keyPressEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  command_(IDCANCEL);
}

}  // namespace ui::detail
