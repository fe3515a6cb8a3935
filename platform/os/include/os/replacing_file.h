#pragma once
// Writing a file so that it is replaced whole or not at all. The new contents go into a
// temporary file beside the target, named ".NAME.zvsave-XXXXXX"; Commit() syncs it to disk,
// closes it and renames it over the target in one step. Until then the old file is
// untouched, and a writer destroyed without a successful Commit() removes its temporary
// file. Every call goes through os/file_calls.h.
//
// Promises:
// - A target that is a symbolic link (also a chain of them, or one whose target does not
//   exist yet) is not replaced by a file: the file it finally points to is written.
// - Temporary files of this naming left in the folder by a save that was killed are removed
//   when the next writer for that folder starts. A temporary file is in use as long as its
//   writer lives (it holds a lock on it), and one in use is never removed; only regular
//   files of the current user are considered.
// - No path but the writer's own temporary names is ever unlinked.
// - Only a regular file, or a name that is not there, is replaced: a folder, named pipe,
//   device or socket (also one a link points to) is refused (Step::Target, EISDIR for a
//   folder, else EACCES), and so is a file that MayWrite says may not be written (its
//   errno, EACCES for a read-only file), also when the process runs as root. A folder that
//   MayWrite refuses gets no file (Step::Create, its errno). The target is examined again just before it is replaced.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace os {

class ReplacingFile {
 public:
  // The step that failed; error() tells why (an errno value).
  enum class Step { None, Resolve, Target, Create, Write, Sync, Close, Rename };
  // The permission bits of the new file: those of the file it replaces (a new file gets
  // 0666 less the umask), or always 0666 less the umask.
  enum class Mode { KeepTarget, New };

  explicit ReplacingFile(const std::string& target, Mode mode = Mode::KeepTarget);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False once any step failed; nothing more is written then.
  bool ok() const { return failed_ == Step::None; }
  Step failedStep() const { return failed_; }
  int error() const { return error_; }

  // The path that is replaced: the target with its symbolic links followed.
  const std::string& path() const { return path_; }
  const std::string& temporaryPath() const { return temporary_; }
  // The temporary file's descriptor, open for reading and writing (-1 after Commit()).
  int descriptor() const { return fd_; }

  // Appends at the current position / writes at `offset`; all bytes or a failure.
  bool Write(std::string_view bytes);
  bool WriteAt(uint64_t offset, std::string_view bytes);
  // Syncs, closes and renames the temporary file over path(). False (and the old file
  // untouched) when any of these fails.
  bool Commit();

 private:
  bool Fail(Step step, int error);
  // False (and failed) when path() is there and is no regular file that may be written.
  bool TargetMayBeReplaced();

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  int lockFd_ = -1;  // keeps the temporary file marked as in use until it is renamed
  mode_t mode_ = 0;
  bool committed_ = false;
  Step failed_ = Step::None;
  int error_ = 0;
};

// Whether this process may change what `path` names (links followed): write a file, or
// make and remove names in a folder. Rights are judged by the mode bits as the system
// judges them for an ordinary user (with the user's groups and access lists); a process
// running as root, which the system lets write anything, needs a write bit set for
// someone (and for a folder a search bit too), so that running as root changes nothing
// that no user may change. False with errno (EACCES, EROFS, ENOENT, ...) when not, or when
// `path` cannot be examined.
bool MayWrite(const std::string& path);

// The file a path finally names, following symbolic links of its last part (at most 40).
// Relative link targets count from the link's folder. Returns false with errno on a loop
// or an unreadable link. A path that does not exist is returned as it is.
bool ResolveLinks(const std::string& path, std::string& resolved);

// Makes `name` a further name (hard link) of the existing file `existing`, replacing
// whatever `name` was in one step; `name` is never missing on the way. False with errno
// when the file system has no hard links (EPERM, EXDEV, ...) or the link fails, and when
// `name` is a folder (EISDIR), a named pipe, device or socket, or a link to one (EACCES).
bool ReplaceWithLink(const std::string& existing, const std::string& name);

// Removes the temporary files of ReplacingFile and ReplaceWithLink in `folder` that no
// living writer holds (see above). Returns how many were removed.
int RemoveStaleTemporaries(const std::string& folder);

}  // namespace os
