/*
 * Moves values between a dialog's variables and its controls, in the direction given by
 * m_bSaveAndValidate: true reads the controls into the variables, false shows the variables. A DDX
 * function looks its control up through the exchange object, which remembers it as the last
 * control; a DDV check then refers to that control and so has to follow its DDX call directly. A
 * failed check shows a message, moves the focus to the last control and throws ExchangeFailure,
 * which ends the exchange at that point. Variables read before the failure keep their new values.
 */
#include "ui/data_exchange.h"

#include <QDateTime>
#include <QLineEdit>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "exchange_failure.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "widgets.h"

namespace ui {

std::string MessageNotAnInteger() { return "Geben Sie eine ganze Zahl ein."; }

std::string MessageIntegerRange(int32_t minimum, int32_t maximum) {
  return "Geben Sie eine ganze Zahl zwischen " + std::to_string(minimum) + " und " +
         std::to_string(maximum) + " ein.";
}

std::string MessageMaxChars(int maxChars) {
  return "Geben Sie höchstens " + std::to_string(maxChars) + " Zeichen ein.";
}

}  // namespace ui

namespace {

// Does not return, because Fail throws. Callers rely on this and put the assignment of the checked
// value after it without an else.
void ShowFailure(CDataExchange* pDX, const std::string& message) {
  MessageBoxFor(pDX->m_pDlgWnd, message, ui::ApplicationName(), MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

// Parses a decimal integer with optional blanks around it and a sign.
bool ParseInteger(const std::string& text, long long minimum, long long maximum,
                  long long& value) {
  // Accepts " -12 " as -12 and rejects "", "12a" and "0x10". `value` is written only on success.
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (*begin == '\0') return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never resets it, so an old ERANGE would otherwise reject a
  // good number.
  errno = 0;
  long long v = std::strtoll(begin, &end, 10);
  if (end == begin || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // The limits are compared in long long, before any narrowing, so "-1" for an unsigned target is
  // rejected instead of wrapping to a large number.
  if (*end != '\0' || v < minimum || v > maximum) return false;
  value = v;
  return true;
}

QString Text(QWidget* w) {
  CWnd* wnd = CWnd::FromHandle(w);
  return QString::fromStdString(wnd->GetWindowText());
}

}  // namespace

QWidget* CDataExchange::PrepareCtrl(int id) {
  QWidget* w = m_pDlgWnd->GetDlgItemWidget(id);
  // Recorded in both directions, since DDV_MaxChars needs the id when loading and Fail needs it
  // when saving.
  m_idLastControl = id;
  m_bEditLastControl = qobject_cast<QLineEdit*>(w) != nullptr;
  if (!w) {
    MessageBoxFor(m_pDlgWnd,
                  "Interner Fehler: Das Steuerelement " + std::to_string(id) + " fehlt.",
                  ui::ApplicationName(), MB_OK | MB_ICONERROR);
    // A missing control ends the exchange in both directions, so callers can use the returned
    // widget without a null test.
    throw ui::detail::ExchangeFailure{};
  }
  return w;
}

void CDataExchange::Fail() {
  // The widget is looked up again by id; if it is gone, only the focus change is dropped and the
  // exchange still ends.
  if (QWidget* w = m_pDlgWnd->GetDlgItemWidget(m_idLastControl)) m_pDlgWnd->GotoDlgCtrl(w);
  throw ui::detail::ExchangeFailure{};
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
  QWidget* w = pDX->PrepareEditCtrl(id);
  if (pDX->m_bSaveAndValidate) {
    value = Text(w).toStdString();
  } else {
    CWnd::FromHandle(w)->SetWindowText(value);
  }
}

namespace {
// The range of T sets the limits, so a number too large for T gives the same message as text that
// is no number. On failure `value` keeps its old content.
template <class T>
void IntegerText(CDataExchange* pDX, int id, T& value) {
  QWidget* w = pDX->PrepareEditCtrl(id);
  if (!pDX->m_bSaveAndValidate) {
    CWnd::FromHandle(w)->SetWindowText(std::to_string(value));
    return;
  }
  long long parsed = 0;
  if (!ParseInteger(Text(w).toStdString(), std::numeric_limits<T>::min(),
                    std::numeric_limits<T>::max(), parsed)) {
    ShowFailure(pDX, ui::MessageNotAnInteger());
  }
  value = static_cast<T>(parsed);
}
}  // namespace

void DDX_Text(CDataExchange* pDX, int id, int32_t& value) { IntegerText(pDX, id, value); }
void DDX_Text(CDataExchange* pDX, int id, uint32_t& value) { IntegerText(pDX, id, value); }

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars) {
  // When loading, the limit is set on the control itself, so typing is stopped at it; for a combo
  // box it goes to the edit part, if there is one.
  if (!pDX->m_bSaveAndValidate) {
    QWidget* w = pDX->m_pDlgWnd->GetDlgItemWidget(pDX->m_idLastControl);
    if (auto* edit = dynamic_cast<CEdit*>(CWnd::FromHandle(w))) edit->SetLimitText(maxChars);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) {
      combo->lineEdit()->setMaxLength(maxChars);
    }
    return;
  }
  // Counts QString units and not UTF-8 bytes, so "ü" is one character here, the same unit
  // QLineEdit::setMaxLength uses.
  if (static_cast<int>(QString::fromStdString(value).size()) > maxChars) {
    ShowFailure(pDX, ui::MessageMaxChars(maxChars));
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int32_t value, int32_t minimum, int32_t maximum) {
  // Checked only when saving: a starting value outside the range is still shown. Both limits are
  // allowed values.
  if (!pDX->m_bSaveAndValidate) return;
  if (value < minimum || value > maximum) ShowFailure(pDX, ui::MessageIntegerRange(minimum, maximum));
}

void DDX_Check(CDataExchange* pDX, int id, int32_t& value) {
  auto* box = dynamic_cast<CButton*>(CWnd::FromHandle(pDX->PrepareCtrl(id)));
  if (!box) return;
  if (pDX->m_bSaveAndValidate) {
    value = box->GetCheck();
  } else {
    // Any nonzero value shows as checked; saving stores the button's state constant, so the
    // original number is not kept.
    box->SetCheck(value ? BST_CHECKED : BST_UNCHECKED);
  }
}

void DDX_Check(CDataExchange* pDX, int id, bool& value) {
  // Goes through the int32_t version. When loading, or when the control is no button, `v` is
  // unchanged and `value` keeps its content.
  int32_t v = value ? 1 : 0;
  DDX_Check(pDX, id, v);
  value = v != 0;
}

void DDX_CBString(CDataExchange* pDX, int id, std::string& value) {
  QWidget* w = pDX->PrepareCtrl(id);
  auto* box = qobject_cast<QComboBox*>(w);
  auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandle(w));
  if (!box || !combo) return;
  if (pDX->m_bSaveAndValidate) {
    value = box->currentText().toStdString();
    return;
  }
  // Selects the first entry that starts with `value`, ignoring case, so "Rot" can select
  // "Rotbraun" and an empty value the first entry. Without a match an editable box shows the value
  // as free text, while a plain list keeps its selection.
  if (combo->SelectString(-1, value) == CB_ERR && box->isEditable()) {
    const QSignalBlocker block(box);
    // Deselecting empties the edit part, so it has to come before the text is set.
    box->setCurrentIndex(-1);
    box->setEditText(QString::fromStdString(value));
  }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
  auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandle(pDX->PrepareCtrl(id)));
  if (!combo) return;
  if (pDX->m_bSaveAndValidate) {
    index = combo->GetCurSel();
  } else {
    // An index outside the list, such as -1, leaves the box without a selection.
    combo->SetCurSel(index);
  }
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int id, QDateTime& value) {
  auto* picker = dynamic_cast<CDateTimeCtrl*>(CWnd::FromHandle(pDX->PrepareCtrl(id)));
  if (!picker) return;
  if (pDX->m_bSaveAndValidate) {
    picker->GetTime(value);
  } else if (!picker->SetTime(value)) {
    // A date the picker cannot show: it shows today.
    picker->SetTime(QDateTime::currentDateTime());
  }
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int id, std::time_t& value) {
  QDateTime t = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(value));
  DDX_DateTimeCtrl(pDX, id, t);
  // Written back only when saving, so loading never alters the caller's variable.
  if (pDX->m_bSaveAndValidate) value = static_cast<std::time_t>(t.toSecsSinceEpoch());
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int id, int32_t& secondsSince1970) {
  std::time_t t = secondsSince1970;
  DDX_DateTimeCtrl(pDX, id, t);
  if (!pDX->m_bSaveAndValidate) return;
  // Tested before narrowing: 32-bit seconds reach from December 1901 to January 2038. ShowFailure
  // throws, so a date outside leaves secondsSince1970 untouched.
  if (t < std::numeric_limits<int32_t>::min() || t > std::numeric_limits<int32_t>::max()) {
    ShowFailure(pDX, "Geben Sie ein Datum zwischen 1901 und 2038 ein.");
  }
  secondsSince1970 = static_cast<int32_t>(t);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  // The wrapper is attached on the first exchange, and later ones return here. PrepareCtrl is then
  // not called, so the last control remains that of the preceding DDX call.
  if (control.IsWindow()) return;
  QWidget* w = pDX->PrepareCtrl(id);
  control.SubclassWindow(w);
}
