#include "os/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "os/file_calls.h"

namespace os {
namespace {

constexpr std::string_view kMarker = ".zvsave-";
constexpr size_t kRandomLength = 6;
constexpr int kNameAttempts = 100;
constexpr int kMaxLinkHops = 40;
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string FolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// ".NAME.zvsave-XXXXXX" in `folder`; NAME is shortened so that the name stays within the
// file system's limit.
std::string TemporaryName(const std::string& folder, const std::string& name) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string suffix(kMarker);
  std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
  for (size_t i = 0; i < kRandomLength; ++i) suffix += kAlphabet[pick(random)];
  const size_t room = NAME_MAX - 1 - suffix.size();
  return folder + "/." + name.substr(0, room) + suffix;
}

bool IsTemporaryName(std::string_view name) {
  if (name.size() < 1 + kMarker.size() + kRandomLength || name.front() != '.') return false;
  const std::string_view tail = name.substr(name.size() - kRandomLength);
  const std::string_view marker =
      name.substr(name.size() - kRandomLength - kMarker.size(), kMarker.size());
  return marker == kMarker && tail.find_first_not_of(kAlphabet) == std::string_view::npos;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock of a file just made under a new name. Only a cleaner can hold it already, between
// its look at the file and the file's removal, which is a moment; so the lock is waited for a
// little (at most about a fifth of a second) rather than taken for someone else's for good.
bool LockNewFile(int fd) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    ::usleep(1000);
  }
  return false;
}

// Marks the file at `path` as in use by this process. Returns the descriptor that holds the
// lock, or -1 when `path` no longer names the file just made (a cleaner removed it: make
// another). A file that cannot be locked (unreadable, or locked by someone else for longer
// than a cleaner would) is left unlocked: nobody else can lock it to remove it either.
int Claim(const std::string& path, bool& gone) {
  gone = false;
  const int lock = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (lock < 0) {
    gone = errno == ENOENT;
    return -1;
  }
  struct stat held {}, named {};
  // Locked first, compared after: a cleaner that had the lock has removed the name by then.
  const bool locked = LockNewFile(lock);
  if (::fstat(lock, &held) != 0 || ::lstat(path.c_str(), &named) != 0 || !SameFile(held, named)) {
    gone = true;
    ::close(lock);
    return -1;
  }
  if (!locked) {
    ::close(lock);
    return -1;
  }
  return lock;
}

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The rename is in place once it returned; syncing the folder makes it survive a power
// loss. Its failure changes nothing that could be undone, so it is not reported.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool ResolveLinks(const std::string& path, std::string& resolved) {
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      resolved = current;
      return true;
    }
    std::vector<char> buffer(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) >= buffer.size()) {
      errno = ENAMETOOLONG;  // the link changed while it was read
      return false;
    }
    const std::filesystem::path target(std::string(buffer.data(), static_cast<size_t>(length)));
    current = target.is_absolute()
                  ? target.string()
                  : (std::filesystem::path(current).parent_path() / target).string();
  }
  errno = ELOOP;
  return false;
}

int RemoveStaleTemporaries(const std::string& folder) {
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
  if (!dir) return 0;
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (IsTemporaryName(entry->d_name)) candidates.push_back(folder + "/" + entry->d_name);
  }
  int removed = 0;
  for (const std::string& path : candidates) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid()) {
      continue;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat held {};
    // A living writer holds the lock; the check after locking makes sure that the name
    // still names the file locked.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && SameFile(held, named) &&
        file::Unlink(path.c_str()) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

bool MayWrite(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  const bool folder = S_ISDIR(info.st_mode);
  if (::geteuid() == 0) {
    if ((info.st_mode & 0222) != 0 && (!folder || (info.st_mode & 0111) != 0)) return true;
    errno = EACCES;
    return false;
  }
  return ::faccessat(AT_FDCWD, path.c_str(), folder ? W_OK | X_OK : W_OK, AT_EACCESS) == 0;
}

ReplacingFile::ReplacingFile(const std::string& target, Mode mode) {
  if (!ResolveLinks(target, path_)) {
    path_ = target;
    Fail(Step::Resolve, errno);
    return;
  }
  struct stat old {};
  const bool exists = ::stat(path_.c_str(), &old) == 0;
  if (exists && !TargetMayBeReplaced()) return;
  mode_ = mode == Mode::KeepTarget && exists ? (old.st_mode & 07777) : NewFileMode();
  const std::string folder = FolderOf(path_);
  if (!MayWrite(folder)) {
    Fail(Step::Create, errno);
    return;
  }
  RemoveStaleTemporaries(folder);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = TemporaryName(folder, NameOf(path_));
    fd_ = file::Open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno == EEXIST) continue;
    if (fd_ < 0) {
      Fail(Step::Create, errno);
      return;
    }
    bool gone = false;
    lockFd_ = Claim(name, gone);
    if (gone) {
      CloseQuietly(fd_);
      continue;
    }
    temporary_ = name;
    return;
  }
  Fail(Step::Create, EEXIST);
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) file::Close(fd_);
  if (!committed_ && !temporary_.empty()) file::Unlink(temporary_.c_str());
  CloseQuietly(lockFd_);
}

bool ReplacingFile::TargetMayBeReplaced() {
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0) return true;  // not there (any more): made anew
  if (S_ISDIR(info.st_mode)) return Fail(Step::Target, EISDIR);
  if (!S_ISREG(info.st_mode)) return Fail(Step::Target, EACCES);
  if (!MayWrite(path_)) return Fail(Step::Target, errno);
  return true;
}

bool ReplacingFile::Fail(Step step, int error) {
  if (failed_ == Step::None) {
    failed_ = step;
    error_ = error != 0 ? error : EIO;
  }
  return false;
}

bool ReplacingFile::Write(std::string_view bytes) {
  if (!ok() || fd_ < 0) return false;
  if (!file::WriteAll(fd_, bytes.data(), bytes.size())) return Fail(Step::Write, errno);
  return true;
}

bool ReplacingFile::WriteAt(uint64_t offset, std::string_view bytes) {
  if (!ok() || fd_ < 0) return false;
  if (offset > static_cast<uint64_t>(INT64_MAX) - bytes.size()) return Fail(Step::Write, EFBIG);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = file::WriteAt(fd_, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(Step::Write, n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (!ok() || fd_ < 0) return false;
  ::fchmod(fd_, mode_);
  if (file::Sync(fd_) != 0) return Fail(Step::Sync, errno);
  const int fd = fd_;
  fd_ = -1;
  if (file::Close(fd) != 0) return Fail(Step::Close, errno);
  if (!TargetMayBeReplaced()) return false;  // it changed since the writer began
  if (file::Rename(temporary_.c_str(), path_.c_str()) != 0) return Fail(Step::Rename, errno);
  committed_ = true;
  CloseQuietly(lockFd_);
  SyncFolder(FolderOf(path_));
  return true;
}

bool ReplaceWithLink(const std::string& existing, const std::string& name) {
  // Only a regular file (or a name that is not there) is replaced, as by ReplacingFile.
  struct stat named {};
  if (::stat(name.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    errno = S_ISDIR(named.st_mode) ? EISDIR : EACCES;
    return false;
  }
  const std::string folder = FolderOf(name);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temporary = TemporaryName(folder, NameOf(name));
    if (file::Link(existing.c_str(), temporary.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    bool gone = false;
    int lock = Claim(temporary, gone);
    if (gone) continue;
    if (file::Rename(temporary.c_str(), name.c_str()) != 0) {
      const int error = errno;
      file::Unlink(temporary.c_str());
      CloseQuietly(lock);
      errno = error;
      return false;
    }
    // Renaming one name of a file onto another name of the same file does nothing: the
    // temporary name is then an extra name of that file.
    struct stat left {};
    if (::lstat(temporary.c_str(), &left) == 0) file::Unlink(temporary.c_str());
    CloseQuietly(lock);
    return true;
  }
  errno = EEXIST;
  return false;
}

}  // namespace os
