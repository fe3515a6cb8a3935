/*
 * Runs a dialog whose tab pages are child dialogs and tells the pages when they gain or lose the
 * selection. SetTabControl must come before AddTab, which looks the control up by the stored id.
 * DoModal clears the tabs before and after the run, so they have to be set up while it runs. User
 * clicks arrive through TabSelected and program changes through SetActiveTab; both keep
 * lastActive_ current.
 */
#include "ui/tab_dialog.h"

#include <QTabWidget>

#include "template_builder.h"

void CAcUiTabChildDialog::OnTabActivation(bool) {}

// A page has no result of its own: OK is passed to the main dialog, and ignored while the page is
// unattached.
void CAcUiTabChildDialog::OnOK() {
  if (main_) main_->OnCommand(IDOK);
}

void CAcUiTabChildDialog::OnCancel() {
  if (main_) main_->OnCommand(IDCANCEL);
}

bool CAcUiTabMainDialog::SetTabControl(int tabControlId) {
  auto* tabs = qobject_cast<QTabWidget*>(GetDlgItemWidget(tabControlId));
  if (!tabs) return false;
  tabControlId_ = tabControlId;
  QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this, tabs](int) {
    // Changes made by the program are skipped, as SetActiveTab notifies the pages itself.
    if (!tabs->property("ui_programmatic").toBool() && !IsClosing()) TabSelected();
  });
  return true;
}

CTabCtrl* CAcUiTabMainDialog::GetTabControl() const {
  return tabControlId_ ? dynamic_cast<CTabCtrl*>(GetDlgItem(tabControlId_)) : nullptr;
}

bool CAcUiTabMainDialog::AddTab(int index, const std::string& name, int templateId,
                                CAcUiTabChildDialog* child) {
  CTabCtrl* tabs = GetTabControl();
  if (!tabs || !child) return false;
  child->SetTemplateId(templateId);
  // Checked before InsertItem, so a missing template leaves no empty tab behind.
  if (!child->GetTemplate()) return false;
  int at = tabs->InsertItem(index, name);
  QWidget* page = tabs->PageWidget(at);
  child->main_ = this;
  // Keeps tabs_ in the control's order. With two pages stored, a position of 5 is clamped to 2 and
  // appends. The pointers are not owned; DestroyTabs never deletes them.
  tabs_.insert(tabs_.begin() + std::clamp(at, 0, GetTabCount()), child);
  if (!child->CreateChildWindow(page)) return false;
  child->GetSafeHwnd()->move(0, 0);
  child->GetSafeHwnd()->show();
  // The first page counts as already active, so it gets no OnTabActivation call here.
  if (lastActive_ < 0) lastActive_ = tabs->GetCurSel();
  return true;
}

CAcUiTabChildDialog* CAcUiTabMainDialog::GetTab(int index) const {
  if (index < 0 || index >= GetTabCount()) return nullptr;
  return tabs_[static_cast<size_t>(index)];
}

bool CAcUiTabMainDialog::SetActiveTab(int index) {
  CTabCtrl* tabs = GetTabControl();
  if (!tabs || !GetTab(index)) return false;
  int previous = tabs->GetCurSel();
  tabs->SetCurSel(index);
  if (previous != index) {
    if (CAcUiTabChildDialog* old = GetTab(previous)) old->OnTabActivation(false);
    GetTab(index)->OnTabActivation(true);
  }
  lastActive_ = index;
  return true;
}

int CAcUiTabMainDialog::GetActiveTab() const {
  CTabCtrl* tabs = GetTabControl();
  return tabs ? tabs->GetCurSel() : -1;
}

int CAcUiTabMainDialog::DoModal() {
  DestroyTabs();
  int result = CAcUiDialog::DoModal();
  DestroyTabs();
  return result;
}

void CAcUiTabMainDialog::TabSelected() {
  int index = GetActiveTab();
  if (index == lastActive_) return;
  // The control has already switched, so only lastActive_ still knows the old page. Going from 0
  // to 2, page 0 gets false, page 2 gets true, then OnTabChanged(2) runs.
  if (CAcUiTabChildDialog* old = GetTab(lastActive_)) old->OnTabActivation(false);
  if (CAcUiTabChildDialog* now = GetTab(index)) now->OnTabActivation(true);
  lastActive_ = index;
  OnTabChanged(index);
}

void CAcUiTabMainDialog::OnTabChanged(int) {}

void CAcUiTabMainDialog::BeginModalState() {
  CAcUiDialog::BeginModalState();
  for (auto* tab : tabs_) tab->BeginModalState();
}

void CAcUiTabMainDialog::EndModalState() {
  CAcUiDialog::EndModalState();
  for (auto* tab : tabs_) tab->EndModalState();
}

// Also forgets the control id, so SetTabControl is needed again before the next AddTab.
void CAcUiTabMainDialog::DestroyTabs() {
  for (auto* tab : tabs_) {
    tab->DestroyDialogWindow();
    tab->main_ = nullptr;
  }
  tabs_.clear();
  lastActive_ = -1;
  tabControlId_ = 0;
}
