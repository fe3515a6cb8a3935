#pragma once
// Data exchange between a dialog's fields and its controls, and validation.
//
// DoDataExchange is written once for both directions: CDataExchange::m_bSaveAndValidate
// tells whether controls are taken into fields (true) or fields shown in controls (false).
// A failed validation shows the framework's German message, puts the focus on the control
// (an edit gets its text selected) and ends the exchange: UpdateData returns false; fields
// taken before the failure keep their new values.

#include <cstdint>
#include <ctime>
#include <string>

class CDialog;
class CWnd;
class QDateTime;
class QWidget;

class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, bool saveAndValidate)
      : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

  // The control `id`; it becomes the control a following validation refers to. A missing
  // control is a programming error of the dialog: it is reported and the exchange fails.
  QWidget* PrepareCtrl(int id);
  QWidget* PrepareEditCtrl(int id) { return PrepareCtrl(id); }
  // Ends the exchange as failed; the focus goes to the last prepared control.
  [[noreturn]] void Fail();

  CDialog* m_pDlgWnd;
  bool m_bSaveAndValidate;
  int m_idLastControl = 0;
  bool m_bEditLastControl = false;
};

// Texts, any length.
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
// Integers: taking fails with "Geben Sie eine ganze Zahl ein." unless the control holds a
// decimal integer (blanks around it allowed) that fits the type.
void DDX_Text(CDataExchange* pDX, int id, int32_t& value);
void DDX_Text(CDataExchange* pDX, int id, uint32_t& value);
// Limits: taking fails when the text is longer than `maxChars` characters; showing limits
// what the user can type into the edit last prepared.
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* pDX, int32_t value, int32_t minimum, int32_t maximum);
// Check boxes: 0 off, 1 on.
void DDX_Check(CDataExchange* pDX, int id, int32_t& value);
void DDX_Check(CDataExchange* pDX, int id, bool& value);
// The text of a combo box. Showing selects the first entry that begins with the text
// (letter case ignored); when there is none, an edit part receives the text.
void DDX_CBString(CDataExchange* pDX, int id, std::string& value);
// The selected index of a combo box (-1: none).
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
// Date pickers. Taking gives the picked day with the time of day the picker holds.
void DDX_DateTimeCtrl(CDataExchange* pDX, int id, QDateTime& value);
void DDX_DateTimeCtrl(CDataExchange* pDX, int id, std::time_t& value);
void DDX_DateTimeCtrl(CDataExchange* pDX, int id, int32_t& secondsSince1970);
// Attaches `control` to the control `id` once (the first exchange after the window was
// made).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

namespace ui {
// The framework's validation messages.
std::string MessageNotAnInteger();
std::string MessageIntegerRange(int32_t minimum, int32_t maximum);
std::string MessageMaxChars(int maxChars);
}  // namespace ui
