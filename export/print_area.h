#pragma once
// The print area of the target worksheet after the lines: when the written lines reach
// below its last row, the area is extended down to the last line, keeping its columns.

#include <cstdint>
#include <optional>
#include <string>

// `area` as the page setup gives it ("$A$1:$H$60", A1 form without the sheet's name) with
// its last row moved down to `lastRow`, or nothing when the area needs no change: it
// already reaches that row, is empty (no print area: none is made), or is not one
// rectangle (several areas, a whole-column or whole-row area) that the run could extend
// without guessing.
std::optional<std::string> ExtendedPrintArea(const std::string& area, int32_t lastRow);
