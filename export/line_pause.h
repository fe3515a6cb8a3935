#pragma once
// The pause after each exported line: it lasts at least 2 ms, and as little longer as the
// machine allows.

#include <time.h>

#include <chrono>
#include <cstdint>

// Sleeps until `deadline` on CLOCK_MONOTONIC; returns 0, or EINTR when a signal woke it
// earlier.
using DeadlineSleep = int (*)(const timespec& deadline);

// The system's sleep to an absolute deadline.
int SleepUntil(const timespec& deadline);

// The pauses of one run of lines. While it exists the thread's timer slack is 1 ns instead
// of the default 50 us, by which the kernel could let each sleep run late; the old slack
// comes back when it goes.
//
// A sleeping thread still wakes some tens of microseconds after its time (the kernel's and
// the processor's wake-up latency, more on a loaded machine). So each pause sleeps to its
// deadline less a margin learned from how late the previous wake-ups were, and waits on
// the clock for the rest: a pause never ends before its 2 ms, and ends late only when a
// wake-up was later than the margin.
class LinePauses {
 public:
  static constexpr int64_t kPauseNanoseconds = 2'000'000;

  explicit LinePauses(DeadlineSleep sleep = SleepUntil);
  ~LinePauses();
  LinePauses(const LinePauses&) = delete;
  LinePauses& operator=(const LinePauses&) = delete;

  // Returns no earlier than 2 ms after it was called; the pause's whole time is added to
  // the process's totals (LinePauseTotal).
  void Pause();

 private:
  DeadlineSleep sleep_;
  int previousSlack_;
  int64_t marginNanoseconds_ = 0;
};

// What the line pauses of this process have taken so far: their wall time from start to
// end (the sleep and the wait on the clock) and their number.
struct LinePauseTotal {
  std::chrono::nanoseconds time{0};
  int64_t count = 0;
};
LinePauseTotal LinePausesSoFar();
