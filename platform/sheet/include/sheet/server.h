#pragma once
// The spreadsheet automation server of this platform. Loading the library registers it
// under the program identifier kProgramId; RegisterSpreadsheetServer does the same again
// (for instance after a test put another server in its place).

#include <cstddef>

#include "sheet/class_registry.h"

namespace sheet {

inline constexpr char kProgramId[] = "Excel.Application";

// The class identifier under which the server is registered.
ClassId SpreadsheetServerClassId();

// Registers the server (in-process and local server kinds) under kProgramId.
void RegisterSpreadsheetServer();

// The number of the server's automation objects alive in this process; 0 once every
// reference a client held has been released.
size_t LiveServerObjects();

// Text that the server gives as the source of the exceptions it raises.
inline constexpr char kServerSource[] = "cadsheet";

}  // namespace sheet
