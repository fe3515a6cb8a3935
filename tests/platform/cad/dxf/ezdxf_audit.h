#pragma once
// Saves a drawing and lets python3-ezdxf read and audit the file (ezdxf_check.py).

#include <cstdio>
#include <string>

#include "cad/dxf/drawing.h"
#include "drawing_fixtures.h"

namespace drawing_fixtures {

// "" when the save worked and ezdxf read the file with a clean audit, else what went wrong.
inline std::string EzdxfAuditOfSaved(const dxf::Drawing& drawing, const std::string& path) {
  std::string error;
  if (!dxf::SaveDrawing(drawing, path, false, error)) return "save failed: " + error;
  const std::string command = "/usr/bin/python3 " + SourcePath("tests/platform/cad/dxf/ezdxf_check.py") +
                              " " + path + " " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "ezdxf cannot be started";
  std::string printed;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) printed.append(buffer, n);
  const int status = pclose(pipe);
  if (status == 0) return std::string();
  return printed.empty() ? "ezdxf failed" : printed;
}

}  // namespace drawing_fixtures
