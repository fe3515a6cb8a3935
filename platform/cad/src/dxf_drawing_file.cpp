// Drawing files on disk: bounded reading, and saving through a temporary file in the
// target's folder that is renamed over the target, so that a failed save leaves the old
// file whole.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cad/dxf/drawing.h"

namespace dxf {
namespace {

std::string SystemError() { return std::strerror(errno); }

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    const std::filesystem::path path(target);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    pattern_ = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    fd_ = mkstemp(pattern_.data());
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(pattern_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return pattern_; }
  // Hands the descriptor over (the writer closes it).
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void keep() { kept_ = true; }

 private:
  std::string pattern_;
  int fd_ = -1;
  bool kept_ = false;
};

// The previous file stays readable under NAME.bak; a hard link costs no copy.
bool KeepBackup(const std::string& path, std::string& error) {
  const std::string backup = BackupPathOf(path);
  if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
    error = "Sicherung " + backup + " kann nicht ersetzt werden (" + SystemError() + ")";
    return false;
  }
  if (::link(path.c_str(), backup.c_str()) == 0) return true;
  std::error_code code;
  if (std::filesystem::copy_file(path, backup, code)) return true;
  error = "Sicherung " + backup + " kann nicht angelegt werden (" + code.message() + ")";
  return false;
}

}  // namespace

std::string BackupPathOf(const std::string& path) {
  std::filesystem::path backup(path);
  backup.replace_extension(".bak");
  return backup.string();
}

ReadResult ReadDrawingFile(const std::string& path) {
  ReadResult result;
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    result.reason = "ist ein Ordner, keine Datei";
    return result;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    result.reason = "Datei kann nicht geöffnet werden (" + SystemError() + ")";
    return result;
  }
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size < 0) {
    result.reason = "Datei kann nicht gelesen werden";
    return result;
  }
  if (static_cast<uint64_t>(size) > kMaxFileSize) {
    result.reason = "Datei zu groß (mehr als 1 GiB)";
    return result;
  }
  std::string text(static_cast<size_t>(size), '\0');
  file.seekg(0);
  if (!file.read(text.data(), size)) {
    result.reason = "Datei kann nicht gelesen werden";
    return result;
  }
  return ReadDrawing(std::move(text), path);
}

bool SaveDrawing(const Drawing& drawing, const std::string& path, bool keepBackup,
                 std::string& error) {
  TemporaryFile temporary(path);
  if (!temporary.ok()) {
    error = "Datei im Ordner von " + path + " kann nicht angelegt werden (" + SystemError() + ")";
    return false;
  }
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(temporary.fd(), exists ? (old.st_mode & 07777) : (0666 & ~mask));
  FileOutput out(temporary.release());
  try {
    drawing.Write(out);
  } catch (const std::exception& failure) {
    error = "Schreiben von " + path + " fehlgeschlagen (" + failure.what() + ")";
    return false;
  }
  if (!out.Finish()) {
    error = "Schreiben von " + path + " fehlgeschlagen (" + SystemError() + ")";
    return false;
  }
  if (exists && keepBackup && !KeepBackup(path, error)) return false;
  if (::rename(temporary.path().c_str(), path.c_str()) != 0) {
    error = path + " kann nicht ersetzt werden (" + SystemError() + ")";
    return false;
  }
  temporary.keep();
  return true;
}

}  // namespace dxf
