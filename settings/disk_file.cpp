#include "settings/disk_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

#include "os/descriptor.h"
#include "os/replacing_file.h"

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

// Opens `path` with `flags` and takes the advisory lock `lock` without waiting. The lock
// lives as long as the descriptor. Only regular files qualify; opening does not wait, so a
// named pipe given as the path cannot hang the host.
int OpenLocked(const std::string& path, int flags, int lock, FileOpenCause& cause) {
  // Asked before opening too: opening a named pipe without reader or a socket for writing
  // fails with a cause of its own, which would tell the user another number than reading.
  struct stat named {};
  if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    cause = FileOpenCause::AccessDenied;
    return -1;
  }
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (descriptor < 0) {
    cause = CauseOf(errno);
    return -1;
  }
  os::OwnedDescriptor guard(descriptor);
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

CDiskFile::CDiskFile(int descriptor, std::unique_ptr<os::ReplacingFile> replacement)
    : descriptor_(descriptor),
      replacement_(std::move(replacement)),
      exceptionsAtOpen_(std::uncaught_exceptions()) {}

std::unique_ptr<CDiskFile> CDiskFile::OpenForReading(const std::string& path,
                                                     FileOpenCause& cause) {
  const int descriptor = OpenLocked(path, O_RDONLY, LOCK_SH, cause);
  if (descriptor < 0) return nullptr;
  return std::unique_ptr<CDiskFile>(new CDiskFile(descriptor, nullptr));
}

std::unique_ptr<CDiskFile> CDiskFile::OpenForWriting(const std::string& path,
                                                     FileOpenCause& cause) {
  // An existing file is held locked, and so kept from other commands, until it is replaced;
  // opening it for writing also tells whether it may be written.
  int held = OpenLocked(path, O_WRONLY, LOCK_EX, cause);
  if (held < 0 && cause != FileOpenCause::NotFound) return nullptr;
  os::OwnedDescriptor guard(held);
  auto replacement = std::make_unique<os::ReplacingFile>(path, os::ReplacingFile::Mode::KeepTarget);
  if (!replacement->ok()) {
    cause = CauseOf(replacement->error());
    return nullptr;
  }
  return std::unique_ptr<CDiskFile>(new CDiskFile(guard.Release(), std::move(replacement)));
}

CDiskFile::~CDiskFile() {
  if (replacement_ && replacement_->ok() && std::uncaught_exceptions() == exceptionsAtOpen_) {
    FileOpenCause ignored{};
    Close(ignored);
  }
  replacement_.reset();  // removes the temporary file unless it replaced the old one
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool CDiskFile::Close(FileOpenCause& cause) {
  if (!closed_) {
    closed_ = true;
    closedOk_ = !replacement_ || replacement_->Commit();
    if (!closedOk_) closeCause_ = CauseOf(replacement_->error());
  }
  if (!closedOk_) cause = closeCause_;
  return closedOk_;
}

int CDiskFile::Descriptor() const {
  if (replacement_) return replacement_->descriptor();
  return descriptor_;
}

bool CDiskFile::Seek(uint64_t position) {
  if (position > static_cast<uint64_t>(INT64_MAX)) return false;
  return ::lseek(Descriptor(), static_cast<off_t>(position), SEEK_SET) >= 0;
}

size_t CDiskFile::Read(std::span<uint8_t> buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = ::read(Descriptor(), buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool CDiskFile::Write(std::span<const uint8_t> bytes) {
  if (!replacement_ || closed_) return false;  // a file open for reading is not written
  return replacement_->Write(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<uint64_t> CDiskFile::Length() {
  struct stat info {};
  if (::fstat(Descriptor(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}
