#include "cad/dxf/tokenizer.h"

#include <cstring>

#include "cad/dxf/text_format.h"

namespace dxf {

std::string_view DxfToken::trimmed() const { return TrimBlanks(value); }

int ParseGroupCode(std::string_view codeLine) {
  const std::string_view digits = TrimBlanks(codeLine);
  if (digits.empty() || digits.size() > 6) return -1;
  int code = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
  }
  return code <= kMaxGroupCode ? code : -1;
}

DxfTokenizer::DxfTokenizer(std::string_view text, size_t offset, int firstLine)
    : text_(text), pos_(offset), line_(firstLine) {}

bool DxfTokenizer::ReadLine(std::string_view& text, std::string_view& eol, size_t limit) {
  if (pos_ >= text_.size()) return false;
  const char* start = text_.data() + pos_;
  const size_t rest = text_.size() - pos_;
  // Look one byte past the limit (plus a CR) so that an oversized line is told apart.
  const size_t window = rest < limit + 2 ? rest : limit + 2;
  const void* found = std::memchr(start, '\n', window);
  size_t length = found ? static_cast<const char*>(found) - start : window;
  size_t eolLength = found ? 1 : 0;
  if (found && length > 0 && start[length - 1] == '\r') {
    --length;
    eolLength = 2;
  } else if (!found && length == rest && length > 0 && start[length - 1] == '\r') {
    // The last line of a CRLF file that lost its very last line feed.
    --length;
    eolLength = 1;
  }
  if (length > limit || (!found && window < rest)) {
    throw DxfError(line_, limit == kMaxCodeLineLength
                              ? "Gruppencode ungültig (Zeile zu lang)"
                              : "Wert zu lang (mehr als " + std::to_string(limit) + " Bytes)");
  }
  text = std::string_view(start, length);
  eol = std::string_view(start + length, eolLength);
  pos_ += length + eolLength;
  ++line_;
  return true;
}

bool DxfTokenizer::Next(DxfToken& token) {
  token.begin = pos_;
  token.line = line_;
  if (!ReadLine(token.codeText, token.codeEol, kMaxCodeLineLength)) return false;
  token.code = ParseGroupCode(token.codeText);
  if (token.code < 0) {
    if (token.codeEol.empty()) throw DxfError(token.line, "Datei endet mitten in einer Gruppe");
    throw DxfError(token.line, "ungültiger Gruppencode \"" + Printable(token.codeText) + "\"");
  }
  if (token.codeEol.empty() || !ReadLine(token.value, token.valueEol, kMaxValueLength)) {
    throw DxfError(token.line, "Datei endet mitten in einer Gruppe");
  }
  token.end = pos_;
  return true;
}

}  // namespace dxf
