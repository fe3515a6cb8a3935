#pragma once
// Value texts of DXF groups: trimming, numbers and handles, both ways.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cad/rx.h"

namespace dxf {

// Without leading and trailing blanks and tabs.
CAD_API std::string_view TrimBlanks(std::string_view text);
// At most 40 bytes of `text` for a message, control characters shown as '?'.
CAD_API std::string Printable(std::string_view text);

// Decimal integer with optional sign and surrounding blanks; nullopt for anything else.
CAD_API std::optional<int64_t> ParseInteger(std::string_view text);
// Floating point number as DXF writes it ("1", "-2.5", "1.0E+20"); nullopt otherwise.
CAD_API std::optional<double> ParseReal(std::string_view text);
// Shortest text that reads back as the same number ("12.5", "0.0", "1e+20").
CAD_API std::string FormatReal(double value);

// A handle: 1 to 16 hexadecimal digits, surrounding blanks allowed; 0 is the null handle.
CAD_API std::optional<uint64_t> ParseHandle(std::string_view text);
// Upper-case hexadecimal without leading zeros ("1F").
CAD_API std::string FormatHandle(uint64_t handle);

// A group code line in the usual layout: right-aligned in three columns ("  0", " 10", "330").
CAD_API std::string FormatGroupCode(int code);

}  // namespace dxf
