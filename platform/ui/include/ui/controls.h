#pragma once
// Control wrappers. Each works on the widget the template builder made for its control kind
// and does nothing (returning the error value) while it is attached to no such widget.

#include <QDateTime>
#include <QIcon>
#include <ctime>
#include <string>
#include <vector>

#include "ui/wnd.h"

constexpr int CB_ERR = -1;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

class CEdit : public CWnd {
 public:
  // Limits what the user can type; 0 removes the limit. Text set by the program is not cut.
  void SetLimitText(int maxChars);
  int GetLimitText() const;
  // Selection from `start` to `end` (character positions; -1 as end: to the end); the caret
  // goes to `end` and is scrolled into view.
  void SetSel(int start, int end);
  void GetSel(int& start, int& end) const;
  void ReplaceSel(const std::string& text);
  void SetReadOnly(bool readOnly = true);
};

class CButton : public CWnd {
 public:
  int GetCheck() const;
  void SetCheck(int state);
};

class CStatic : public CWnd {};

class CComboBox : public CWnd {
 public:
  // Adds an entry: sorted into place in a sorting box (letter case ignored), upper-cased in
  // an upper-casing one. Returns its index.
  int AddString(const std::string& text);
  // Adds every text as AddString would one after the other, in one step (a box of thousands
  // of entries fills quickly). The selection stays on its entry; an edit part keeps its text.
  void AddStrings(const std::vector<std::string>& texts);
  int InsertString(int index, const std::string& text);
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  // -1 clears the selection. Returns the index or CB_ERR.
  int SetCurSel(int index);
  std::string GetLBText(int index) const;
  // First entry after `startAfter` (-1: from the top, wrapping round) that begins with
  // `prefix`, letter case ignored; CB_ERR when none.
  int FindString(int startAfter, const std::string& prefix) const;
  // The same for an entry equal to `text`, letter case ignored.
  int FindStringExact(int startAfter, const std::string& text) const;
  // FindString, then selects the entry found.
  int SelectString(int startAfter, const std::string& prefix);
};

class CDateTimeCtrl : public CWnd {
 public:
  bool GetTime(QDateTime& value) const;
  bool SetTime(const QDateTime& value);
  // Seconds since 1 January 1970 UTC, shown as the local date.
  bool GetTime(std::time_t& value) const;
  bool SetTime(std::time_t value);
};

class CProgressCtrl : public CWnd {
 public:
  // A range whose upper bound does not exceed the lower one shows an empty bar.
  void SetRange(int lower, int upper);
  void SetRange32(int lower, int upper) { SetRange(lower, upper); }
  void GetRange(int& lower, int& upper) const;
  int SetPos(int position);  // returns the previous position
  int GetPos() const;
  int SetStep(int step);
  int StepIt();
};

class CTabCtrl : public CWnd {
 public:
  int InsertItem(int index, const std::string& text);
  int GetItemCount() const;
  int GetCurSel() const;
  // Selects without a notification, as the program (not the user) does.
  int SetCurSel(int index);
  bool DeleteAllItems();
  // The page area of tab `index` (children of the tab control go there).
  QWidget* PageWidget(int index) const;
};

// The host's pick button: an owner-drawn push button that shows the pick image.
class CAcUiSelectButton : public CButton {
 public:
  // Loads the pick image into the button. Returns false without a window.
  bool AutoLoad();
  static QIcon PickImage();
};
