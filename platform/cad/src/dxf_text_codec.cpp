#include "cad/dxf/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "cad/dxf/text_format.h"
#include "os/text.h"

namespace dxf {
namespace {

constexpr const char* kCp1252 = "CP1252";

// One iconv conversion descriptor, closed on every path.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in`; nullopt when a byte sequence has no counterpart.
  std::optional<std::string> Convert(std::string_view in) const {
    // Four output bytes for each input byte hold the longest UTF-8 character. Were the buffer
    // still too small, iconv would fail and the result be nullopt, not a cut text.
    std::string out(in.size() * 4 + 8, '\0');
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    // Puts the descriptor back into its initial state, so that nothing left from an earlier
    // conversion affects this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

// True when decoding gives `text` back as it is: ASCII without escapes. Where ASCII bytes
// stand for themselves (UTF-8, Windows-1252) a backslash that starts no "\U+" is no escape
// either; MTEXT has many ("\P" for a new line).
bool IsAsciiWithoutEscapes(std::string_view text, bool asciiStandsForItself) {
  // Eight bytes at a time while none is above 0x7F or a backslash.
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    const uint64_t backslashes = word ^ (kOnes * static_cast<unsigned char>('\\'));
    if ((word & kHigh) != 0 || ((backslashes - kOnes) & ~backslashes & kHigh) != 0) break;
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    if (c == '\\' && (!asciiStandsForItself || text.substr(i, 3) == "\\U+")) return false;
  }
  return true;
}

std::optional<char32_t> HexCodeUnit(std::string_view text, size_t pos) {
  // "\U+XXXX" at pos: exactly four hexadecimal digits.
  if (pos + 7 > text.size() || text.compare(pos, 3, "\\U+") != 0) return std::nullopt;
  char32_t value = 0;
  for (size_t i = pos + 3; i < pos + 7; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<char32_t>(digit);
  }
  return value;
}

// Replaces \U+XXXX escapes (and surrogate pairs of them) by UTF-8 characters.
std::string ResolveUnicodeEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    std::optional<char32_t> unit = HexCodeUnit(text, pos);
    // An escape for zero or a lone low surrogate stays as text, since neither gives a usable
    // character. Copying just the backslash is enough: the rest follows as ordinary characters.
    if (!unit || *unit == 0 || (*unit >= 0xDC00 && *unit <= 0xDFFF)) {
      out += text[pos++];
      continue;
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
      const std::optional<char32_t> low = HexCodeUnit(text, pos + 7);
      if (!low || *low < 0xDC00 || *low > 0xDFFF) {
        out += text[pos++];
        continue;
      }
      // A pair gives one character above U+FFFF: \U+D83D\U+DE00 becomes 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      os::AppendUtf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
      pos += 14;
      continue;
    }
    os::AppendUtf8(out, *unit);
    pos += 7;
  }
  return out;
}

// The unit must not exceed 0xFFFF, as HexCodeUnit reads exactly four digits; larger code points
// are split by EncodeCodePoint first.
void AppendEscape(std::string& out, char32_t unit) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "\\U+%04X", static_cast<unsigned>(unit));
  out += buffer;
}

// Length of the UTF-8 sequence starting with `lead`, 1 for an invalid lead byte.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  // 0xC0 and 0xC1 could start nothing but overlong forms, so they count as invalid, like stray
  // continuation bytes.
  if (lead >= 0xC2) return 2;
  return 1;
}

// Expects a sequence already checked as valid. The lead byte gives its low bits, each further byte
// six more: E2 82 AC yields 0x2, 0x82, then 0x20AC.
char32_t CodePointOf(std::string_view seq) {
  const auto b0 = static_cast<unsigned char>(seq[0]);
  if (seq.size() == 1) return b0;
  char32_t cp = b0 & (seq.size() == 2 ? 0x1F : seq.size() == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < seq.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(seq[i]) & 0x3F);
  return cp;
}

}  // namespace

// "ANSI_932" gives "CP932" and "DOS850" gives "CP850". The result is empty when the name has
// another form or iconv does not know the charset.
std::string CharsetOfCodePage(std::string_view dwgCodePage) {
  const std::string name = os::UpperCase(TrimBlanks(dwgCodePage));
  std::string number;
  if (name.rfind("ANSI_", 0) == 0) number = name.substr(5);
  if (name.rfind("DOS", 0) == 0) number = name.substr(3);
  if (number.empty() || number.size() > 5 ||
      number.find_first_not_of("0123456789") != std::string::npos) {
    return {};
  }
  const std::string charset = "CP" + number;
  // Needs no probe, because 1252 is converted without iconv.
  if (charset == kCp1252) return charset;
  const Iconv probe("UTF-8", charset.c_str());
  return probe.ok() ? charset : std::string();
}

TextCodec::TextCodec(bool unicode, std::string charset)
    : unicode_(unicode), charset_(std::move(charset)) {}

TextCodec TextCodec::Utf8() { return TextCodec(true, "UTF-8"); }

TextCodec TextCodec::ForDrawing(std::string_view acadVersion, std::string_view dwgCodePage) {
  const std::string_view version = TrimBlanks(acadVersion);
  // With the length and prefix fixed, comparing the strings orders the versions: AC1015 stays with
  // its code page, AC1032 is UTF-8 whatever code page the file names.
  if (version.size() == 6 && version.substr(0, 2) == "AC" && version >= "AC1021") return Utf8();
  const std::string charset = CharsetOfCodePage(dwgCodePage);
  return TextCodec(false, charset.empty() ? kCp1252 : charset);
}

std::string TextCodec::DecodeBytes(std::string_view bytes) const {
  if (unicode_) {
    if (os::IsValidUtf8(bytes)) return std::string(bytes);
    return os::FromWindows1252(bytes);
  }
  if (charset_ == kCp1252) return os::FromWindows1252(bytes);
  const Iconv toUtf8("UTF-8", charset_.c_str());
  if (toUtf8.ok()) {
    if (std::optional<std::string> converted = toUtf8.Convert(bytes)) return *converted;
  }
  // Reached when iconv lacks the charset or one sequence is invalid; the whole text is then read
  // as 1252, not just the bad part.
  return os::FromWindows1252(bytes);
}

std::string TextCodec::Decode(std::string_view fileText) const {
  if (IsAsciiWithoutEscapes(fileText, unicode_ || charset_ == kCp1252)) return std::string(fileText);
  return ResolveUnicodeEscapes(DecodeBytes(fileText));
}

bool TextCodec::DecodesTo(std::string_view fileText, std::string_view utf8) const {
  if (IsAsciiWithoutEscapes(fileText, unicode_ || charset_ == kCp1252)) return fileText == utf8;
  return Decode(fileText) == utf8;
}

void TextCodec::EncodeCodePoint(std::string_view utf8Char, char32_t codePoint,
                                std::string& out) const {
  std::string bytes;
  if (charset_ == kCp1252) {
    // NUL stands for "no counterpart" here. It cannot be mistaken for a real character, since
    // Encode copies ASCII itself and passes on code points from 0x80 up.
    bytes = os::ToWindows1252(utf8Char, '\0');
    if (bytes == std::string(1, '\0')) bytes.clear();
  } else {
    const Iconv fromUtf8(charset_.c_str(), "UTF-8");
    if (fromUtf8.ok()) bytes = fromUtf8.Convert(utf8Char).value_or(std::string());
  }
  if (!bytes.empty()) {
    out += bytes;
    return;
  }
  if (codePoint >= 0x10000) {
    // The reverse of the pairing in ResolveUnicodeEscapes: 0x1F600 less 0x10000 is 0xF600, whose
    // upper bits give D83D and whose lower ten give DE00.
    AppendEscape(out, 0xD800 + ((codePoint - 0x10000) >> 10));
    AppendEscape(out, 0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    return;
  }
  AppendEscape(out, codePoint);
}

std::string TextCodec::Encode(std::string_view utf8) const {
  if (unicode_ || IsAsciiWithoutEscapes(utf8, false)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    if (lead < 0x80) {
      out += utf8[pos++];
      continue;
    }
    size_t length = SequenceLength(lead);
    if (pos + length > utf8.size() || !os::IsValidUtf8(utf8.substr(pos, length))) {
      out += '?';  // not UTF-8 at all: nothing to keep
      ++pos;
      continue;
    }
    const std::string_view seq = utf8.substr(pos, length);
    EncodeCodePoint(seq, CodePointOf(seq), out);
    pos += length;
  }
  return out;
}

}  // namespace dxf
