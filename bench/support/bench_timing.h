#pragma once
// Wall time of a benchmark's steps: one run, and the best of several runs (the machine is
// shared, so the least time is the one that says what the code costs).

#include <algorithm>
#include <chrono>
#include <functional>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double Milliseconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return MillisecondsSince(start);
}

inline double Best(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) best = std::min(best, Milliseconds(work));
  return best;
}

}  // namespace bench
