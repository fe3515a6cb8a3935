#pragma once
// One open file descriptor, owned: closed when the owner goes unless it was released. For
// descriptors that are read or held for a lock; a writer's close, whose failure matters,
// goes through os::file::Close instead.

#include <unistd.h>

#include <utility>

namespace os {

class OwnedDescriptor {
 public:
  explicit OwnedDescriptor(int fd) : fd_(fd) {}
  ~OwnedDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

  // The descriptor, or a negative number when the open failed.
  int get() const { return fd_; }
  // Hands the descriptor over to the caller, who closes it from now on.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace os
