#pragma once
// Message boxes with caption, buttons, icon and default button, flags in the original
// form. Button texts come from Qt's German translations (InstallTranslations).

#include <string>

class CWnd;

constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_DEFBUTTON1 = 0x0;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

// Shows `text` modally over `owner` (nullptr: the active framework window or the drawing
// view). Returns IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY or IDIGNORE; closing the box
// without a button gives IDCANCEL (IDNO for Yes/No, IDOK for OK alone).
int MessageBoxFor(CWnd* owner, const std::string& text, const std::string& caption,
                  unsigned type);
// The same with the application's name as caption (ui::SetApplicationName).
int AfxMessageBox(const std::string& text, unsigned type = MB_OK);

namespace ui {
void SetApplicationName(const std::string& name);
const std::string& ApplicationName();
}  // namespace ui
