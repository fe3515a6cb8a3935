#pragma once
// The common file dialog for opening and saving, with filters in the "description|pattern|"
// form ("Microsoft Excel - Dateien (*.xls)|*.xls|"; several patterns separated by ';').

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/wnd.h"

constexpr uint32_t OFN_READONLY = 0x1;
constexpr uint32_t OFN_OVERWRITEPROMPT = 0x2;
constexpr uint32_t OFN_HIDEREADONLY = 0x4;
constexpr uint32_t OFN_NOCHANGEDIR = 0x8;
constexpr uint32_t OFN_PATHMUSTEXIST = 0x800;
constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000;
constexpr uint32_t OFN_EXPLORER = 0x80000;

class CFileDialog : public CWnd {
 public:
  // `fileName` is the initial file name (may hold a folder); `parent` the owner.
  CFileDialog(bool openFileDialog, const char* defaultExtension = nullptr,
              const char* fileName = nullptr,
              uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
              const char* filter = nullptr, CWnd* parent = nullptr);

  // The request; may be changed before DoModal.
  struct OpenFileName {
    uint32_t Flags = 0;
    std::string lpstrFile;        // initial file name; after IDOK the full path
    std::string lpstrInitialDir;
    std::string lpstrTitle;
    std::string lpstrDefExt;
    int nFilterIndex = 1;  // 1-based, as the original request counts
  } m_ofn;

  // IDOK (1) when the user confirmed a file, IDCANCEL (2) otherwise.
  virtual int DoModal();
  std::string GetPathName() const { return path_; }
  std::string GetFileName() const;
  std::string GetFileExt() const;
  bool IsOpenDialog() const { return open_; }

  // ("description", "pattern") pairs of a filter; an incomplete last pair is ignored.
  static std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter);

 private:
  bool open_;
  std::string filter_;
  CWnd* parent_;
  std::string path_;
};

namespace ui {
// The host's file navigation dialog on this platform: flags 1 save, 4 any extension, 16 the
// default names a folder; `extensions` separated by ';'. True with `path` when chosen.
bool ShowFileNavigation(const std::string& title, const std::string& defaultName,
                        const std::string& extensions, int flags, std::string& path);
}  // namespace ui
