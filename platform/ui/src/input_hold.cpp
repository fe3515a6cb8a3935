#include "ui/input_hold.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/wnd.h"

namespace ui {

namespace {

constexpr QEvent::Type kUserInput[] = {
    QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
    QEvent::MouseMove,        QEvent::Wheel,              QEvent::KeyPress,
    QEvent::KeyRelease,       QEvent::ShortcutOverride,   QEvent::Shortcut,
    QEvent::ContextMenu,      QEvent::TouchBegin,         QEvent::TouchUpdate,
    QEvent::TouchEnd,         QEvent::TouchCancel,        QEvent::TabletPress,
    QEvent::TabletMove,       QEvent::TabletRelease,
};

bool IsUserInput(const QEvent* event) {
  if (event->type() == QEvent::Close) return event->spontaneous();  // the title bar's close box
  for (QEvent::Type type : kUserInput) {
    if (event->type() == type) return true;
  }
  return false;
}

// Input the window system hands over when the event loop resumes after the run is still
// discarded for this long after the hold ends.
constexpr int kAfterHoldMs = 50;

}  // namespace

class UserInputHold::Filter : public QObject {
 public:
  explicit Filter(QWidget* window) : QObject(qApp), window_(window) {
    qApp->installEventFilter(this);
  }

  void End() {
    // Input posted during the run is delivered now, to this filter, which discards it.
    for (QEvent::Type type : kUserInput) QCoreApplication::sendPostedEvents(nullptr, type);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::Close);
    QTimer::singleShot(kAfterHoldMs, this, &QObject::deleteLater);
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!window_ || !IsUserInput(event)) return false;
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window() == window_;
    if (auto* handle = qobject_cast<QWindow*>(receiver)) return handle == window_->windowHandle();
    return false;
  }

 private:
  QPointer<QWidget> window_;
};

UserInputHold::UserInputHold(CWnd* window) {
  QWidget* widget = window ? window->GetSafeHwnd() : nullptr;
  if (widget != nullptr && qApp != nullptr) filter_ = new Filter(widget->window());
}

UserInputHold::~UserInputHold() {
  if (filter_ != nullptr) filter_->End();
}

}  // namespace ui
