// zelvant-export [--config FILE.cfg | --config-dir DIR] [-o FOLDER] [--renumber] [-j N]
//                [--report FILE.json] [--time-limit SECONDS] DRAWING.dxf...
// Exports the BOM of every drawing, each in a headless cadhost of its own, N at once.
// The host program is the cadhost beside this program, or the one that ZELVANT_EXPORT_HOST
// names.
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "batch_options.h"
#include "batch_report.h"
#include "batch_runner.h"
#include "configured_template.h"
#include "drawing_jobs.h"
#include "progress_display.h"

namespace {

namespace fs = std::filesystem;

// Written by the signal handler and read by the runner's stop callback and by main. This is a type
// that a handler may set at any moment without the write being seen half done.
volatile sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

// Makes SIGINT, SIGTERM and SIGHUP ask for an orderly stop instead of killing the program, which
// would skip the summary and the report. The flags stay zero, so SA_RESTART is not requested.
void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // A reader of the output that went away (| head) must not end the run before its hosts.
  signal(SIGPIPE, SIG_IGN);
}

// Counts the cores this process may run on, so a run restricted to 4 of 16 cores by taskset gets
// 4. If the affinity mask cannot be read, the cores online are taken, and 1 if that is unknown
// too.
int CoreCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

std::string HostProgram() {
  // An empty variable counts as unset.
  if (const char* host = std::getenv("ZELVANT_EXPORT_HOST"); host != nullptr && *host != '\0') {
    return host;
  }
  std::error_code error;
  // The link names the running executable itself, so the neighbouring cadhost is found whatever
  // the current folder is. If it cannot be read, the bare name is left.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string("cadhost") : (self.parent_path() / "cadhost").string();
}

// Makes a path independent of the current folder; it need not exist. Started in /work,
// "a/../b.cfg" becomes "/work/b.cfg". The ".." is folded in the text alone, without following
// symbolic links, and if the current folder cannot be determined the path stays relative.
std::string Absolute(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return (error ? fs::path(path) : absolute).lexically_normal().string();
}

int UsageError(const std::string& error) {
  std::cerr << "zelvant-export: " << error << '\n' << batch::UsageLine() << '\n';
  return 2;
}

// Decides between the bar and plain lines. A "dumb" terminal gets plain lines because the bar
// relies on escape sequences; an unset TERM does not rule the bar out.
bool IsTerminal() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDOUT_FILENO) == 1 && (term == nullptr || std::string(term) != "dumb");
}

}  // namespace

// Exit codes: 2 when the call is refused before anything is written, 1 when the folder, the run, a
// drawing or the report failed or the run was stopped, 0 otherwise.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  batch::BatchOptions options;
  std::string error;
  if (!batch::ParseBatchOptions(args, CoreCount(), options, error)) return UsageError(error);
  if (options.help) {
    std::cout << batch::UsageLine() << "\n\n" << batch::OptionsHelp();
    return 0;
  }
  if (options.version) {
    std::cout << batch::VersionText() << '\n';
    return 0;
  }

  // The configuration file and the targets are answers in the hosts' journals, one a line.
  for (const std::string* path : {&options.configFile, &options.outputFolder}) {
    if (path->find_first_of("\r\n") != std::string::npos) {
      return UsageError("Pfad mit Zeilenumbruch wird nicht unterstützt: " + *path);
    }
  }
  std::vector<std::string> drawings;
  if (!batch::CollectDrawings(options.inputs, drawings, error)) return UsageError(error);
  if (drawings.empty()) return UsageError("keine Zeichnung (*.dxf) gefunden");
  std::string templatePath;
  if (!batch::ConfiguredTemplate(options.configFile, options.configDir, templatePath, error)) {
    return UsageError(error);
  }
  const std::vector<batch::DrawingJob> jobs =
      batch::PlanJobs(drawings, options.outputFolder, templatePath);
  // Checked over the whole plan before the output folder is created, so a refused call leaves
  // nothing behind on the disk.
  const std::vector<std::string> conflicts = batch::TargetConflicts(jobs);
  if (!conflicts.empty()) {
    std::cerr << "zelvant-export: mehrere Zeichnungen würden dieselbe Excel-Datei schreiben;"
                 " nichts wurde exportiert:\n";
    for (const std::string& conflict : conflicts) std::cerr << "  " << conflict << '\n';
    return 2;
  }
  if (!options.outputFolder.empty()) {
    std::error_code failure;
    fs::create_directories(options.outputFolder, failure);
    if (failure || !fs::is_directory(options.outputFolder)) {
      // When only the directory test failed there is no system message to append.
      std::cerr << "zelvant-export: Ordner " << options.outputFolder
                << " kann nicht angelegt werden" << (failure ? ": " + failure.message() : "")
                << '\n';
      return 1;
    }
  }

  batch::RunSettings settings;
  settings.hostProgram = HostProgram();
  if (!options.configDir.empty()) settings.hostOptions = {"--config-dir", Absolute(options.configDir)};
  if (!options.configFile.empty()) settings.configFile = Absolute(options.configFile);
  settings.renumber = options.renumber;
  settings.jobs = options.jobs;
  settings.timeLimitSeconds = options.timeLimitSeconds;

  // Up to here a signal ends the program at once; from here on it only sets the flag, which the
  // runner has to ask for.
  InstallSignalHandlers();
  batch::ProgressDisplay display(stdout, IsTerminal(), jobs.size());
  // The callbacks hold the display by reference, so it is declared before the runner and outlives
  // it.
  batch::BatchRunner runner(
      settings, [&](size_t, const batch::DrawingResult& result) { display.Finished(result); },
      [&] { display.Tick(); }, [] { return stopRequested != 0; });
  std::vector<batch::DrawingResult> results;
  // False means the run as a whole failed, and it ends without summary or report. Failures of
  // single drawings are found in the results below.
  if (!runner.Run(jobs, results, error)) {
    std::cerr << "zelvant-export: " << error << '\n';
    return 1;
  }
  display.Summary();

  // A requested stop gives exit code 1 even if every result collected is a success.
  bool allSucceeded = stopRequested == 0;
  for (const batch::DrawingResult& result : results) allSucceeded = allSucceeded && result.Succeeded();
  // The report is also written after failed drawings or a stop; if writing it fails, the exit code
  // is 1 even when all exports succeeded.
  if (!options.reportFile.empty() && !batch::WriteReport(options.reportFile, results, error)) {
    std::cerr << "zelvant-export: " << error << '\n';
    return 1;
  }
  return allSucceeded ? 0 : 1;
}
