#include "cad/dxf/tokenizer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cad/dxf/text_format.h"

namespace dxf {
namespace {

// Offset of the first line feed in [begin, begin + length), or `length` when there is none.
// Lines of a drawing are mostly a few bytes long: one 16-byte comparison usually finds the
// end, where a call to memchr per line would cost more than the search itself.
size_t LineFeedIn(const char* begin, size_t length) {
  size_t offset = 0;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (; offset + 16 <= length; offset += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + offset));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed));
    if (mask != 0) return offset + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; offset < length; ++offset) {
    if (begin[offset] == '\n') return offset;
  }
  return length;
}

// The first line feed in [begin, begin + window) as LineFeedIn finds it, and from the same
// look at the bytes, the line feed after it: `second` is its offset, or npos when none of the
// `scanned` bytes after the first is one. A group of a short code and a short value (most of
// them: "  8", "0") ends within the 16 bytes of one comparison.
size_t FirstLineFeeds(const char* begin, size_t window, size_t& second, size_t& scanned) {
  second = std::string_view::npos;
#if defined(__SSE2__)
  if (window == 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    scanned = 16;
    if (mask == 0) return 16;
    const auto first = static_cast<size_t>(__builtin_ctz(mask));
    const unsigned after = mask & ~((2u << first) - 1);
    if (after != 0) second = static_cast<size_t>(__builtin_ctz(after));
    return first;
  }
#endif
  const size_t first = LineFeedIn(begin, window);
  scanned = first < window ? first + 1 : window;
  return first;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view DxfToken::trimmed() const { return TrimBlanks(value); }

// One pass over the line: blanks, at most six digits, blanks.
int ParseGroupCode(std::string_view codeLine) {
  const char* at = codeLine.data();
  const char* const end = at + codeLine.size();
  while (at < end && IsBlank(*at)) ++at;
  const char* const digits = at;
  int code = 0;
  while (at < end && *at >= '0' && *at <= '9' && at - digits < 7) code = code * 10 + (*at++ - '0');
  const long count = at - digits;
  while (at < end && IsBlank(*at)) ++at;
  if (count == 0 || count > 6 || at != end) return -1;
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
  size_t length = LineFeedIn(start, window);
  const bool found = length < window;
  size_t eolLength = found ? 1 : 0;
  if (found && length > 0 && start[length - 1] == '\r') {
    --length;
    eolLength = 2;
  } else if (!found && length == rest && length > 0 && start[length - 1] == '\r') {
    // The last line of a CRLF file that lost its very last line feed.
    --length;
    eolLength = 1;
  }
  if (length > limit || (!found && window < rest)) [[unlikely]] {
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

namespace {

// The code of a code line in its usual form (leading blanks, then digits); -1 for any other
// form, which ParseGroupCode then reads.
int UsualGroupCode(std::string_view codeLine) {
  // The padded layout of most files: three columns, right-aligned ("  0", " 10", "330").
  if (codeLine.size() == 3) {
    const unsigned a = static_cast<unsigned char>(codeLine[0]) - unsigned{'0'};
    const unsigned b = static_cast<unsigned char>(codeLine[1]) - unsigned{'0'};
    const unsigned c = static_cast<unsigned char>(codeLine[2]) - unsigned{'0'};
    if (c <= 9) {
      if (a <= 9 && b <= 9) return static_cast<int>(100 * a + 10 * b + c);
      if (codeLine[0] == ' ' && b <= 9) return static_cast<int>(10 * b + c);
      if (codeLine[0] == ' ' && codeLine[1] == ' ') return static_cast<int>(c);
    }
  }
  size_t i = 0;
  while (i < codeLine.size() && codeLine[i] == ' ') ++i;
  const size_t digits = i;
  uint64_t code = 0;  // at most 16 digits: no overflow
  for (; i < codeLine.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(codeLine[i]) - unsigned{'0'};
    if (digit > 9) return -1;
    code = code * 10 + digit;
  }
  if (i == digits || i - digits > 6 || code > static_cast<uint64_t>(kMaxGroupCode)) return -1;
  return static_cast<int>(code);
}

}  // namespace

bool DxfTokenizer::Next(DxfToken& token) {
  // Most groups: a code line in its usual form that ends within the next 16 bytes, then a
  // value line that ends within its bound. Read here at once, where no check of ReadLine can
  // fail; any other group, and the end of the text, take NextSlowly from the same place.
  const size_t rest = text_.size() - pos_;
  if (pos_ < text_.size()) [[likely]] {
    const char* const start = text_.data() + pos_;
    const size_t codeWindow = rest < 16 ? rest : 16;
    size_t second = 0, scanned = 0;
    const size_t feed = FirstLineFeeds(start, codeWindow, second, scanned);
    const size_t codeLength = feed > 0 && feed < codeWindow && start[feed - 1] == '\r' ? feed - 1 : feed;
    const int code = feed < codeWindow ? UsualGroupCode(std::string_view(start, codeLength)) : -1;
    const char* const value = start + feed + 1;
    const size_t valueRest = code >= 0 ? rest - feed - 1 : 0;
    const size_t valueWindow = valueRest < kMaxValueLength + 2 ? valueRest : kMaxValueLength + 2;
    // The value's bytes within the bytes already scanned hold no line feed unless `second`.
    const size_t seen = valueRest > 0 ? std::min(scanned - feed - 1, valueWindow) : 0;
    size_t valueFeed = valueWindow;
    if (valueRest > 0) {
      valueFeed = second != std::string_view::npos ? second - feed - 1
                                                   : seen + LineFeedIn(value + seen, valueWindow - seen);
    }
    const size_t valueLength =
        valueFeed > 0 && valueFeed < valueWindow && value[valueFeed - 1] == '\r' ? valueFeed - 1 : valueFeed;
    if (valueFeed < valueWindow && valueLength <= kMaxValueLength) [[likely]] {
      token.begin = pos_;
      token.line = line_;
      token.code = code;
      token.codeText = std::string_view(start, codeLength);
      token.codeEol = std::string_view(start + codeLength, feed + 1 - codeLength);
      token.value = std::string_view(value, valueLength);
      token.valueEol = std::string_view(value + valueLength, valueFeed + 1 - valueLength);
      pos_ += feed + 1 + valueFeed + 1;
      line_ += 2;
      token.end = pos_;
      return true;
    }
  }
  return NextSlowly(token);
}

bool DxfTokenizer::NextSlowly(DxfToken& token) {
  token.begin = pos_;
  token.line = line_;
  if (!ReadLine(token.codeText, token.codeEol, kMaxCodeLineLength)) return false;
  token.code = ParseGroupCode(token.codeText);
  if (token.code < 0) [[unlikely]] {
    if (token.codeEol.empty()) throw DxfError(token.line, "Datei endet mitten in einer Gruppe");
    throw DxfError(token.line, "ungültiger Gruppencode \"" + Printable(token.codeText) + "\"");
  }
  if (token.codeEol.empty() || !ReadLine(token.value, token.valueEol, kMaxValueLength)) [[unlikely]] {
    throw DxfError(token.line, "Datei endet mitten in einer Gruppe");
  }
  token.end = pos_;
  return true;
}

}  // namespace dxf
