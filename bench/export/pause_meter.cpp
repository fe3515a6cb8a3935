// Preloaded into the host by the export benchmark. When the process ends it writes the line
// pauses' total wall time in nanoseconds, their number and where the figures come from to
// the file named by PAUSE_METER_FILE:
// - "export": the export module's own totals (its exported zelvantLinePauses, read before
//   the module is unloaded), which time each pause whole: the sleep and the wait on the
//   clock that ends it;
// - "sleeps": a module without those totals; the time spent inside the process's sleep
//   calls and their number (the export's pause is then its only sleep of a run; the host's
//   event loop waits in poll).
// With PAUSE_METER_SKIP=1 the sleeps return at once and the process's monotonic clock moves
// on by the time asked for, at least by the 2 ms of a line pause, so that the export's wait
// on the clock for the rest of its pause ends at once too: the run shows the export's own
// work.
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr long long kLinePauseNs = 2'000'000;
constexpr char kTotalsName[] = "zelvantLinePauses";
using Totals = void (*)(long long*, long long*);

// Any thread may sleep or read the clock.
std::atomic<long long> slept_ns{0};
std::atomic<long long> sleeps{0};
std::atomic<long long> skipped_ns{0};  // how far the monotonic clock has been moved on

// A loaded module that keeps pause totals, and what it said when last asked.
struct Module {
  void* handle = nullptr;
  Totals totals = nullptr;
  long long ns = 0;
  long long count = 0;
};
Module modules[8];

bool Skipping() {
  static const bool skip = [] {
    const char* value = std::getenv("PAUSE_METER_SKIP");
    return value != nullptr && value[0] == '1';
  }();
  return skip;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

long long Ns(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int RealClock(clockid_t clock, struct timespec* t) {
  using Real = int (*)(clockid_t, struct timespec*);
  static const Real real = Next<Real>("clock_gettime");
  return real(clock, t);
}

long long RealMonotonicNs() {
  struct timespec t;
  RealClock(CLOCK_MONOTONIC, &t);
  return Ns(t);
}

// The clock as the process sees it: moved on by the skipped sleeps.
long long SeenNs(clockid_t clock) {
  struct timespec t;
  RealClock(clock, &t);
  return Ns(t) + (clock == CLOCK_MONOTONIC ? skipped_ns.load() : 0);
}

void Skip(long long asked) { skipped_ns += std::max(asked, kLinePauseNs); }

void Sample(Module& module) {
  if (module.totals != nullptr) module.totals(&module.ns, &module.count);
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, struct timespec* t) {
  const int result = RealClock(clock, t);
  const long long skipped = skipped_ns.load(std::memory_order_relaxed);
  if (result == 0 && clock == CLOCK_MONOTONIC && skipped != 0) {
    const long long seen = Ns(*t) + skipped;
    t->tv_sec = seen / 1000000000LL;
    t->tv_nsec = seen % 1000000000LL;
  }
  return result;
}

int nanosleep(const struct timespec* request, struct timespec* remaining) {
  using Real = int (*)(const struct timespec*, struct timespec*);
  static const Real real = Next<Real>("nanosleep");
  ++sleeps;
  if (Skipping()) {
    Skip(Ns(*request));
    return 0;
  }
  const long long start = RealMonotonicNs();
  const int result = real(request, remaining);
  slept_ns += RealMonotonicNs() - start;
  return result;
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request,
                    struct timespec* remaining) {
  using Real = int (*)(clockid_t, int, const struct timespec*, struct timespec*);
  static const Real real = Next<Real>("clock_nanosleep");
  ++sleeps;
  if (Skipping()) {
    // An absolute deadline asks for the time left until it.
    Skip((flags & TIMER_ABSTIME) != 0 ? Ns(*request) - SeenNs(clock) : Ns(*request));
    return 0;
  }
  const long long start = RealMonotonicNs();
  const int result = real(clock, flags, request, remaining);
  slept_ns += RealMonotonicNs() - start;
  return result;
}

void* dlopen(const char* file, int mode) {
  using Real = void* (*)(const char*, int);
  static const Real real = Next<Real>("dlopen");
  void* handle = real(file, mode);
  if (handle == nullptr) return handle;
  const auto totals = reinterpret_cast<Totals>(dlsym(handle, kTotalsName));
  if (totals == nullptr) return handle;
  for (Module& module : modules) {
    if (module.handle == handle) return handle;
  }
  for (Module& module : modules) {
    if (module.handle == nullptr) {
      module = Module{handle, totals, 0, 0};
      break;
    }
  }
  return handle;
}

// The module's figures are taken before it may go.
int dlclose(void* handle) {
  using Real = int (*)(void*);
  static const Real real = Next<Real>("dlclose");
  for (Module& module : modules) {
    if (module.handle != handle || module.totals == nullptr) continue;
    Sample(module);
    module.totals = nullptr;  // possibly unmapped after this call; the figures stay
  }
  return real(handle);
}

}  // extern "C"

namespace {

__attribute__((destructor)) void WriteTotal() {
  long long ns = 0;
  long long count = 0;
  bool fromExport = false;
  for (Module& module : modules) {
    if (module.handle == nullptr) continue;
    Sample(module);
    ns += module.ns;
    count += module.count;
    fromExport = true;
  }
  if (!fromExport) {
    ns = Skipping() ? skipped_ns.load() : slept_ns.load();
    count = sleeps.load();
  }
  // A process that never paused (a program the host starts inherits the meter) leaves the
  // host's figure alone.
  const char* path = std::getenv("PAUSE_METER_FILE");
  if (path == nullptr || ns == 0) return;
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  std::fprintf(file, "%lld %lld %s\n", ns, count, fromExport ? "export" : "sleeps");
  std::fclose(file);
}

}  // namespace
