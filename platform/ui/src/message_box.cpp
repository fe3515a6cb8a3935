/*
 * Shows a message box described by Win32 type flags through QMessageBox and returns a Win32 result
 * code. MessageBoxFor turns the type into one list of button and result pairs; that list then
 * drives the buttons, the default, the escape button and the lookup of what was clicked.
 * AfxMessageBox takes the same path without an owner and with the stored application name as
 * caption.
 */
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <utility>
#include <vector>

#include "modal.h"
#include "ui/wnd.h"

namespace ui {
namespace {
std::string& applicationName() {
  static std::string name;
  return name;
}
}  // namespace

void SetApplicationName(const std::string& name) { applicationName() = name; }
const std::string& ApplicationName() { return applicationName(); }

}  // namespace ui

namespace {

using Choice = std::pair<QMessageBox::StandardButton, int>;

// The order of the pairs matters, because the default button is picked by its index in this list.
// An unknown type gets a lone OK.
std::vector<Choice> ButtonsOf(unsigned type) {
  using B = QMessageBox;
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}};
    case MB_YESNO: return {{B::Yes, IDYES}, {B::No, IDNO}};
    case MB_RETRYCANCEL: return {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}};
    default: return {{B::Ok, IDOK}};
  }
}

QMessageBox::Icon IconOf(unsigned type) {
  switch (type & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// What closing the box without a button means.
int EscapeResult(const std::vector<Choice>& choices) {
  for (const auto& c : choices) {
    if (c.second == IDCANCEL) return IDCANCEL;
  }
  // Yes/No has no Cancel and yields IDNO; Abort/Retry/Ignore yields IDCANCEL, although none of its
  // buttons carries that code.
  if (choices.size() == 1) return IDOK;
  return choices.back().second == IDNO ? IDNO : IDCANCEL;
}

}  // namespace

int MessageBoxFor(CWnd* owner, const std::string& text, const std::string& caption,
                  unsigned type) {
  // Declared before the box, so the box is destroyed first and EndModalState runs after it.
  ui::detail::NestedModalScope nested;
  QMessageBox box(IconOf(type), QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::NoButton, ui::detail::OwnerWidget(owner));
  box.setWindowModality(Qt::ApplicationModal);
  std::vector<Choice> choices = ButtonsOf(type);
  for (const auto& c : choices) box.addButton(c.first);
  // 0x100 gives index 1, which is Cancel in an OK/Cancel box.
  size_t defaultIndex = (type & 0xF00) >> 8;
  if (defaultIndex >= choices.size()) defaultIndex = 0;
  box.setDefaultButton(choices[defaultIndex].first);
  int escape = EscapeResult(choices);
  for (const auto& c : choices) {
    if (c.second == escape) box.setEscapeButton(c.first);
  }
  // exec() blocks until the box closes, so the journal is resumed before it.
  ui::ResumeJournal();
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& c : choices) {
    if (clicked && box.standardButton(clicked) == c.first) return c.second;
  }
  return escape;
}

int AfxMessageBox(const std::string& text, unsigned type) {
  return MessageBoxFor(nullptr, text, ui::ApplicationName(), type);
}
