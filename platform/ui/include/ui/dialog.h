#pragma once
// Dialogs built from templates of the current resource module.
//
// A CDialog object lives longer than its window: DoModal makes the window, runs it and
// destroys it, so the fields of the object keep their values from one showing to the next.
// The virtual operations run in the original framework's order: the window and its controls
// are built, OnInitDialog runs (the default fills the controls through DoDataExchange), the
// window shows; OK takes the controls back (UpdateData) before the dialog ends.
//
// Handlers are bound to control ids and notifications (BindCommand, BindNotify). Clicks on
// buttons and menu commands arrive as commands by their id; IDOK and IDCANCEL without a
// handler run OnOK and OnCancel. While the program fills the controls (UpdateData(false))
// no notification is handled.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "ui/dialog_units.h"
#include "ui/resource_script.h"
#include "ui/resources.h"
#include "ui/wnd.h"

class CDataExchange;

class CDialog : public CWnd {
 public:
  using Handler = std::function<void()>;

  // `templateId` in the current resource module; `parent` may be nullptr (then the host's
  // drawing view, when one is known, is the owner).
  explicit CDialog(int templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog modally; returns the value given to EndDialog (IDOK, IDCANCEL, ...),
  // or -1 when the template does not exist.
  virtual int DoModal();
  // Makes the window without showing it (a modeless dialog); OnInitDialog runs. 0 keeps
  // the template given to the constructor.
  bool Create(int templateId = 0, CWnd* parent = nullptr);
  // Ends a modal run with `result`. The window disappears; the object stays. A page ends
  // its sheet.
  virtual void EndDialog(int result);

  // false: fills the controls from the fields; true: takes and validates them. Returns
  // false when a validation failed (its message was shown and the focus put on the control).
  bool UpdateData(bool saveAndValidate = true);

  int GetTemplateId() const { return templateId_; }
  const ui::DialogTemplate* GetTemplate() const;
  ui::BaseUnits GetBaseUnits() const { return units_; }
  // Sets the keyboard focus to a control.
  void GotoDlgCtrl(QWidget* control);
  // Whether the window is being filled by the program (notifications are not handled).
  bool IsFillingControls() const { return filling_ > 0; }
  // Whether the window is being destroyed (its controls' signals are no user's doing).
  bool IsClosing() const { return closing_; }

  void BindCommand(int id, Handler handler);
  void BindNotify(int id, Notify code, Handler handler);

  // Runs the handler bound to (id, code), or the default for commands. Returns whether
  // anything ran. Used by the window, the journal and tests.
  virtual bool OnCommand(int id);
  bool DispatchNotify(int id, Notify code);

  virtual void DoDataExchange(CDataExchange* pDX);
  // Default: fills the controls; returns true so that the framework sets the focus to the
  // first control that takes it.
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // Around a nested modal window (message box, file dialog, other dialog) owned by this
  // one. Default: disables and enables the window.
  virtual void BeginModalState();
  virtual void EndModalState();
  // Default: runs the handler of the help command (ID_HELP) when one is bound.
  bool OnHelpInfo(const HELPINFO& info) override;

  // Framework use: builds the window on `container` as a child window (a page or a tab).
  bool CreateChildWindow(QWidget* container);
  // Framework use: the window is going away (pages and tabs at the end of a showing).
  void DestroyDialogWindow();
  // Framework use: the client widget that holds the controls.
  QWidget* ClientWidget() const;

 protected:
  // The owner for dialogs made by this one.
  CWnd* ParentWnd() const { return parent_; }
  void SetTemplateId(int id) { templateId_ = id; }
  // A modal run that other windows (the property sheet) drive themselves.
  int RunModalLoop();
  // Builds the top-level window; false without template.
  bool CreateDialogWindow(bool modal);
  // Runs OnInitDialog and sets the initial focus.
  void InitializeWindow();

 private:
  void BuildClient(QWidget* client, const ui::DialogTemplate& tmpl);
  void SetInitialFocus();

  int templateId_;
  CWnd* parent_;
  ui::ModuleHandle module_;
  ui::BaseUnits units_;
  int result_ = IDCANCEL;
  bool ended_ = false;
  int filling_ = 0;
  bool closing_ = false;
  bool running_ = false;
  QPointer<QWidget> client_;
  std::function<void(int)> quitLoop_;
  std::map<std::pair<int, Notify>, Handler> handlers_;
};

// The host's dialog: a CDialog with the dialog data store, and editor commands that hide
// the dialog while the user picks in the drawing.
class CAcUiDialog : public CDialog {
 public:
  using CDialog::CDialog;

  // Names the store section the dialog's data live in.
  void SetDialogName(const std::string& name) { dialogName_ = name; }
  const std::string& GetDialogName() const { return dialogName_; }
  // Reads a value of the section; false when it does not exist (or is of the other type).
  bool GetDialogData(const std::string& valueName, std::string& value) const;
  bool GetDialogData(const std::string& valueName, uint32_t& value) const;
  // Creates or replaces a value; durable when the call returns.
  bool SetDialogData(const std::string& valueName, const std::string& value);
  bool SetDialogData(const std::string& valueName, const char* value) {
    return SetDialogData(valueName, std::string(value ? value : ""));
  }
  bool SetDialogData(const std::string& valueName, uint32_t value);

  // Hides the dialog (and the dialogs below it) so that the user can pick in the drawing;
  // the caller then runs the host's prompts. CompleteEditorCommand shows them again;
  // CancelEditorCommand does the same and ends the dialog with IDCANCEL.
  void BeginEditorCommand();
  void CompleteEditorCommand(bool restoreCursor = true);
  void CancelEditorCommand();
  bool InEditorCommand() const { return !hiddenForEditor_.empty(); }

 private:
  std::string dialogName_;
  std::vector<QPointer<QWidget>> hiddenForEditor_;
};
