#pragma once
// The file dialogs of the configuration dialog and its part list tab: the extended file
// dialog for opening or saving, with an empty default extension, an empty file name, the
// given flags and filter and no parent. The caller owns it.

#include <cstdint>
#include <memory>

#include "host/file_dialog_ex.h"

std::unique_ptr<CFileDialogEx> MakeConfigFileDialog(bool open, const char* filter, uint32_t flags);
