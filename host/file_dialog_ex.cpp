/*
 * Runs the framework's file dialog and restores the keyboard focus afterwards.
 */
#include "host/file_dialog_ex.h"

#include <QApplication>
#include <QPointer>

CFileDialogEx::CFileDialogEx(bool openFileDialog, const char* defaultExtension,
                             const char* fileName, uint32_t flags, const char* filter,
                             CWnd* parent)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags | OFN_EXPLORER, filter, parent) {}

int CFileDialogEx::DoModal() {
  // QPointer turns null when its widget is destroyed, so a window that vanishes while the dialog
  // is open is not touched.
  QPointer<QWidget> focus = QApplication::focusWidget();
  int result = CFileDialog::DoModal();
  if (focus) focus->setFocus(Qt::OtherFocusReason);
  return result != 0 ? result : IDCANCEL;
}
