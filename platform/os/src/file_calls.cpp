/*
 * Passes each file call on to the system unless a fault armed for that kind of call is due, in
 * which case the call reports the chosen errno. The unarmed path reads one atomic flag; once
 * armed, calls go to a counter guarded by a mutex and shared by all threads. Write and WriteAt
 * count as the same kind, and WriteAll goes through Write, so each of its attempts counts too.
 */
#include "os/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace os::file {
namespace {

// Read on every call; only tests ever set it.
std::atomic<bool> g_armed{false};

// The mutex guards all the fields below; g_armed lies outside so that the usual path takes no
// lock.
struct Plan {
  std::mutex mutex;
  Call call = Call::Open;
  int remaining = 0;  // calls of `call` still to pass before the one that fails
  int error = 0;
  bool fired = false;
};

Plan& ThePlan() {
  static Plan plan;
  return plan;
}

int Slow(Call call) {
  Plan& plan = ThePlan();
  std::lock_guard lock(plan.mutex);
  // A fault hits once: after it has fired, calls pass again although g_armed is still set.
  if (plan.fired || plan.call != call) return 0;
  // Armed with nth 3, the count goes to 2 and 1 while two calls pass; the third brings it to 0 and
  // fails.
  if (--plan.remaining > 0) return 0;
  plan.fired = true;
  return plan.error;
}

// errno for a call that must fail, or 0.
inline int Fault(Call call) {
  if (!g_armed.load(std::memory_order_relaxed)) [[likely]] return 0;
  return Slow(call);
}

template <typename Result>
Result Failed(int error) {
  errno = error;
  return static_cast<Result>(-1);
}

}  // namespace

int Open(const char* path, int flags, mode_t mode) {
  if (const int error = Fault(Call::Open)) return Failed<int>(error);
  return ::open(path, flags, mode);
}

ssize_t Write(int fd, const void* data, size_t size) {
  if (const int error = Fault(Call::Write)) return Failed<ssize_t>(error);
  return ::write(fd, data, size);
}

ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset) {
  if (const int error = Fault(Call::Write)) return Failed<ssize_t>(error);
  return ::pwrite(fd, data, size, offset);
}

int Sync(int fd) {
  if (const int error = Fault(Call::Sync)) return Failed<int>(error);
  return ::fsync(fd);
}

int Close(int fd) {
  const int error = Fault(Call::Close);
  // Really closes even when a fault is due, so a test leaks no descriptor. The injected errno is
  // set afterwards, where close cannot overwrite it.
  const int result = ::close(fd);
  return error != 0 ? Failed<int>(error) : result;
}

int Rename(const char* from, const char* to) {
  if (const int error = Fault(Call::Rename)) return Failed<int>(error);
  return ::rename(from, to);
}

int Link(const char* existing, const char* linkPath) {
  if (const int error = Fault(Call::Link)) return Failed<int>(error);
  return ::link(existing, linkPath);
}

int Unlink(const char* path) {
  if (const int error = Fault(Call::Unlink)) return Failed<int>(error);
  return ::unlink(path);
}

int Truncate(int fd, off_t length) {
  if (const int error = Fault(Call::Truncate)) return Failed<int>(error);
  return ::ftruncate(fd, length);
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = Write(fd, bytes, size);
    // An interrupted write moved nothing, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A result of 0 sets no errno and makes no progress; without this exit the loop could run
    // forever.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    // If 4 of 10 bytes were written, the next round starts at the fifth with 6 left.
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void ArmFileFault(Call call, int nth, int error) {
  Plan& plan = ThePlan();
  std::lock_guard lock(plan.mutex);
  plan.call = call;
  plan.remaining = nth;
  plan.error = error;
  plan.fired = false;
  // An nth below 1 or an error of 0 arms nothing, since 0 means "no fault" to the callers.
  g_armed.store(nth > 0 && error != 0, std::memory_order_relaxed);
}

// Leaves the fired mark alone, so FileFaultFired() still answers for the last fault until another
// is armed.
void DisarmFileFault() {
  Plan& plan = ThePlan();
  std::lock_guard lock(plan.mutex);
  g_armed.store(false, std::memory_order_relaxed);
  plan.remaining = 0;
}

bool FileFaultArmed() {
  Plan& plan = ThePlan();
  std::lock_guard lock(plan.mutex);
  return g_armed.load(std::memory_order_relaxed) && !plan.fired;
}

bool FileFaultFired() {
  Plan& plan = ThePlan();
  std::lock_guard lock(plan.mutex);
  return plan.fired;
}

int InjectedFileFault(Call call) { return Fault(call); }

}  // namespace os::file
