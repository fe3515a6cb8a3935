#pragma once
// Texts of a drawing file and the program's UTF-8, both ways. From AC1021 (R2007) on a
// DXF file holds UTF-8; before, texts are in the code page that $DWGCODEPAGE names, and a
// character outside it is written as the escape \U+XXXX.

#include <memory>
#include <string>
#include <string_view>

#include "cad/rx.h"

namespace dxf {

class CAD_API TextCodec {
 public:
  // The codec of a drawing with these header values. A code page this platform cannot
  // convert, or none at all, is read as ANSI_1252 (the usual one for such files).
  static TextCodec ForDrawing(std::string_view acadVersion, std::string_view dwgCodePage);
  static TextCodec Utf8();

  // File text to UTF-8; \U+XXXX escapes become their characters. Bytes that are not valid
  // in the file's encoding are read as Windows-1252, so nothing is dropped.
  std::string Decode(std::string_view fileText) const;
  // Decode(fileText) == utf8, without a copy where the text stands for itself.
  bool DecodesTo(std::string_view fileText, std::string_view utf8) const;
  // UTF-8 to file text; before AC1021 a character outside the code page becomes \U+XXXX.
  std::string Encode(std::string_view utf8) const;

  bool isUnicode() const { return unicode_; }
  // The iconv name of the code page ("CP1252"); "UTF-8" for Unicode drawings.
  const std::string& charset() const { return charset_; }

 private:
  TextCodec(bool unicode, std::string charset);
  std::string DecodeBytes(std::string_view bytes) const;
  void EncodeCodePoint(std::string_view utf8Char, char32_t codePoint, std::string& out) const;
  bool unicode_;
  std::string charset_;
};

// The iconv name for a $DWGCODEPAGE value ("ANSI_1250" -> "CP1250", "DOS850" -> "CP850");
// empty when the value names no code page this platform knows.
CAD_API std::string CharsetOfCodePage(std::string_view dwgCodePage);

}  // namespace dxf
