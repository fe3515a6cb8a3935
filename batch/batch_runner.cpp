/*
 * Runs one host process per drawing from a single thread, in a loop that starts hosts, sleeps in
 * poll, drains their pipes, enforces the time limits and reaps the ended ones. A job goes from
 * start to the running list and from there to conclude, which turns exit status and output into a
 * result; a job that cannot start gets its result at once. Results are stored by job index, so
 * hosts may end in any order. The journals live in a temporary folder that must outlast the hosts
 * reading them.
 */
#include "batch_runner.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string.h>

#include "host_journal.h"
#include "host_process.h"
#include "os/replacing_file.h"

namespace batch {

namespace {

using Clock = std::chrono::steady_clock;

// The private folder of the run's journals, removed with them at the end.
class JournalFolder {
 public:
  bool Make(std::string& error) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zelvant-export.XXXXXX";
    // mkdtemp replaces the X's in the string itself, so the pattern holds the real name
    // afterwards. On failure path_ stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data()) == nullptr) {
      error = "Ordner für die Journale (" + pattern + ") kann nicht angelegt werden: " +
              strerror(errno);
      return false;
    }
    path_ = pattern;
    return true;
  }
  ~JournalFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(size_t index) const {
    return path_ + "/" + std::to_string(index + 1) + ".journal";
  }

 private:
  std::string path_;
};

std::chrono::duration<double> Seconds(double seconds) {
  return std::chrono::duration<double>(seconds);
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// One started host and its clock. killAt has a meaning only once timedOut or stopped is set; until
// then the deadline counts.
struct RunningHost {
  size_t index = 0;
  HostProcess process;
  Clock::time_point start;
  Clock::time_point deadline;
  bool timedOut = false;
  bool stopped = false;
  Clock::time_point killAt;
};

// Whether the renumbered drawing can be saved where it is: the file itself and its folder
// (the save writes a new file and the backup beside it). Checked before the host starts,
// so that a drawing that cannot take its new numbers gets no workbook that shows them.
bool DrawingCanBeSaved(const std::string& drawing, std::string& why) {
  const std::string folder = std::filesystem::path(drawing).parent_path().string();
  for (const std::string& path : {drawing, folder}) {
    if (os::MayWrite(path)) continue;
    why = "Zeichnung " + drawing + " kann nicht gespeichert werden (" + path + ": " +
          strerror(errno) + "), nichts exportiert";
    return false;
  }
  return true;
}

}  // namespace

BatchRunner::BatchRunner(RunSettings settings, Finished finished, Tick tick, StopRequested stop)
    : settings_(std::move(settings)),
      finished_(std::move(finished)),
      tick_(std::move(tick)),
      stop_(std::move(stop)) {}

bool BatchRunner::Run(const std::vector<DrawingJob>& jobs, std::vector<DrawingResult>& results,
                      std::string& error) {
  // Declared before the running hosts, so it is destroyed after them, also when an exception
  // leaves the function.
  JournalFolder journals;
  if (!journals.Make(error)) return false;
  results.assign(jobs.size(), DrawingResult{});
  for (size_t i = 0; i < jobs.size(); ++i) {
    results[i].drawing = jobs[i].drawing;
    results[i].target = jobs[i].target;
  }

  // The one place that fills in an outcome and reports it, called once for each job. The outcome
  // is taken by value so that its message can be moved.
  const auto finish = [&](size_t index, const std::string& status, HostOutcome outcome,
                          double seconds) {
    DrawingResult& result = results[index];
    result.status = status;
    result.lines = outcome.lines;
    result.message = std::move(outcome.message);
    result.seconds = seconds;
    if (finished_) finished_(index, result);
  };

  // Gives null when the job already has its failed result, so the caller has nothing to keep.
  const auto start = [&](size_t index) -> std::unique_ptr<RunningHost> {
    const DrawingJob& job = jobs[index];
    std::string unsavable;
    if (settings_.renumber && !DrawingCanBeSaved(job.drawingPath, unsavable)) {
      finish(index, "failed", HostOutcome{false, 0, unsavable}, 0);
      return nullptr;
    }
    const std::string journal = journals.File(index);
    // The temporary stream closes at the end of this statement, which puts the journal on disk
    // before the host is started to read it.
    std::ofstream(journal, std::ios::binary)
        << ExportJournal(job, settings_.configFile, settings_.renumber);
    std::vector<std::string> args{"--headless"};
    args.insert(args.end(), settings_.hostOptions.begin(), settings_.hostOptions.end());
    args.insert(args.end(), {"--load", "zelvant.so", "--script", journal, job.drawingPath});
    auto host = std::make_unique<RunningHost>();
    host->index = index;
    host->start = Clock::now();
    // The cast is needed because seconds in floating point do not convert implicitly to the
    // clock's integer ticks.
    host->deadline = host->start + std::chrono::duration_cast<Clock::duration>(
                                       Seconds(settings_.timeLimitSeconds));
    std::string why;
    if (!host->process.Start(settings_.hostProgram, args, why)) {
      finish(index, "failed", HostOutcome{false, 0, why}, 0);
      return nullptr;
    }
    return host;
  };

  const auto conclude = [&](RunningHost& host) {
    const double seconds = std::chrono::duration<double>(Clock::now() - host.start).count();
    HostOutcome outcome = ReadHostOutcome(host.process.ExitStatus(), host.process.out,
                                          host.process.err);
    // The order of these cases matters: a host ended by this loop's own signals also shows a
    // termination signal, and must be reported as timed out or aborted rather than as crashed. A
    // timeout stands even if the host still managed to exit with status 0.
    if (host.timedOut) {
      outcome.message = "Zeitlimit von " + SecondsText(settings_.timeLimitSeconds) +
                        " s überschritten, cadhost beendet";
      return finish(host.index, "timeout", HostOutcome{false, 0, outcome.message}, seconds);
    }
    if (host.stopped) {
      return finish(host.index, "failed", HostOutcome{false, 0, "abgebrochen"}, seconds);
    }
    if (host.process.TermSignal() != 0) {
      std::string text = "cadhost durch Signal " + std::to_string(host.process.TermSignal()) +
                         " (" + strsignal(host.process.TermSignal()) + ") beendet";
      // That text is what ReadHostOutcome supplies for a negative status when the host printed no
      // reason; it would only repeat the signal.
      if (!outcome.message.empty() && outcome.message != "cadhost wurde abgebrochen") {
        text += "; " + outcome.message;
      }
      return finish(host.index, "failed", HostOutcome{false, 0, text}, seconds);
    }
    // Moving the outcome leaves its flag unchanged, so the order in which the arguments are
    // evaluated does not matter.
    finish(host.index, outcome.succeeded ? "ok" : "failed", std::move(outcome), seconds);
  };

  std::vector<std::unique_ptr<RunningHost>> running;
  size_t next = 0;
  bool stopping = false;
  while (next < jobs.size() || !running.empty()) {
    // Once stopping is set it stays set and the callback is not asked again. A host that had
    // already timed out gets a new killAt here, but conclude still reports it as a timeout.
    if (!stopping && stop_ && stop_()) {
      stopping = true;
      for (auto& host : running) {
        host->stopped = true;
        host->process.Signal(SIGTERM);
        host->killAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          Seconds(settings_.graceSeconds));
      }
      // The jobs not yet started get their results here. This also brings next to the end, so the
      // outer loop finishes with the last running host.
      for (; next < jobs.size(); ++next) {
        finish(next, "failed", HostOutcome{false, 0, "nicht gestartet, abgebrochen"}, 0);
      }
    }
    // A job that fails to start takes no slot, and the next one is tried at once. settings_.jobs
    // must be positive: with 0 nothing would start and the outer loop would not end.
    while (!stopping && next < jobs.size() &&
           running.size() < static_cast<size_t>(settings_.jobs)) {
      if (auto host = start(next++)) running.push_back(std::move(host));
    }
    // Reached when the last starts all failed or a stop found no host running; the loop condition
    // then ends the run.
    if (running.empty()) continue;

    // Wait for output, for the nearest deadline or for a quarter of a second.
    std::vector<pollfd> descriptors;
    auto wait = std::chrono::milliseconds(250);
    const Clock::time_point now = Clock::now();
    for (const auto& host : running) {
      for (const int fd : {host->process.OutDescriptor(), host->process.ErrDescriptor()}) {
        if (fd >= 0) descriptors.push_back(pollfd{fd, POLLIN, 0});
      }
      // A host whose pipes have ended is ending: look again soon rather than at the next tick.
      if (host->process.PipesClosed()) wait = std::min(wait, std::chrono::milliseconds(2));
      const Clock::time_point due = host->timedOut || host->stopped ? host->killAt : host->deadline;
      if (due > now) {
        // Rounded up, because 0.4 ms cut down to 0 would make poll return at once, over and over,
        // until the time has come.
        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(due - now));
      } else {
        wait = std::chrono::milliseconds(0);
      }
    }
    ::poll(descriptors.data(), descriptors.size(), static_cast<int>(wait.count()));

    // All hosts are visited whatever poll reported: the descriptors do not block, so reading an
    // idle pipe returns immediately.
    for (auto it = running.begin(); it != running.end();) {
      RunningHost& host = **it;
      host.process.ReadOut();
      host.process.ReadErr();
      const Clock::time_point at = Clock::now();
      // Ending takes two steps: with a limit of 120 s and a grace of 2 s, SIGTERM goes out at
      // about 120 s and SIGKILL about 2 s later if the host is still there.
      if (!host.timedOut && !host.stopped && at >= host.deadline) {
        host.timedOut = true;
        host.process.Signal(SIGTERM);
        host.killAt = at + std::chrono::duration_cast<Clock::duration>(
                               Seconds(settings_.graceSeconds));
      } else if ((host.timedOut || host.stopped) && at >= host.killAt) {
        host.process.Signal(SIGKILL);
      }
      // An ended host is reaped even while something it started still held its pipes: the
      // reaping ends its whole group, after which the pipes give the rest of the output.
      if (host.process.Reap(false)) {
        // The host may have written its last lines after the reads above; without this second pass
        // the success line could be missed.
        host.process.ReadOut();
        host.process.ReadErr();
        conclude(host);
        it = running.erase(it);
        continue;
      }
      ++it;
    }
    if (tick_) tick_();
  }
  return true;
}

}  // namespace batch
