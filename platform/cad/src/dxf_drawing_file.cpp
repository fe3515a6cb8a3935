// Drawing files on disk: bounded reading, and saving through a temporary file in the
// target's folder that is renamed over the target (os/replacing_file.h), so that a failed
// save leaves the old file whole.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cad/dxf/drawing.h"
#include "cad/dxf/output.h"
#include "os/replacing_file.h"

namespace dxf {
namespace {

std::string SystemError(int error) { return std::strerror(error); }
std::string SystemError() { return SystemError(errno); }

// The file systems that have no hard links answer link() with these.
bool NoHardLinks(int error) {
  return error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP ||
         error == EOPNOTSUPP;
}

// Copies `path` into `backup`, replacing it whole or not at all.
bool CopyInto(const std::string& path, const std::string& backup, int& error) {
  const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) {
    error = errno;
    return false;
  }
  os::ReplacingFile copy(backup);
  std::vector<char> buffer(size_t{1} << 16);
  for (;;) {
    const ssize_t n = ::read(source, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      ::close(source);
      return false;
    }
    if (n == 0) break;
    copy.Write(std::string_view(buffer.data(), static_cast<size_t>(n)));
  }
  ::close(source);
  if (copy.Commit()) return true;
  error = copy.error();
  return false;
}

// The previous file stays readable under its backup name: a hard link costs no copy, and
// replaces an older backup in one step. Nothing is unlinked on the way, so the drawing can
// never lose its only copy.
bool KeepBackup(const std::string& path, std::string& error) {
  const std::string backup = BackupPathOf(path);
  if (os::ReplaceWithLink(path, backup)) return true;
  int cause = errno;
  if (NoHardLinks(cause) && CopyInto(path, backup, cause)) return true;
  error = "Sicherung " + backup + " kann nicht angelegt werden (" + SystemError(cause) + ")";
  return false;
}

// Asks the kernel for huge pages where a large buffer will be written (a drawing's text of
// tens of MiB is otherwise faulted in 4 KiB at a time). Only advice: where the kernel gives
// none, nothing changes.
void AdviseHugePages(void* data, size_t size) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

std::string BackupPathOf(const std::string& path) {
  std::filesystem::path backup(path);
  backup.replace_extension(".bak");
  // A drawing that is itself named NAME.bak keeps its backup under NAME.bak.bak.
  if (backup == std::filesystem::path(path)) return path + ".bak";
  return backup.string();
}

ReadResult ReadDrawingFile(const std::string& path, ReadMode mode) {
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
  std::string text;
  text.reserve(static_cast<size_t>(size));
  AdviseHugePages(text.data(), static_cast<size_t>(size));  // before the storage is touched
  text.resize(static_cast<size_t>(size));
  file.seekg(0);
  if (!file.read(text.data(), size)) {
    result.reason = "Datei kann nicht gelesen werden";
    return result;
  }
  return ReadDrawing(std::move(text), path, mode);
}

bool SaveDrawing(const Drawing& drawing, const std::string& path, bool keepBackup,
                 std::string& error) {
  os::ReplacingFile file(path);
  if (file.failedStep() == os::ReplacingFile::Step::Resolve) {
    error = "Verknüpfung " + path + " kann nicht aufgelöst werden (" +
            SystemError(file.error()) + ")";
    return false;
  }
  if (file.failedStep() == os::ReplacingFile::Step::Target) {
    error = path + " kann nicht ersetzt werden (" + SystemError(file.error()) + ")";
    return false;
  }
  if (!file.ok()) {
    error = "Datei im Ordner von " + path + " kann nicht angelegt werden (" +
            SystemError(file.error()) + ")";
    return false;
  }
  struct stat old {};
  const bool exists = ::stat(file.path().c_str(), &old) == 0 && S_ISREG(old.st_mode);
  FileOutput out(file);
  try {
    drawing.Write(out);
  } catch (const std::exception& failure) {
    error = "Schreiben von " + path + " fehlgeschlagen (" + failure.what() + ")";
    return false;
  }
  if (!out.Finish()) {
    error = "Schreiben von " + path + " fehlgeschlagen (" + SystemError(file.error()) + ")";
    return false;
  }
  if (exists && keepBackup && !KeepBackup(file.path(), error)) return false;
  if (file.Commit()) return true;
  if (file.failedStep() == os::ReplacingFile::Step::Rename ||
      file.failedStep() == os::ReplacingFile::Step::Target) {
    error = path + " kann nicht ersetzt werden (" + SystemError(file.error()) + ")";
  } else {
    error = "Schreiben von " + path + " fehlgeschlagen (" + SystemError(file.error()) + ")";
  }
  return false;
}

}  // namespace dxf
