// Preloaded into the host by the export benchmark: sums the time the process spends in its
// sleep calls (the export's pause after every line is the only sleep of a run; the host's
// event loop waits in poll) and writes the total in nanoseconds and the number of calls to
// the file named by PAUSE_METER_FILE when the process ends. With PAUSE_METER_SKIP=1 the sleeps return at
// once (the time asked for is summed instead), so that a run shows the export's own work.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long total_ns = 0;
long long sleeps = 0;  // calls, so that a run's mean pause can be told

bool Skipping() {
  static const bool skip = [] {
    const char* value = std::getenv("PAUSE_METER_SKIP");
    return value != nullptr && value[0] == '1';
  }();
  return skip;
}

long long RequestedNs(const struct timespec* request) {
  return static_cast<long long>(request->tv_sec) * 1000000000LL + request->tv_nsec;
}

long long now_ns() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int nanosleep(const struct timespec* request, struct timespec* remaining) {
  using Real = int (*)(const struct timespec*, struct timespec*);
  static const Real real = Next<Real>("nanosleep");
  ++sleeps;
  if (Skipping()) {
    total_ns += RequestedNs(request);
    return 0;
  }
  const long long start = now_ns();
  const int result = real(request, remaining);
  total_ns += now_ns() - start;
  return result;
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request,
                    struct timespec* remaining) {
  using Real = int (*)(clockid_t, int, const struct timespec*, struct timespec*);
  static const Real real = Next<Real>("clock_nanosleep");
  ++sleeps;
  if (Skipping()) {
    // An absolute deadline asks for the time left until it.
    struct timespec now;
    clock_gettime(clock, &now);
    const long long asked = (flags & TIMER_ABSTIME) != 0 ? RequestedNs(request) - RequestedNs(&now)
                                                         : RequestedNs(request);
    total_ns += asked > 0 ? asked : 0;
    return 0;
  }
  const long long start = now_ns();
  const int result = real(clock, flags, request, remaining);
  total_ns += now_ns() - start;
  return result;
}

}  // extern "C"

namespace {

__attribute__((destructor)) void WriteTotal() {
  // A process that never slept (a program the host starts inherits the meter) leaves the
  // host's figure alone.
  const char* path = std::getenv("PAUSE_METER_FILE");
  if (path == nullptr || total_ns == 0) return;
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  std::fprintf(file, "%lld %lld\n", total_ns, sleeps);
  std::fclose(file);
}

}  // namespace
