#pragma once
// CFileDialogEx: the module's file chooser for opening and saving, in the newer layout with
// the bar of places. Construction parameters are the framework's; DoModal gives 1 when a
// file was confirmed (its full path then from GetPathName) and 2 otherwise, and hands the
// keyboard focus back to the window that had it.

#include "ui/file_dialog.h"

class CFileDialogEx : public CFileDialog {
 public:
  CFileDialogEx(bool openFileDialog, const char* defaultExtension = nullptr,
                const char* fileName = nullptr, uint32_t flags = 0, const char* filter = nullptr,
                CWnd* parent = nullptr);

  int DoModal() override;
};
