#pragma once
// Runs the drawings' hosts, up to `jobs` at once, each with its own journal and a time
// limit, and collects one result per drawing in the order of the jobs.

#include <functional>
#include <string>
#include <vector>

#include "drawing_jobs.h"

namespace batch {

struct DrawingResult {
  std::string drawing;
  std::string target;
  int lines = 0;
  std::string status;   // "ok", "failed" or "timeout"
  std::string message;
  double seconds = 0;
  bool Succeeded() const { return status == "ok"; }
};

struct RunSettings {
  std::string hostProgram;               // the cadhost program (or a stand-in)
  std::vector<std::string> hostOptions;  // before --load, e.g. --config-dir DIR
  std::string configFile;                // absolute, or empty for the store
  bool renumber = false;
  int jobs = 1;
  double timeLimitSeconds = 120;
  // How long a host that was asked to end may take before it is killed.
  double graceSeconds = 2;
};

class BatchRunner {
 public:
  // Called as each drawing ends, with its index in the jobs.
  using Finished = std::function<void(size_t index, const DrawingResult& result)>;
  // Called at least four times a second while hosts run.
  using Tick = std::function<void()>;
  // Polled as often; true ends the running hosts and starts no more.
  using StopRequested = std::function<bool()>;

  BatchRunner(RunSettings settings, Finished finished, Tick tick, StopRequested stop);

  // Runs every job; false with `error` when no journal folder could be made (nothing ran).
  bool Run(const std::vector<DrawingJob>& jobs, std::vector<DrawingResult>& results,
           std::string& error);

 private:
  RunSettings settings_;
  Finished finished_;
  Tick tick_;
  StopRequested stop_;
};

}  // namespace batch
