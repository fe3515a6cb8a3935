#include "export/line_pause.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;
using Clock = std::chrono::steady_clock;

constexpr nanoseconds kPause{LinePauses::kPauseNanoseconds};

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

timespec Later(const timespec& t, int64_t by) {
  const int64_t ns = Ns(t) + by;
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Sleeps that keep less than their promise, as a loaded or interrupted system does.
int ReturnsAtOnce(const timespec&) { return 0; }
int FailsAtOnce(const timespec&) { return EINVAL; }
int InterruptedEveryOtherCall(const timespec& deadline) {
  static bool interrupt = false;
  interrupt = !interrupt;
  return interrupt ? EINTR : SleepUntil(deadline);
}
int WakesLate(const timespec& deadline) { return SleepUntil(Later(deadline, 300'000)); }

// Each pause's length, timed around the call.
std::vector<nanoseconds> Pauses(DeadlineSleep sleep, int count) {
  LinePauses pauses(sleep);
  std::vector<nanoseconds> lengths;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    pauses.Pause();
    lengths.push_back(Clock::now() - start);
  }
  return lengths;
}

TEST(LinePauseTest, EveryPauseLastsItsTwoMillisecondsAndIsCountedWhole) {
  const struct Case {
    const char* name;
    DeadlineSleep sleep;
  } cases[] = {{"the system's sleep", SleepUntil},
               {"a sleep that returns at once", ReturnsAtOnce},
               {"a sleep that fails", FailsAtOnce},
               {"a sleep a signal interrupts", InterruptedEveryOtherCall},
               {"a sleep that wakes 300 us late", WakesLate}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LinePauseTotal before = LinePausesSoFar();
    const std::vector<nanoseconds> lengths = Pauses(c.sleep, 20);
    const LinePauseTotal after = LinePausesSoFar();
    nanoseconds timed{0};
    for (const nanoseconds length : lengths) {
      EXPECT_GE(length, kPause);
      timed += length;
    }
    EXPECT_EQ(after.count - before.count, 20);
    // The totals hold each pause from its start to its end, no less than its 2 ms.
    EXPECT_GE(after.time - before.time, 20 * kPause);
    EXPECT_LE(after.time - before.time, timed);
  }
}

// A sleep that always wakes 300 us late: the first pauses run long, and once the margin
// has learned the lateness the pauses end close to their 2 ms.
TEST(LinePauseTest, PausesLearnHowLateTheSleepWakes) {
  const std::vector<nanoseconds> lengths = Pauses(WakesLate, 40);
  EXPECT_GE(lengths.front(), kPause + microseconds(300));
  std::vector<nanoseconds> last(lengths.end() - 10, lengths.end());
  std::sort(last.begin(), last.end());
  EXPECT_LT(last[last.size() / 2], kPause + microseconds(100));
}

}  // namespace
