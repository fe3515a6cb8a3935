#pragma once
// The rows at the end of a sheet's data that hold no cells (<row r="9" ht="12.85"/>), found
// in the part as stored. Templates carry tens of thousands of such formatted rows below
// their last line; they are indexed from the stored bytes and written back as those bytes,
// and the XML parser never sees them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheet::engine {

struct StoredRow {
  uint32_t number = 0;
  uint32_t begin = 0;  // offset of the row's '<' in the part
  uint32_t end = 0;    // offset after its last '>'
  uint32_t style = 0;  // s, when customFormat is true
  bool styled = false;
};

struct StoredRun {
  size_t begin = 0;  // where the first row of the run begins
  size_t end = 0;    // where the sheet data's end tag begins
  std::vector<StoredRow> rows;
};

// The run of cell-less rows that ends the first sheetData element below the root of `part`
// (UTF-8 without a document type), when there is one. A row belongs to the run only in the
// plainest form: the row's name with the sheet data's prefix, attributes separated by
// blanks, each once, values without references or control characters, r a number, s a
// number, and either "/>" or its end tag right after its start tag; only blanks may stand
// between such rows. The part's other content is only passed over; anything the scan does
// not know (a document type, markup it cannot follow) gives no run, and the part is then
// parsed whole.
std::optional<StoredRun> FindStoredRun(std::string_view part);

// Appends the attributes of the stored row starting at `row` (the row's start tag as the
// run admitted it), each after a blank, leaving out r and spans.
void AppendStoredAttributes(std::string& out, std::string_view row);

}  // namespace sheet::engine
