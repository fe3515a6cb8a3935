#pragma once
// Saves a drawing and lets python3-ezdxf read and audit the file (ezdxf_check.py).

#include <string>

#include "cad/dxf/drawing.h"
#include "drawing_fixtures.h"
#include "shell_run.h"

namespace drawing_fixtures {

// "" when the save worked and ezdxf read the file with a clean audit, else what went wrong.
inline std::string EzdxfAuditOfSaved(const dxf::Drawing& drawing, const std::string& path) {
  std::string error;
  if (!dxf::SaveDrawing(drawing, path, false, error)) return "save failed: " + error;
  const std::string command = "/usr/bin/python3 " + SourcePath("tests/platform/cad/dxf/ezdxf_check.py") +
                              " " + path + " " + path + " 2>&1";
  const testsupport::ShellRun run = testsupport::RunShell(command);
  if (run.status == 0) return std::string();
  return run.out.empty() ? "ezdxf failed" : run.out;
}

}  // namespace drawing_fixtures
