#include "export/line_pause.h"

#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace {

// The margin follows about the 90th percentile of the wake-ups' lateness: after a wake-up
// later than it, up by nine steps or half the excess, whichever is more; down by one step
// otherwise. It never exceeds a quarter of the pause, so that a burst of load cannot turn
// the pause into a wait on the clock.
constexpr int64_t kMarginStepNanoseconds = 1'000;
constexpr int64_t kMarginUpSteps = 9;
constexpr int64_t kMaxMarginNanoseconds = LinePauses::kPauseNanoseconds / 4;

std::atomic<int64_t> pausedNanoseconds{0};
std::atomic<int64_t> pauseCount{0};

int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

timespec TimespecOf(int64_t nanoseconds) {
  return {static_cast<time_t>(nanoseconds / 1'000'000'000),
          static_cast<long>(nanoseconds % 1'000'000'000)};
}

// Spins on the clock until `deadline`; returns the time read last.
int64_t WaitOnClockUntil(int64_t deadline) {
  int64_t now = MonotonicNanoseconds();
  while (now < deadline) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    now = MonotonicNanoseconds();
  }
  return now;
}

int64_t NextMargin(int64_t margin, int64_t lateness) {
  const int64_t next =
      lateness > margin
          ? margin + std::max(kMarginUpSteps * kMarginStepNanoseconds, (lateness - margin) / 2)
          : margin - kMarginStepNanoseconds;
  return std::clamp<int64_t>(next, 0, kMaxMarginNanoseconds);
}

}  // namespace

int SleepUntil(const timespec& deadline) {
  return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

LinePauses::LinePauses(DeadlineSleep sleep)
    : sleep_(sleep), previousSlack_(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
  if (previousSlack_ > 0) prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
}

LinePauses::~LinePauses() {
  if (previousSlack_ > 0) {
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previousSlack_), 0, 0, 0);
  }
}

void LinePauses::Pause() {
  const int64_t start = MonotonicNanoseconds();
  const int64_t deadline = start + kPauseNanoseconds;
  const int64_t wakeTime = deadline - marginNanoseconds_;
  const timespec wake = TimespecOf(wakeTime);
  // Woken early by a signal: the same absolute time again.
  while (sleep_(wake) == EINTR) {
  }
  const int64_t woken = MonotonicNanoseconds();
  marginNanoseconds_ = NextMargin(marginNanoseconds_, woken - wakeTime);
  const int64_t end = woken < deadline ? WaitOnClockUntil(deadline) : woken;
  pausedNanoseconds.fetch_add(end - start, std::memory_order_relaxed);
  pauseCount.fetch_add(1, std::memory_order_relaxed);
}

LinePauseTotal LinePausesSoFar() {
  return {std::chrono::nanoseconds(pausedNanoseconds.load(std::memory_order_relaxed)),
          pauseCount.load(std::memory_order_relaxed)};
}
