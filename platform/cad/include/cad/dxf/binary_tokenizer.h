#pragma once
// Reads a binary DXF file as the same sequence of groups the ASCII tokenizer gives: every
// group's code, and its value as the text an ASCII DXF file would hold (numbers in their
// shortest exact decimal form, binary chunks as hexadecimal digits). Everything above the
// tokenizer (structure, records, objects) is shared between both encodings.
//
// Layout: the sentinel "AutoCAD Binary DXF\r\n\x1a\0", then groups: a code (2 bytes, little
// endian; 1 byte in files of R12 and older, where 255 announces a 2-byte code), then the
// value, whose type follows from the code: strings end with a zero byte, reals take 8
// bytes, integers 2, 4 or 8 bytes (flags of 290 to 299: 1 byte), binary chunks a length byte and that many bytes.

#include <cstddef>
#include <string>
#include <string_view>

#include "cad/dxf/tokenizer.h"
#include "cad/rx.h"

namespace dxf {

inline constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// True when `bytes` begins with the binary sentinel.
CAD_API bool IsBinaryDxf(std::string_view bytes);

class CAD_API BinaryTokenizer {
 public:
  // `bytes` is the whole file, sentinel included; it must outlive the tokenizer.
  explicit BinaryTokenizer(std::string_view bytes);

  // Reads the next group into `token`; false at the end of the file. The value views the
  // tokenizer's own buffer and stays valid until the next call. `line` is the line the
  // group's code would have in the ASCII form of the file (2n - 1 for the n-th group), so
  // that messages name the same place for both forms. Throws DxfError for a code of no
  // known type, a value cut off by the end of the file, or a string longer than the bound.
  bool Next(DxfToken& token);
  // The same group appended to `text` in its ASCII form (code line, value line, LF each).
  bool AppendNext(std::string& text);
  int line() const { return line_; }

 private:
  bool ReadCode(int& code);
  void ReadValue(int code, std::string& out);
  void Need(size_t count) const;
  std::string_view bytes_;
  size_t pos_;
  bool shortCodes_;  // R12 and older: 1-byte codes
  int line_ = 1;
  std::string value_;
};

// The ASCII DXF text of a binary DXF file: each group as a code line ("  0") and a value
// line, with LF line ends, up to 0/EOF (what follows is not read). Throws DxfError as
// BinaryTokenizer does.
CAD_API std::string BinaryDxfToText(std::string_view bytes);

}  // namespace dxf
