/*
 * Keeps three pieces of process-wide state behind function-local statics: the stack of modal
 * windows, the provider of the drawing view and the queue of posted requests. New windows take
 * their owner from the first two, and NestedModalScope tells the innermost dialog when another
 * modal window runs above it.
 */
#include "modal.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "ui/dialog.h"

namespace ui::detail {
namespace {

std::vector<CWnd*>& stack() {
  static std::vector<CWnd*> s;
  return s;
}

std::function<QWidget*()>& drawingView() {
  static std::function<QWidget*()> provider;
  return provider;
}

struct PostedRequest {
  QPointer<QObject> context;
  std::function<void()> request;
};

std::vector<PostedRequest>& posted() {
  static std::vector<PostedRequest> p;
  return p;
}

}  // namespace

void PushModal(CWnd* window) { stack().push_back(window); }

void PopModal(CWnd* window) {
  auto& s = stack();
  auto it = std::find(s.rbegin(), s.rend(), window);
  // std::next(it).base() is the forward iterator to the element `it` refers to, so the innermost
  // entry of this window goes, even if it is not on top. An unknown window is ignored.
  if (it != s.rend()) s.erase(std::next(it).base());
}

CWnd* TopModal() { return stack().empty() ? nullptr : stack().back(); }

void SetDrawingViewProvider(std::function<QWidget*()> provider) {
  drawingView() = std::move(provider);
}

QWidget* OwnerWidget(CWnd* explicitOwner) {
  if (explicitOwner && explicitOwner->GetSafeHwnd()) return explicitOwner->GetSafeHwnd()->window();
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (CWnd* top = TopModal(); top && top->GetSafeHwnd()) return top->GetSafeHwnd()->window();
  return drawingView() ? drawingView()() : nullptr;
}

NestedModalScope::NestedModalScope() : owner_(dynamic_cast<CDialog*>(TopModal())) {
  if (owner_) owner_->BeginModalState();
}

NestedModalScope::~NestedModalScope() {
  // The dialog's window may have gone during the nested loop, but the dialog object itself must
  // outlive the scope.
  if (owner_ && owner_->IsWindow()) owner_->EndModalState();
}

void Post(QObject* context, std::function<void()> request) {
  posted().push_back({context, std::move(request)});
  // The first timer to fire empties the whole queue, and later ones find nothing to do.
  QTimer::singleShot(0, context, [] { FlushPosted(); });
}

void FlushPosted() {
  while (!posted().empty()) {
    PostedRequest next = std::move(posted().front());
    // The entry leaves the queue before it runs, so a request may post more or flush again without
    // running twice.
    posted().erase(posted().begin());
    if (next.context) next.request();
  }
}

bool RequestHelp(CWnd* owner, QWidget* control, QPoint globalPos) {
  if (!owner) return false;
  HELPINFO info;
  info.iContextType = HELPINFO_WINDOW;
  info.hItemHandle = control ? control : owner->GetSafeHwnd();
  info.iCtrlId = control ? CWnd::FromHandle(control)->GetDlgCtrlID() : 0;
  info.MousePos = globalPos;
  return owner->OnHelpInfo(info);
}

}  // namespace ui::detail
