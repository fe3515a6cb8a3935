#pragma once
// Starting the dialog framework in a program.

#include <functional>

class QApplication;
class QWidget;

namespace ui {

// Makes the QApplication when there is none (`argc` and `argv` must outlive it), loads Qt's
// German translations for standard buttons, checks the dialog font and quiets the offscreen
// platform's "does not support" notices. Returns the application.
QApplication& StartPlatform(int& argc, char** argv);
// The same for programs that made their QApplication themselves.
void PreparePlatform();

// Loads qtbase_de.qm from Qt's translation folder; false when it is missing.
bool InstallTranslations();
// True when the dialog font (DejaVu Sans Condensed) is really used; otherwise a notice on
// stderr names the missing package.
bool CheckDialogFont();

// The owner of windows that have no parent: the host's drawing view.
void SetDrawingView(std::function<QWidget*()> provider);

}  // namespace ui
