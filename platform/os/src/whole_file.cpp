#include "os/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "os/descriptor.h"

namespace os {

WholeFileRefusal ReadWholeFile(const std::string& path, size_t maxSize, FileKinds kinds,
                               std::string& bytes, int* error) {
  bytes.clear();
  auto fail = [&](WholeFileRefusal refusal, int cause) {
    if (error != nullptr) *error = cause;
    return refusal;
  };
  const int flags = O_RDONLY | O_CLOEXEC | (kinds == FileKinds::RegularOnly ? O_NONBLOCK : 0);
  const OwnedDescriptor fd(::open(path.c_str(), flags));
  if (fd.get() < 0) {
    const int cause = errno;
    return fail(cause == ENOENT || cause == ENOTDIR ? WholeFileRefusal::Missing
                                                    : WholeFileRefusal::CannotOpen,
                cause);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail(WholeFileRefusal::Unreadable, errno);
  if (S_ISDIR(info.st_mode)) return fail(WholeFileRefusal::Folder, EISDIR);
  const bool regular = S_ISREG(info.st_mode);
  if (!regular && kinds == FileKinds::RegularOnly) return fail(WholeFileRefusal::NotRegular, 0);
  if (regular && static_cast<uint64_t>(info.st_size) > maxSize) {
    return fail(WholeFileRefusal::TooLarge, EFBIG);
  }
  // A regular file is read in one piece of its size (and a byte more, to see that it ended);
  // a stream in pieces. Never more than one byte beyond the bound is taken: a file that
  // grows meanwhile is refused too.
  constexpr size_t kPiece = size_t{1} << 16;
  size_t used = 0;
  for (;;) {
    if (used > maxSize) return fail(WholeFileRefusal::TooLarge, EFBIG);
    const size_t wanted = used == 0 && regular ? static_cast<size_t>(info.st_size) + 1 : kPiece;
    const size_t room = std::min(wanted, maxSize + 1 - used);
    bytes.resize(used + room);
    const ssize_t n = ::read(fd.get(), bytes.data() + used, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(WholeFileRefusal::Unreadable, errno);
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  bytes.resize(used);
  return WholeFileRefusal::None;
}

}  // namespace os
