#pragma once
// What one host is told to do for one drawing, and what its output says about it.
//
// The journal checks that the drawing opened, answers the module's REXBATCH prompts with
// the configuration file (or Enter for the store) and the target, and insists on the
// command's success line; only then, with renumbering, does it SAVE the drawing and insist
// on the save. A host whose journal stops at a failed line ends with a non-zero status and
// has not saved the drawing.

#include <string>

#include "drawing_jobs.h"

namespace batch {

// The journal's text. Paths are absolute, so that no answer begins like a journal action.
std::string ExportJournal(const DrawingJob& job, const std::string& configFile, bool renumber);

struct HostOutcome {
  bool succeeded = false;
  int lines = 0;          // the exported rows that the success line counts
  std::string message;    // the success line, or the reasons the host printed
};

// Reads the host's exit status (-1 when it did not exit normally) and what it printed.
HostOutcome ReadHostOutcome(int exitStatus, const std::string& out, const std::string& err);

}  // namespace batch
