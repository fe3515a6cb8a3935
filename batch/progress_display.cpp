/*
 * Turns finished drawings into text, either one line each or a bar redrawn in place. Constructing
 * it on a terminal draws the empty bar at once. After that Finished updates the counts and Tick
 * keeps the time left current, both through DrawBar, which fetches its text from BarLine. Whatever
 * else goes to a terminal must first remove the bar or move past it, and barShown_ records whether
 * one is standing there. Summary comes last.
 */
#include "progress_display.h"

#include <cmath>

namespace batch {

namespace {

constexpr int kBarWidth = 30;

std::string Clock(double seconds) {
  // Rounding comes before the choice of format, so 3599.6 s becomes 3600 and reads "1:00:00",
  // while 75.4 s reads "1:15".
  const long total = std::lround(std::max(0.0, seconds));
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

}  // namespace

std::string DecimalText(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string result = text;
  const size_t point = result.find('.');
  // With 0 decimals there is no point to replace; 1.5 with 2 decimals gives "1,50".
  if (point != std::string::npos) result[point] = ',';
  return result;
}

ProgressDisplay::ProgressDisplay(FILE* out, bool terminal, size_t total)
    : out_(out), terminal_(terminal), total_(total), start_(std::chrono::steady_clock::now()) {
  if (terminal_) DrawBar();
}

std::string ProgressDisplay::ResultLine(const DrawingResult& result) {
  if (result.Succeeded()) {
    return "OK        " + result.drawing + " -> " + result.target + " (" +
           std::to_string(result.lines) + " Zeilen, " + DecimalText(result.seconds, 2) + " s)";
  }
  const char* label = result.status == "timeout" ? "ZEITLIMIT " : "FEHLER    ";
  return label + result.drawing + ": " + result.message;
}

std::string ProgressDisplay::BarLine(size_t done, size_t total, size_t failures, double elapsed) {
  // The cast rounds down: 7 of 20 gives 10.5, so 10 '#' and 20 '-'. An empty total counts as full
  // and avoids the division by zero.
  const int filled =
      total == 0 ? kBarWidth : static_cast<int>(kBarWidth * static_cast<double>(done) / total);
  std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') +
                    std::string(static_cast<size_t>(kBarWidth - filled), '-') + "] " +
                    std::to_string(done) + " von " + std::to_string(total) + " Zeichnungen, " +
                    std::to_string(failures) + " Fehler";
  if (done > 0 && done < total) {
    // Assumes the remaining drawings take the average so far: 7 of 20 done in 14 s is 2 s each, so
    // 13 more give "noch 0:26".
    const double left = elapsed / static_cast<double>(done) * static_cast<double>(total - done);
    bar += ", noch " + Clock(left);
  }
  return bar;
}

void ProgressDisplay::ClearBar() {
  if (!barShown_) return;
  std::fputs("\r\033[K", out_);
  barShown_ = false;
}

void ProgressDisplay::DrawBar() {
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  std::fputs(("\r\033[K" + BarLine(done_, total_, failures_, elapsed)).c_str(), out_);
  std::fflush(out_);
  barShown_ = true;
  // Every redraw restarts Tick's half second, including one made by Finished.
  lastDrawn_ = now;
}

void ProgressDisplay::Finished(const DrawingResult& result) {
  ++done_;
  if (!result.Succeeded()) ++failures_;
  if (!terminal_) {
    std::fprintf(out_, "%s\n", ResultLine(result).c_str());
    std::fflush(out_);
    return;
  }
  if (!result.Succeeded()) {
    // The failure line takes the bar's place, and DrawBar below puts a new bar under it and
    // flushes both.
    ClearBar();
    std::fprintf(out_, "%s\n", ResultLine(result).c_str());
  }
  DrawBar();
}

void ProgressDisplay::Tick() {
  // The time left changes by the second; a redraw for every wake-up would only flicker.
  if (terminal_ && std::chrono::steady_clock::now() - lastDrawn_ >= std::chrono::milliseconds(500)) {
    DrawBar();
  }
}

void ProgressDisplay::Summary() {
  if (terminal_) {
    DrawBar();
    // The newline leaves the final bar standing above the summary; clearing barShown_ keeps a
    // later ClearBar from erasing the wrong line.
    std::fputc('\n', out_);
    barShown_ = false;
  }
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::fprintf(out_, "%zu %s: %zu exportiert, %zu fehlgeschlagen (%s s)\n", total_,
               total_ == 1 ? "Zeichnung" : "Zeichnungen", total_ - failures_, failures_,
               DecimalText(elapsed, 1).c_str());
  std::fflush(out_);
}

}  // namespace batch
