/*
 * Reads and writes the host's settings as plain NAME=VALUE lines and keeps the list of recent
 * files in order. Load takes a bounded piece of the file and hands it to Parse, which starts from
 * the defaults and overwrites only what it can accept, so a damaged line costs just that line.
 * Save sends the text from Format through a replacing file.
 */
#include "host_preferences.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "os/replacing_file.h"

namespace cadhost {
namespace {

// Applied in Load, which reads no more than this, and again in Parse, which can also be called
// directly with longer text.
constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr size_t kMaxLineBytes = 4096;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Dropping the carriage return here lets files with Windows line ends parse like the others.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

HostPreferences HostPreferences::Parse(std::string_view text) {
  HostPreferences preferences;
  text = text.substr(0, std::min(text.size(), kMaxFileBytes));
  while (!text.empty()) {
    // Without a further '\n', find returns npos and min makes it the text's end, so a last line
    // without a line end still counts. The min in remove_prefix keeps it from cutting more than is
    // left.
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    // The first '=' splits the line, so "Recent=/a=b.dxf" yields the path "/a=b.dxf".
    const size_t equals = line.find('=');
    if (line.size() > kMaxLineBytes || line.empty() || line[0] == '#' ||
        equals == std::string_view::npos) {
      continue;
    }
    const std::string_view name = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    if (name == "UndoSteps") {
      int steps = 0;
      const auto [end_, error] = std::from_chars(value.data(), value.data() + value.size(), steps);
      // The number must use up the whole value: "50x", an empty value, 0 and 1001 all leave the
      // earlier setting in place.
      if (error == std::errc() && end_ == value.data() + value.size() && steps >= 1 &&
          steps <= kMaxUndoSteps) {
        preferences.undoSteps = steps;
      }
    } else if (name == "Recent" && !value.empty() &&
               preferences.recentFiles.size() < kMaxRecentFiles &&
               value.find('\0') == std::string_view::npos &&
               std::find(preferences.recentFiles.begin(), preferences.recentFiles.end(), value) ==
                   preferences.recentFiles.end()) {
      preferences.recentFiles.emplace_back(value);
    }
  }
  return preferences;
}

std::string HostPreferences::Format() const {
  std::string text = "# cadhost\nUndoSteps=" + std::to_string(undoSteps) + "\n";
  for (const std::string& path : recentFiles) text += "Recent=" + path + "\n";
  return text;
}

std::string HostPreferences::PathIn(const std::string& folder) {
  return (std::filesystem::path(folder) / "cadhost.ini").string();
}

HostPreferences HostPreferences::Load(const std::string& folder) {
  std::ifstream file(PathIn(folder), std::ios::binary);
  if (!file) return HostPreferences{};
  std::string text(kMaxFileBytes, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the stream's fail state, but gcount still tells how many
  // bytes arrived; the rest of the buffer is cut off.
  text.resize(static_cast<size_t>(file.gcount()));
  return Parse(text);
}

bool HostPreferences::Save(const std::string& folder, std::string& error) const {
  // The error_code overload reports a failure without throwing a filesystem error. Success is
  // judged by Write and Commit below.
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  os::ReplacingFile file(PathIn(folder));
  if (file.Write(Format()) && file.Commit()) return true;
  error = "Einstellungen " + PathIn(folder) + " können nicht geschrieben werden: " +
          std::strerror(file.error());
  return false;
}

void HostPreferences::NoteRecent(const std::string& path) {
  // A path on a line of its own: a line end in a file name would split the setting.
  if (path.empty() || path.find_first_of("\r\n") != std::string::npos) return;
  // Erasing first moves a known path instead of doubling it: noting c in {a, b, c} gives {c, a,
  // b}.
  std::erase(recentFiles, path);
  recentFiles.insert(recentFiles.begin(), path);
  if (recentFiles.size() > kMaxRecentFiles) recentFiles.resize(kMaxRecentFiles);
}

}  // namespace cadhost
