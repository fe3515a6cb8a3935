/*
 * Builds a file dialog without showing it; callers run DoModal themselves.
 */
#include "config/file_dialog_factory.h"

std::unique_ptr<CFileDialogEx> MakeConfigFileDialog(bool open, const char* filter,
                                                    uint32_t flags) {
  return std::make_unique<CFileDialogEx>(open, "", "", flags, filter, nullptr);
}
