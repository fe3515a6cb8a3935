#pragma once
// CWnd: the framework's handle on one window (a dialog, a page or a control). A CWnd does not
// have to own its window: control wrappers are handles on widgets that the dialog window
// owns. A wrapper can be attached to a control of a dialog (SubclassDlgItem); it then paints
// it (OnPaint) and GetDlgItem returns it. Texts are UTF-8.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

class QPainter;

// Command and result ids of the framework.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDHELP = 9;
constexpr int ID_WIZBACK = 12323;
constexpr int ID_WIZNEXT = 12324;
constexpr int ID_WIZFINISH = 12325;
constexpr int ID_HELP = 57670;  // the help command

// Help requests: the context is a control window or a menu item.
constexpr int HELPINFO_WINDOW = 1;
constexpr int HELPINFO_MENUITEM = 2;

struct HELPINFO {
  int iContextType = HELPINFO_WINDOW;
  int iCtrlId = 0;               // id of the control (or menu command)
  QWidget* hItemHandle = nullptr;  // the control's window
  uint32_t dwContextId = 0;
  QPoint MousePos;  // global position of the request
};

// Notifications that a dialog binds handlers to.
enum class Notify {
  Clicked,         // a button was clicked (also a menu command, by its id)
  EditChange,      // the user changed the text of an edit (or of a combo box's edit part)
  SelChange,       // the user chose an entry of a combo box or a tab of a tab control
  DateTimeChange,  // the date of a date picker changed
};

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The window, or nullptr while there is none.
  QWidget* GetSafeHwnd() const { return widget_; }
  bool IsWindow() const { return widget_ != nullptr; }
  // The wrapper attached to `widget`; a control without one gets a wrapper of its kind,
  // owned by the widget. nullptr for nullptr.
  static CWnd* FromHandle(QWidget* widget);

  // The control id from the template (0 for windows that are no control).
  int GetDlgCtrlID() const;
  // The control `id` of this window (searched among its descendants; on a tab or sheet only
  // the visible page), or nullptr.
  CWnd* GetDlgItem(int id) const;
  QWidget* GetDlgItemWidget(int id) const;
  // The framework window that contains this one, or nullptr.
  CWnd* GetParent() const;

  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  void SetDlgItemText(int id, const std::string& text);
  std::string GetDlgItemText(int id) const;
  void EnableWindow(bool enable = true);
  bool IsWindowEnabled() const;
  void ShowWindow(bool show);
  bool IsWindowVisible() const;
  void SetFocus();
  void Invalidate();
  void UpdateWindow();
  QRect GetClientRect() const;
  QFont GetFont() const;
  void SetFont(const QFont& font);

  // Attaches this wrapper to control `id` of `parent`; PreSubclassWindow runs. False when
  // there is no such control.
  bool SubclassDlgItem(int id, CWnd* parent);
  bool SubclassWindow(QWidget* widget);
  void UnsubclassWindow();

  // Painting of the window. Return true when the whole window was painted; false lets the
  // default painting run (for dialogs: after the background, before the controls).
  virtual bool OnPaint(QPainter& painter);
  // A help request (F1 or the help pointer) on this window or one of its controls; returns
  // whether it was handled.
  virtual bool OnHelpInfo(const HELPINFO& info);
  // Runs when the wrapper is attached to an existing window.
  virtual void PreSubclassWindow() {}
  // Runs after the window attached to the wrapper is gone.
  virtual void PostNcDestroy() {}

 protected:
  // Takes `widget` as this wrapper's window; `owns`: destroyed with the wrapper.
  void AttachWidget(QWidget* widget, bool owns);
  // Destroys an owned window; forgets a borrowed one.
  void DestroyWindow();

 private:
  friend class WindowEventFilter;
  QPointer<QWidget> widget_;
  bool ownsWidget_ = false;
  bool subclassed_ = false;
  std::unique_ptr<QObject> filter_;
};

namespace ui {
// Property names the framework sets on widgets built from templates.
constexpr const char* kControlIdProperty = "ui_control_id";
constexpr const char* kControlKindProperty = "ui_control_kind";
constexpr const char* kControlStyleProperty = "ui_control_style";
constexpr const char* kOwnerProperty = "ui_owner";  // the CWnd of a framework window
}  // namespace ui
