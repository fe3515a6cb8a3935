#pragma once
// Rebuilds the text of a DXF file that the drawing reader cannot take as it is into one it
// can: files of R12 and older (no handles, owners, subclass markers, block records, layouts
// or OBJECTS section), R13 and R14, files with only some sections (an ENTITIES section
// alone is a valid DXF file), records without handles, and damaged drawings. The result is
// ASCII DXF of the file's own version when that is R2000 or later, else R2000 (AC1015),
// with the file's code page and line ends; its texts are the file's bytes as they were.
//
// Conversions (what an older or smaller file lacks) are made silently; repairs (what a
// damaged file got wrong) are listed in the report. Works in one pass over the groups
// plus one over the records, without recursion.

#include <string>
#include <string_view>
#include <vector>

namespace dxf {

enum class RebuildMode {
  Open,     // repairs that lose nothing the file holds
  Recover,  // also cuts a damaged or truncated end of the file
};

struct RebuildReport {
  // One German line per kind of repair, with its count and first line.
  std::vector<std::string> repairs;
  size_t repairCount = 0;     // repairs made, all kinds together
  std::string sourceVersion;  // $ACADVER of the file, empty when absent
  std::string version;        // $ACADVER of the text built
};

// True when the text begins with a HEADER section naming a version from R2000 to R2018,
// which the reader takes as it is (binary files and older versions are rebuilt).
bool HasWritableHeader(std::string_view text);

// The rebuilt text. Throws DxfError for a file that cannot be repaired (no DXF at all, an
// unknown version, in Open mode also a damaged group or a truncated file).
std::string RebuildDrawingText(std::string_view text, RebuildMode mode, RebuildReport& report);

}  // namespace dxf
