/*
 * Lets program code handle Qt widgets through CWnd objects. Two dynamic properties lead from a
 * widget back to its object: one names the wrapper that subclassed it, the other a default wrapper
 * that FromHandle makes on first request and ties to the widget's lifetime. Lookups by control id
 * go through FindControl, and GetDlgItem passes the result to FromHandle. Subclassing installs an
 * event filter that offers paint events to OnPaint; it ends with UnsubclassWindow or with the
 * widget's destruction.
 */
#include "ui/wnd.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>

#include "template_builder.h"
#include "ui/controls.h"

namespace {

constexpr const char* kDefaultWrapperProperty = "ui_default_wrapper";

// Holds the default wrapper of a control; dies with the widget.
class WrapperHolder : public QObject {
 public:
  // Being a QObject child of the widget, the holder is deleted along with it, so a default wrapper
  // obtained from FromHandle must not be used after the widget is gone.
  WrapperHolder(QWidget* widget, std::unique_ptr<CWnd> wrapper)
      : QObject(widget), wrapper_(std::move(wrapper)) {}
 private:
  std::unique_ptr<CWnd> wrapper_;
};

// The default wrapper of a control: the wrapper class of its kind, on a borrowed widget.
template <class Base>
class Borrowed : public Base {
 public:
  // Attached without ownership: the widget's destruction destroys this wrapper, which must not
  // delete the widget in turn.
  explicit Borrowed(QWidget* widget) { this->AttachWidget(widget, false); }
};

std::unique_ptr<CWnd> MakeDefaultWrapper(QWidget* widget) {
  if (!ui::detail::IsControl(widget)) return std::make_unique<Borrowed<CWnd>>(widget);
  switch (ui::detail::KindOf(widget)) {
    case ui::ControlKind::Edit: return std::make_unique<Borrowed<CEdit>>(widget);
    case ui::ControlKind::PushButton:
    case ui::ControlKind::CheckBox:
    case ui::ControlKind::GroupBox: return std::make_unique<Borrowed<CButton>>(widget);
    case ui::ControlKind::ComboBox: return std::make_unique<Borrowed<CComboBox>>(widget);
    case ui::ControlKind::DatePicker: return std::make_unique<Borrowed<CDateTimeCtrl>>(widget);
    case ui::ControlKind::ProgressBar: return std::make_unique<Borrowed<CProgressCtrl>>(widget);
    case ui::ControlKind::TabControl: return std::make_unique<Borrowed<CTabCtrl>>(widget);
    case ui::ControlKind::Static: break;
  }
  return std::make_unique<Borrowed<CStatic>>(widget);
}

CWnd* OwnerOf(const QWidget* widget) {
  // A property that was never set, or was reset with an empty QVariant, reads back as invalid and
  // means no owner.
  QVariant v = widget->property(ui::kOwnerProperty);
  return v.isValid() ? static_cast<CWnd*>(v.value<void*>()) : nullptr;
}

QString TextOf(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* d = qobject_cast<const QDateTimeEdit*>(w)) return d->text();
  return w->windowTitle();
}

void SetTextOf(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->setText(text);
  if (auto* l = qobject_cast<QLabel*>(w)) return l->setText(text);
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->setText(text);
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->setTitle(text);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->isEditable()) return c->setEditText(text);
    // MatchFixedString compares without regard to case; a text not in the list gives -1, which
    // clears the selection.
    int index = c->findText(text, Qt::MatchFixedString);
    return c->setCurrentIndex(index);
  }
  w->setWindowTitle(text);
}

}  // namespace

// Routes the events of a subclassed widget to its wrapper.
class WindowEventFilter : public QObject {
 public:
  explicit WindowEventFilter(CWnd* owner) : owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || watched != owner_->widget_) return false;
    QPainter painter(owner_->widget_);
    // True swallows the event, so the widget does not draw itself; false lets its normal painting
    // follow.
    return owner_->OnPaint(painter);
  }

 private:
  CWnd* owner_;
};

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // Unsubclassing comes first because it clears widget_, so DestroyWindow then finds nothing to
  // delete and a subclassed widget outlives its wrapper.
  UnsubclassWindow();
  DestroyWindow();
}

CWnd* CWnd::FromHandle(QWidget* widget) {
  if (!widget) return nullptr;
  // A subclassing owner takes precedence over a default wrapper made earlier, which stays held and
  // is returned again once the owner lets go.
  if (CWnd* owner = OwnerOf(widget)) return owner;
  QVariant held = widget->property(kDefaultWrapperProperty);
  if (held.isValid()) return static_cast<CWnd*>(held.value<void*>());
  auto wrapper = MakeDefaultWrapper(widget);
  CWnd* raw = wrapper.get();
  new WrapperHolder(widget, std::move(wrapper));
  // Remembering the pointer makes later calls return the same wrapper instead of adding another
  // holder.
  widget->setProperty(kDefaultWrapperProperty, QVariant::fromValue<void*>(raw));
  return raw;
}

void CWnd::AttachWidget(QWidget* widget, bool owns) {
  widget_ = widget;
  ownsWidget_ = owns;
}

void CWnd::DestroyWindow() {
  if (ownsWidget_ && widget_) delete widget_.data();
  widget_ = nullptr;
  ownsWidget_ = false;
}

int CWnd::GetDlgCtrlID() const { return ui::detail::ControlId(widget_); }

QWidget* CWnd::GetDlgItemWidget(int id) const { return ui::detail::FindControl(widget_, id); }

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(GetDlgItemWidget(id)); }

CWnd* CWnd::GetParent() const {
  if (!widget_) return nullptr;
  // Ancestors without an owner are skipped, so layout containers in between do not count; a
  // default wrapper does not make an ancestor a parent here.
  for (QWidget* w = widget_->parentWidget(); w; w = w->parentWidget()) {
    if (CWnd* owner = OwnerOf(w)) return owner;
  }
  return nullptr;
}

void CWnd::SetWindowText(const std::string& text) {
  if (widget_) SetTextOf(widget_, QString::fromStdString(text));
}

std::string CWnd::GetWindowText() const {
  return widget_ ? TextOf(widget_).toStdString() : std::string();
}

void CWnd::SetDlgItemText(int id, const std::string& text) {
  if (QWidget* w = GetDlgItemWidget(id)) SetTextOf(w, QString::fromStdString(text));
}

std::string CWnd::GetDlgItemText(int id) const {
  QWidget* w = GetDlgItemWidget(id);
  return w ? TextOf(w).toStdString() : std::string();
}

void CWnd::EnableWindow(bool enable) {
  if (widget_) widget_->setEnabled(enable);
}
bool CWnd::IsWindowEnabled() const { return widget_ && widget_->isEnabled(); }
void CWnd::ShowWindow(bool show) {
  if (widget_) widget_->setVisible(show);
}
bool CWnd::IsWindowVisible() const { return widget_ && widget_->isVisible(); }
void CWnd::SetFocus() {
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}
void CWnd::Invalidate() {
  // Only schedules a repaint for the event loop, whereas UpdateWindow paints at once.
  if (widget_) widget_->update();
}
void CWnd::UpdateWindow() {
  if (widget_) widget_->repaint();
}
QRect CWnd::GetClientRect() const { return widget_ ? widget_->rect() : QRect(); }
QFont CWnd::GetFont() const { return widget_ ? widget_->font() : QFont(); }
void CWnd::SetFont(const QFont& font) {
  if (widget_) widget_->setFont(font);
}

bool CWnd::SubclassDlgItem(int id, CWnd* parent) {
  return parent && SubclassWindow(parent->GetDlgItemWidget(id));
}

bool CWnd::SubclassWindow(QWidget* widget) {
  // A widget has at most one owner; a second attempt fails, even from the wrapper that already
  // holds it.
  if (!widget || OwnerOf(widget)) return false;
  // Must precede AttachWidget, since it detaches the filter from the old widget_ and then clears
  // that member.
  UnsubclassWindow();
  AttachWidget(widget, false);
  subclassed_ = true;
  widget->setProperty(ui::kOwnerProperty, QVariant::fromValue<void*>(this));
  filter_ = std::make_unique<WindowEventFilter>(this);
  widget->installEventFilter(filter_.get());
  // The filter is the connection's context object, so destroying it also disconnects this handler,
  // which captures the wrapper.
  QObject::connect(widget, &QObject::destroyed, filter_.get(), [this] {
    subclassed_ = false;
    // The filter is the receiver of the running handler, so its deletion is put off to the event
    // loop. PostNcDestroy comes last, and no member is touched after it.
    filter_.release()->deleteLater();
    PostNcDestroy();
  });
  // Called once property and filter are in place, so an override already works on the attached
  // widget.
  PreSubclassWindow();
  return true;
}

void CWnd::UnsubclassWindow() {
  if (!subclassed_) return;
  subclassed_ = false;
  if (widget_) {
    widget_->removeEventFilter(filter_.get());
    widget_->setProperty(ui::kOwnerProperty, QVariant());
  }
  filter_.reset();
  widget_ = nullptr;
}

bool CWnd::OnPaint(QPainter&) { return false; }
bool CWnd::OnHelpInfo(const HELPINFO&) { return false; }
