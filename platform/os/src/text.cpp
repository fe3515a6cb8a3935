/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, and folds, compares, matches and splits
 * it. Most functions walk UTF-8 through DecodeOne, which moves forward even on malformed input, so
 * their loops end and each caller decides what becomes of a bad byte. Letter case and sort order
 * come from fixed rules here, not from the process locale, so results are the same on every
 * machine. Text from files goes through DecodeTextFile first and is then cut up by ForEachLine or
 * SplitLines.
 */
#include "os/text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

namespace os {
namespace {

// Lies far above the last code point, 0x10FFFF, so no decoded character can be mistaken for it.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one code point at `pos`, advancing it; returns kInvalid for a malformed
// sequence and then advances by one byte only.
char32_t DecodeOne(std::string_view s, size_t& pos) {
  // The caller must make sure that `pos` is inside the text; there is no check here.
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  // The lead byte's high bits give the length and its low bits the first part of the value. A
  // continuation byte in this place matches no pattern and is invalid.
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++pos;
    return kInvalid;
  }
  if (pos + len > s.size()) {
    ++pos;
    return kInvalid;
  }
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is given up: the byte that broke the sequence may begin a valid
      // character and is decoded next.
      ++pos;
      return kInvalid;
    }
    // Each continuation byte adds six bits: C3 A4 gives 0x03, then (0x03 << 6) | 0x24 = 0xE4.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Indexed by length, the smallest value that needs that many bytes. It rejects overlong forms
  // such as C0 80, which would decode to 0; surrogates and values past 0x10FFFF are refused as
  // well.
  const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kInvalid;
  }
  pos += len;
  return cp;
}

char32_t ToLower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // 0xD7 is the multiplication sign in the middle of the letters. 0xDF, the sharp s, lies outside
  // the range here and in ToUpper and stays as it is.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  // Here an even number goes to the odd one after it, 0x100 to 0x101. In the ranges of the next
  // line the parity is reversed, 0x139 to 0x13A, hence the two rules. Letters beyond these ranges,
  // such as Greek or Cyrillic, are not changed.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  return c;
}

char32_t ToUpper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  // The one small letter of Latin-1 whose capital lies outside it, so adding or subtracting 32
  // does not work.
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  return c;
}

template <typename Map>
std::string MapLetters(std::string_view utf8, Map map) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const size_t start = pos;
    const char32_t cp = DecodeOne(utf8, pos);
    if (cp == kInvalid) {
      // A malformed byte is copied unchanged, so text in another encoding survives and still
      // compares equal to itself. DecodeOne moved by exactly one byte here, so nothing is lost.
      out += utf8[start];
      continue;
    }
    AppendUtf8(out, map(cp));
  }
  return out;
}

// Windows-1252 bytes 0x80..0x9F; 0 marks the five undefined bytes.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a code point, or -1 when the code page has none for it. The five
// undefined bytes come back from FromWindows1252 as C1 controls; they map to themselves.
int Windows1252Code(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  if (cp <= 0x9F) return kHigh1252[cp - 0x80] == 0 ? static_cast<int>(cp) : -1;
  // Only code points from 0x100 up get here, so the zeros in the table cannot match. The euro
  // sign, 0x20AC, is at index 0 and gives 0x80.
  for (size_t i = 0; i < kHigh1252.size(); ++i) {
    if (kHigh1252[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// The weight of the character at `pos` in the code page's order, advancing `pos`: the
// Windows-1252 code, then every other character after all of them by code point, then
// bytes that are no UTF-8 after those by their value.
uint32_t SortWeight(std::string_view s, size_t& pos) {
  const size_t start = pos;
  const char32_t cp = DecodeOne(s, pos);
  // The three bands do not overlap: codes end at 0xFF, other characters reach at most 0x100 +
  // 0x10FFFF = 0x1100FF, and stray bytes start above that.
  if (cp == kInvalid) return 0x110100 + static_cast<unsigned char>(s[start]);
  const int code = Windows1252Code(cp);
  return code >= 0 ? static_cast<uint32_t>(code) : 0x100 + static_cast<uint32_t>(cp);
}

}  // namespace

bool LessInWindows1252Order(std::string_view a, std::string_view b) {
  // Two positions are needed because characters that compare equal in rank order may still differ
  // in byte length from those before them only in one text's encoding; each index follows its own
  // text.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if (ca < 0x80 && cb < 0x80) {  // ASCII is its own code: no decoding needed
      if (ca != cb) return ca < cb;
      ++i;
      ++j;
      continue;
    }
    const uint32_t wa = SortWeight(a, i);
    const uint32_t wb = SortWeight(b, j);
    if (wa != wb) return wa < wb;
  }
  // With no difference found, the text that ended first is the smaller one. Equal texts give
  // false, as a sort predicate must.
  return i == a.size() && j < b.size();
}

// Does not check `cp`; callers must pass a code point up to 0x10FFFF that is no surrogate. 0x20AC
// takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string FoldCase(std::string_view utf8) { return MapLetters(utf8, ToLower); }

std::string UpperCase(std::string_view utf8) { return MapLetters(utf8, ToUpper); }

bool EqualsNoCase(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }

namespace {

// Where the character after the one at `at` begins: past a lead byte's continuation bytes.
size_t NextCharacter(std::string_view text, size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

bool MatchesWildcards(std::string_view pattern, std::string_view text) {
  const std::string p = FoldCase(pattern), t = FoldCase(text);
  // On a mismatch after a '*', that star takes one character more and the rest is tried again.
  size_t pi = 0, ti = 0, star = std::string::npos, resume = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '?') {
      ++pi;
      ti = NextCharacter(t, ti);
    } else if (pi < p.size() && p[pi] == t[ti]) {
      ++pi;
      ++ti;
    } else if (pi < p.size() && p[pi] == '*') {
      // The star first takes nothing; `resume` marks where the text it may take begins.
      star = pi++;
      resume = ti;
    } else if (star != std::string::npos) {
      // Only the latest star is tried again. For "a*c" and "abcc" the star first takes "b", the
      // pattern ends one character early, and the star then takes "bc" so that the last "c" fits.
      // Moving by whole characters keeps '?' from starting inside one.
      pi = star + 1;
      resume = NextCharacter(t, resume);
      ti = resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The text is used up, so whatever is left of the pattern must have been stars, which may stand
  // for nothing.
  return pi == p.size();
}

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                     text[end - 1] == '\n')) {
    --end;
  }
  return std::string(text.substr(0, end));
}

std::string ToWindows1252(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t cp = DecodeOne(utf8, pos);
    if (cp == kInvalid) {
      // Malformed input yields one replacement for each bad byte, an unmappable character one for
      // the whole character.
      out += replacement;
    } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
    } else {
      const int code = Windows1252Code(cp);
      out += code >= 0 ? static_cast<char>(code) : replacement;
    }
  }
  return out;
}

std::string FromWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t cp = b;
    // The five undefined bytes keep their own number as a code point, which lets ToWindows1252
    // turn them back into the same byte.
    if (b >= 0x80 && b <= 0x9F && kHigh1252[b - 0x80] != 0) cp = kHigh1252[b - 0x80];
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    // Runs of ASCII, the bulk of most texts, are passed eight bytes at a time.
    uint64_t word = 0;
    if (pos + sizeof word <= text.size()) {
      std::memcpy(&word, text.data() + pos, sizeof word);
      // The mask picks the top bit of each of the eight bytes, so zero means pure ASCII in either
      // byte order. The copy through memcpy avoids an unaligned read.
      if ((word & 0x8080808080808080ull) == 0) {
        pos += sizeof word;
        continue;
      }
    }
    if (DecodeOne(text, pos) == kInvalid) return false;
  }
  return true;
}

namespace {

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  constexpr char32_t kReplacement = 0xFFFD;
  auto unit = [&](size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (first << 8) | second : (second << 8) | first;
  };
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A second unit is read only if both its bytes are there; 0 is no low surrogate and leads to
      // the replacement.
      const char32_t low = i + 3 < bytes.size() ? unit(i + 2) : 0;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step below passes
        // the second unit; after an unpaired one the next unit is decoded on its own.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        cp = kReplacement;
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);  // an odd last byte
  return out;
}

}  // namespace

std::string DecodeTextFile(std::string_view bytes, TextFileEncoding* encoding) {
  auto found = [&](TextFileEncoding e) {
    if (encoding) *encoding = e;
  };
  auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // A byte order mark decides first and is removed from the result. Without one, a zero among the
  // first two bytes indicates UTF-16.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    found(TextFileEncoding::Utf8WithBom);
    return std::string(bytes.substr(3));
  }
  if (bytes.size() >= 2) {
    const unsigned char first = byteAt(0), second = byteAt(1);
    if (first == 0xFF && second == 0xFE) {
      found(TextFileEncoding::Utf16Le);
      return Utf16ToUtf8(bytes.substr(2), false);
    }
    if (first == 0xFE && second == 0xFF) {
      found(TextFileEncoding::Utf16Be);
      return Utf16ToUtf8(bytes.substr(2), true);
    }
    // No text in a single-byte encoding starts with a zero byte beside a character.
    if (first != 0 && second == 0) {
      found(TextFileEncoding::Utf16Le);
      return Utf16ToUtf8(bytes, false);
    }
    if (first == 0 && second != 0) {
      found(TextFileEncoding::Utf16Be);
      return Utf16ToUtf8(bytes, true);
    }
  }
  found(TextFileEncoding::Plain);
  // Returned as it is, without a check for valid UTF-8; a caller that needs to know must use
  // IsValidUtf8.
  return std::string(bytes);
}

// Passes views into `text`, without their line ends, until `visit` returns false. "a\n\nb\n" gives
// "a", "" and "b": an empty line counts, but a final line end does not open another line.
void ForEachLine(std::string_view text, const std::function<bool(std::string_view)>& visit) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      visit(text.substr(start));
      return;
    }
    if (!visit(text.substr(start, end - start))) return;
    // "\r\n" is passed as one line end; a single '\r' or '\n' also counts as one.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&lines](std::string_view line) {
    // Copies the line, so the result outlives `text`.
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

}  // namespace os
