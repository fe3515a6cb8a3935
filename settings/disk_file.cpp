#include "settings/disk_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace {

FileOpenCause CauseOf(int error) {
  switch (error) {
    case ENOENT:
      return FileOpenCause::NotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return FileOpenCause::BadPath;
    case EMFILE:
    case ENFILE:
      return FileOpenCause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return FileOpenCause::AccessDenied;
    case EWOULDBLOCK:
      return FileOpenCause::SharingViolation;
    case ENOSPC:
    case EDQUOT:
      return FileOpenCause::DiskFull;
    default:
      return FileOpenCause::Generic;
  }
}

// Closes the descriptor unless released; keeps the error of the failed step.
class DescriptorGuard {
 public:
  explicit DescriptorGuard(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorGuard() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  DescriptorGuard(const DescriptorGuard&) = delete;
  DescriptorGuard& operator=(const DescriptorGuard&) = delete;
  int Release() { return std::exchange(descriptor_, -1); }

 private:
  int descriptor_;
};

// Opens `path` with `flags` and takes the advisory lock `lock` without waiting. The lock
// lives as long as the descriptor. Only regular files qualify; opening does not wait, so a
// named pipe given as the path cannot hang the host.
int OpenLocked(const std::string& path, int flags, int lock, FileOpenCause& cause) {
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (descriptor < 0) {
    cause = CauseOf(errno);
    return -1;
  }
  DescriptorGuard guard(descriptor);
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    cause = FileOpenCause::AccessDenied;
    return -1;
  }
  if (::flock(descriptor, lock | LOCK_NB) != 0) {
    cause = CauseOf(errno);
    return -1;
  }
  return guard.Release();
}

}  // namespace

std::unique_ptr<CDiskFile> CDiskFile::OpenForReading(const std::string& path,
                                                     FileOpenCause& cause) {
  const int descriptor = OpenLocked(path, O_RDONLY, LOCK_SH, cause);
  if (descriptor < 0) return nullptr;
  return std::unique_ptr<CDiskFile>(new CDiskFile(descriptor));
}

std::unique_ptr<CDiskFile> CDiskFile::OpenForWriting(const std::string& path,
                                                     FileOpenCause& cause) {
  // Emptied only once the lock is held, so a file in use by another command stays intact.
  const int descriptor = OpenLocked(path, O_WRONLY | O_CREAT, LOCK_EX, cause);
  if (descriptor < 0) return nullptr;
  DescriptorGuard guard(descriptor);
  if (::ftruncate(descriptor, 0) != 0) {
    cause = CauseOf(errno);
    return nullptr;
  }
  return std::unique_ptr<CDiskFile>(new CDiskFile(guard.Release()));
}

CDiskFile::~CDiskFile() { ::close(descriptor_); }

bool CDiskFile::Seek(uint64_t position) {
  if (position > static_cast<uint64_t>(INT64_MAX)) return false;
  return ::lseek(descriptor_, static_cast<off_t>(position), SEEK_SET) >= 0;
}

size_t CDiskFile::Read(std::span<uint8_t> buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = ::read(descriptor_, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool CDiskFile::Write(std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<uint64_t> CDiskFile::Length() {
  struct stat info {};
  if (::fstat(descriptor_, &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}
