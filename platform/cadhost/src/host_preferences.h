#pragma once
// The host's own settings, kept in "cadhost.ini" in its settings folder (--config-dir):
// how many steps undo keeps, and the drawings opened last (Datei menu). One setting a line,
// NAME=VALUE; lines the host does not know are skipped, so a file of a newer host reads.
//
//   UndoSteps=50
//   Recent=/home/anna/Welle.dxf        (newest first, at most kMaxRecentFiles)

#include <string>
#include <string_view>
#include <vector>

namespace cadhost {

struct HostPreferences {
  static constexpr int kDefaultUndoSteps = 50;
  static constexpr int kMaxUndoSteps = 1000;
  static constexpr size_t kMaxRecentFiles = 8;

  int undoSteps = kDefaultUndoSteps;  // 1 .. kMaxUndoSteps
  std::vector<std::string> recentFiles;

  // Reads the file's text; a value out of range or not a number keeps the default, and no
  // more than kMaxRecentFiles distinct paths are taken. Lines longer than 4096 bytes are
  // skipped; only the first 64 KiB count.
  static HostPreferences Parse(std::string_view text);
  std::string Format() const;

  // The file in `folder`; a missing or unreadable file gives the defaults.
  static std::string PathIn(const std::string& folder);
  static HostPreferences Load(const std::string& folder);
  // Writes the file whole or not at all; false with a German `error`.
  bool Save(const std::string& folder, std::string& error) const;

  // Puts `path` first in the list of recent files (once), dropping the oldest beyond the max.
  void NoteRecent(const std::string& path);
};

}  // namespace cadhost
