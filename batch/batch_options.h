#pragma once
// The command line of zelvant-export.

#include <string>
#include <vector>

namespace batch {

struct BatchOptions {
  std::string configFile;            // --config FILE.cfg: the settings of this file
  std::string configDir;             // --config-dir DIR: the settings of the store in DIR
  std::string outputFolder;          // -o FOLDER: the workbooks go there
  bool renumber = false;             // --renumber: the renumbered drawing is saved
  int jobs = 0;                      // -j N: drawings at once; 0 until parsed (cores)
  std::string reportFile;            // --report FILE.json
  double timeLimitSeconds = 120;     // --time-limit SECONDS per drawing
  std::vector<std::string> inputs;   // drawings and folders, in order
  bool help = false;                 // --help
  bool version = false;              // --version
};

// The usage line, and the list of options that --help prints after it.
std::string UsageLine();
std::string OptionsHelp();
// "zelvant-export VERSION".
std::string VersionText();

// Parses the command line; false with `error` for an unknown option, a missing or bad
// value, --config together with --config-dir, or no drawing at all. -j defaults to
// `cores`.
bool ParseBatchOptions(const std::vector<std::string>& args, int cores, BatchOptions& options,
                       std::string& error);

}  // namespace batch
