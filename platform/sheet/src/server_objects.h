#pragma once
// The spreadsheet server's automation objects: application, workbook collection,
// workbook, worksheet collection, worksheet and range, over the engine's workbooks.

#include <cstddef>

#include "sheet/automation.h"

namespace sheet::server {

// A new application object in its running state.
Ref<Dispatch> CreateApplication();

// The number of server objects alive in this process (for leak checks).
size_t LiveObjects();

}  // namespace sheet::server
