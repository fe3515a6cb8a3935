#pragma once
// The file calls through which every writer of the project reaches the disk. Each function
// is the system call of the same name, with its result and errno. A test can make one of
// them fail on purpose (ArmFileFault below) to show that a failed write, sync or rename
// leaves the old file whole and is reported; while nothing is armed each call is the plain
// system call behind one untaken branch.
//
// Faults can only be armed by code calling ArmFileFault: no option, setting, environment
// variable or file arms them.

#include <sys/types.h>

#include <cstddef>

namespace os::file {

// The calls a fault can be armed on.
enum class Call { Open, Write, Sync, Close, Rename, Link, Unlink, Truncate };

int Open(const char* path, int flags, mode_t mode = 0);
ssize_t Write(int fd, const void* data, size_t size);
ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset);
int Sync(int fd);
// The descriptor is released even when the call reports a failure.
int Close(int fd);
int Rename(const char* from, const char* to);
int Link(const char* existing, const char* linkPath);
int Unlink(const char* path);
int Truncate(int fd, off_t length);

// Writes all `size` bytes, going on after short writes and interruptions. False with errno
// set when a write failed.
bool WriteAll(int fd, const void* data, size_t size);

// ---- faults, for tests

// From now on the `nth` call (1 = the next one) of `call`, on any thread, fails with `error`
// without doing its work. Replaces a fault armed before; counting starts anew.
void ArmFileFault(Call call, int nth, int error);
void DisarmFileFault();
// Whether a fault is armed and has not been hit yet.
bool FileFaultArmed();
// Whether the armed fault has been hit since it was armed.
bool FileFaultFired();
// The error the next call of `call` must fail with, or 0 (counts the call while armed).
// For file layers that do not go through the functions above, such as a database's own
// file methods.
int InjectedFileFault(Call call);

// Arms a fault for the lifetime of the object.
class ScopedFileFault {
 public:
  ScopedFileFault(Call call, int nth, int error) { ArmFileFault(call, nth, error); }
  ~ScopedFileFault() { DisarmFileFault(); }
  ScopedFileFault(const ScopedFileFault&) = delete;
  ScopedFileFault& operator=(const ScopedFileFault&) = delete;
  bool Fired() const { return FileFaultFired(); }
};

}  // namespace os::file
