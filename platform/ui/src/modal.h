#pragma once
// Bookkeeping of modal windows: which framework window is active, the state hooks around
// nested modal windows, and the owner for windows without an explicit parent.

#include <QWidget>
#include <functional>

class CWnd;
class CDialog;

namespace ui::detail {

// Framework windows running modally, innermost last.
void PushModal(CWnd* window);
void PopModal(CWnd* window);
CWnd* TopModal();

// The owner widget for a new top-level window: the active framework window, else the
// host's drawing view, else nullptr.
QWidget* OwnerWidget(CWnd* explicitOwner);
void SetDrawingViewProvider(std::function<QWidget*()> provider);

// Runs BeginModalState on the active framework dialog for the lifetime of the object and
// EndModalState at its end.
class NestedModalScope {
 public:
  NestedModalScope();
  ~NestedModalScope();
  NestedModalScope(const NestedModalScope&) = delete;
  NestedModalScope& operator=(const NestedModalScope&) = delete;

 private:
  CDialog* owner_ = nullptr;
};

// Requests posted to a window and applied after the current event (button states of a
// wizard); the journal applies them before it acts, as the user sees them.
void Post(QObject* context, std::function<void()> request);
void FlushPosted();

// Help request on `control` (a widget below the window of `owner`).
bool RequestHelp(CWnd* owner, QWidget* control, QPoint globalPos);

}  // namespace ui::detail

namespace ui {
// Journal hook: a modal loop started or a hidden window came back.
void ResumeJournal();
}  // namespace ui
