#pragma once
// The --report file: a JSON list with one object per drawing, in the order of the run:
//   {"drawing": "...", "target": "...", "lines": 15, "status": "ok", "message": "...",
//    "seconds": 0.042}
// status is "ok", "failed" or "timeout"; lines counts the exported rows (0 unless ok).

#include <string>
#include <vector>

#include "batch_runner.h"

namespace batch {

// The report's text. Texts are UTF-8; a byte that is not is given as U+FFFD.
std::string ReportJson(const std::vector<DrawingResult>& results);

// Writes the report whole or not at all (os/replacing_file.h); false with `error`.
bool WriteReport(const std::string& path, const std::vector<DrawingResult>& results,
                 std::string& error);

}  // namespace batch
