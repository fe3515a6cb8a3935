#pragma once
// The host's tabbed main dialog and its tab child dialogs.
//
// The main dialog is given its tab control (SetTabControl) in OnInitDialog and then adds
// its tabs; each tab's window is made at AddTab inside the tab control's page area (so its
// OnInitDialog runs then) and lives until the main dialog's window goes. A change of the
// active tab by the user runs a handler bound to the tab control's SelChange, then the
// children's OnTabActivation and the main dialog's OnTabChanged. Begin and end of a modal
// state reach the tabs too.

#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/dialog.h"

class CAcUiTabMainDialog;

class CAcUiTabChildDialog : public CAcUiDialog {
 public:
  explicit CAcUiTabChildDialog(int templateId = 0, CWnd* parent = nullptr)
      : CAcUiDialog(templateId, parent) {}

  CAcUiTabMainDialog* GetMainDialog() const { return main_; }
  // The tab became active (true) or another tab did (false).
  virtual void OnTabActivation(bool active);
  // Enter and Escape belong to the main dialog.
  void OnOK() override;
  void OnCancel() override;

 private:
  friend class CAcUiTabMainDialog;
  CAcUiTabMainDialog* main_ = nullptr;
};

class CAcUiTabMainDialog : public CAcUiDialog {
 public:
  using CAcUiDialog::CAcUiDialog;

  // The tab control (a control id of this dialog's template). False without one.
  bool SetTabControl(int tabControlId);
  CTabCtrl* GetTabControl() const;
  // Adds `child` built from `templateId` as tab `index` named `name`. False when the tab
  // control or the template is missing.
  bool AddTab(int index, const std::string& name, int templateId, CAcUiTabChildDialog* child);
  int GetTabCount() const { return static_cast<int>(tabs_.size()); }
  CAcUiTabChildDialog* GetTab(int index) const;
  // Activates tab `index` as the program does; false for an index that names no tab.
  bool SetActiveTab(int index);
  int GetActiveTab() const;

  // Each showing starts without tabs; OnInitDialog adds them.
  int DoModal() override;
  // A tab was chosen by the user (after a handler bound to the tab control's SelChange ran
  // and the children were told).
  virtual void OnTabChanged(int index);
  void BeginModalState() override;
  void EndModalState() override;
  void DestroyTabs();

 private:
  void TabSelected();
  int tabControlId_ = 0;
  std::vector<CAcUiTabChildDialog*> tabs_;
  int lastActive_ = -1;
};
