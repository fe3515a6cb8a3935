#pragma once
// The failure of an engine operation: the result code the server reports and a German
// description for the user that names what failed and why.

#include <string>

#include "sheet/automation.h"

namespace sheet::engine {

struct EngineError {
  HResult code = hr::kSheetFailure;
  std::string description;
};

[[noreturn]] inline void Fail(std::string description) {
  throw EngineError{hr::kSheetFailure, std::move(description)};
}

}  // namespace sheet::engine
