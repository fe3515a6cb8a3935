#pragma once
// What the user sees while the drawings run: on a terminal one bar, redrawn in place, with
// the drawings done of all, the failures so far and the time left, and a line for every
// failure above it; otherwise one line per drawing as it ends. At the end a summary.

#include <chrono>
#include <cstdio>
#include <string>

#include "batch_runner.h"

namespace batch {

class ProgressDisplay {
 public:
  ProgressDisplay(FILE* out, bool terminal, size_t total);

  void Finished(const DrawingResult& result);
  // Redraws the bar (the time left changes while hosts run); nothing off a terminal.
  void Tick();
  // "N Zeichnungen: N exportiert, N fehlgeschlagen (S s)" ("1 Zeichnung: ...").
  void Summary();

  // The line of one drawing, as printed off a terminal.
  static std::string ResultLine(const DrawingResult& result);
  // The bar for `done` of `total` with `failures`, given the seconds so far (no time left
  // before the first drawing ended).
  static std::string BarLine(size_t done, size_t total, size_t failures, double elapsed);

 private:
  void DrawBar();
  void ClearBar();

  FILE* out_;
  bool terminal_;
  size_t total_;
  size_t done_ = 0;
  size_t failures_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
  bool barShown_ = false;
};

// "1,5" for 1.5: seconds as the German user writes them, with `decimals` places.
std::string DecimalText(double value, int decimals);

}  // namespace batch
