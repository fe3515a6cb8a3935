#pragma once
// Reads an ASCII DXF text as a sequence of groups (a code line, then a value line).
// Nothing is copied: every view points into the text given to the tokenizer, which must
// outlive the tokens. Line ends may be CRLF or LF; a lone CR belongs to the line's text.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cad/rx.h"

namespace dxf {

// Bounds of what a reader accepts; anything larger is reported as damaged input.
inline constexpr size_t kMaxFileSize = size_t{1} << 30;  // 1 GiB
inline constexpr size_t kMaxValueLength = 65535;          // bytes of one value line
inline constexpr size_t kMaxCodeLineLength = 16;
inline constexpr int kMaxGroupCode = 1071;

// A damaged file: the 1-based line where reading stopped and a German reason.
class CAD_API DxfError : public std::runtime_error {
 public:
  DxfError(int line, const std::string& reason) : std::runtime_error(reason), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

struct DxfToken {
  int code = 0;
  std::string_view codeText;  // the code line as written ("  0", "10"), without its line end
  std::string_view codeEol;   // "\r\n", "\n"; at the end of the text "\r" (a CRLF line that lost
                              // its line feed) or empty
  std::string_view value;     // the value line exactly as written, without its line end
  std::string_view valueEol;
  size_t begin = 0;  // offset of the code line in the text
  size_t end = 0;    // offset just after the value line's end
  int line = 0;      // line number of the code line

  // The value without leading and trailing blanks (numbers, names of records).
  std::string_view trimmed() const;
};

class CAD_API DxfTokenizer {
 public:
  explicit DxfTokenizer(std::string_view text, size_t offset = 0, int firstLine = 1);

  // Reads the next group into `token`; false at the end of the text. Throws DxfError for
  // a broken group code, an oversized line or a code without its value line.
  bool Next(DxfToken& token);
  size_t offset() const { return pos_; }
  int line() const { return line_; }

 private:
  // Next() for any group, with every check; Next() itself takes the usual ones quicker.
  bool NextSlowly(DxfToken& token);
  // One line from the current position: its text and line end. False at the end.
  bool ReadLine(std::string_view& text, std::string_view& eol, size_t limit);
  std::string_view text_;
  size_t pos_;
  int line_;
};

// Parses a group code line: blanks around decimal digits, 0 to kMaxGroupCode; -1 if not.
CAD_API int ParseGroupCode(std::string_view codeLine);

}  // namespace dxf
