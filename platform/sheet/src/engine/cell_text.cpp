#include "engine/cell_text.h"

#include <array>
#include <charconv>
#include <cstring>

namespace sheet::engine {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Days from 1 January 1970 to the given civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the last months of the year before, which puts the leap day at
  // the end of the counted year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: the factor 153 / 5 spreads the 30 and 31 day months, so April (month index
  // 1) starts at (153 + 2) / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days; 719468 is the sum for 1 January 1970, which therefore
  // gives 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

template <typename Word>
Word Load(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

int TwoDigits(std::string_view s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

// Writes the value as four hex digits, so a carriage return becomes "_x000D_".
void AppendEscape(std::string& out, unsigned value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "_x";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
  out += '_';
}

bool StartsEscapeSequence(std::string_view s, size_t i) {
  // The caller has already matched the underscore at `i`; the length test covers all seven
  // characters of the sequence before any is read.
  if (i + 7 > s.size() || s[i + 1] != 'x' || s[i + 6] != '_') return false;
  for (size_t k = i + 2; k < i + 6; ++k) {
    if (!IsHex(s[k])) return false;
  }
  return true;
}

}  // namespace

std::optional<int64_t> ParseWholeNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  // Refuses "007" and "-0", whose spelling a number would not give back, but takes a lone "0".
  if (digits.front() == '0' && (digits.size() > 1 || negative)) return std::nullopt;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
  }
  int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return negative ? -value : value;
}

std::optional<DecimalNumber> ParseDecimalNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view body = negative ? text.substr(1) : text;
  // The whole digits end at the first other character, which must be the separator: most
  // texts put into cells are words, and they are refused at their first letter.
  size_t separator = 0;
  while (separator < body.size() && IsDigit(body[separator])) ++separator;
  // Needs a digit before the separator and at least one character after it, so ",5" and "5," are
  // both refused.
  if (separator == 0 || separator + 1 >= body.size() ||
      (body[separator] != '.' && body[separator] != ',')) {
    return std::nullopt;
  }
  const std::string_view whole = body.substr(0, separator);
  std::string_view fraction = body.substr(separator + 1);
  // Counted before trailing zeros are dropped, so those zeros use up part of the 15 digits.
  if (whole.size() + fraction.size() > 15) return std::nullopt;
  if (whole.front() == '0' && whole.size() > 1) return std::nullopt;
  for (char c : fraction) {
    if (!IsDigit(c)) return std::nullopt;  // a second separator too
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  int64_t mantissa = 0;
  for (char c : whole) mantissa = mantissa * 10 + (c - '0');
  for (char c : fraction) mantissa = mantissa * 10 + (c - '0');
  // An integer mantissa has no negative zero, so "-0,0" is not taken as a number.
  if (negative && mantissa == 0) return std::nullopt;
  // The second member is the number of decimals left: "-12,50" gives -125 with 1, and "12.00"
  // gives 12 with 0.
  return DecimalNumber{negative ? -mantissa : mantissa, static_cast<uint8_t>(fraction.size())};
}

std::optional<int64_t> ParseDateSerial(std::string_view text, bool date1904) {
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!IsDigit(text[i])) return std::nullopt;
  }
  const int day = TwoDigits(text.substr(0, 2));
  const int month = TwoDigits(text.substr(3, 2));
  const int year = TwoDigits(text.substr(6, 2)) * 100 + TwoDigits(text.substr(8, 2));
  // The month must be in range before DaysInMonth uses it as an index into its table.
  if (month < 1 || month > 12 || day < 1 || year < 1900) return std::nullopt;
  // The 1900 date system counts a 29 February 1900, as the spreadsheet application does.
  const bool leapDay1900 = !date1904 && year == 1900 && month == 2 && day == 29;
  if (day > DaysInMonth(year, month) && !leapDay1900) return std::nullopt;
  if (date1904) {
    if (year < 1904) return std::nullopt;
    return DaysFromCivil(year, month, day) - DaysFromCivil(1904, 1, 1);
  }
  if (leapDay1900) return 60;
  const int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 31);
  // Serials from 1 March 1900 on move up by one to leave 60 for the extra leap day: 28 February is
  // 59, and 1 March, 60 days after the base, becomes 61.
  return days >= 60 ? days + 1 : days;
}

bool IsAscii(std::string_view text) {
  // Words of eight bytes, the last one ending with the text (some bytes read twice); a text
  // of four to seven bytes in two such words of four: no loop over single bytes.
  const char* const p = text.data();
  const size_t n = text.size();
  if (n >= 8) {
    uint64_t high = 0;
    for (size_t i = 0; i + 8 <= n; i += 8) high |= Load<uint64_t>(p + i);
    high |= Load<uint64_t>(p + n - 8);
    return (high & 0x8080808080808080ull) == 0;
  }
  if (n >= 4) return ((Load<uint32_t>(p) | Load<uint32_t>(p + n - 4)) & 0x80808080u) == 0;
  unsigned high = 0;
  for (size_t i = 0; i < n; ++i) high |= static_cast<unsigned char>(p[i]);
  return (high & 0x80u) == 0;
}

size_t Utf16Length(std::string_view utf8) {
  // ASCII, one unit a byte, is passed eight bytes at a time.
  size_t units = 0;
  size_t i = 0;
  for (; i + 8 <= utf8.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, utf8.data() + i, sizeof word);
    // The first block with a non-ASCII byte ends the fast pass; it is not yet counted, and the
    // loop below resumes at its start.
    if ((word & 0x8080808080808080ull) != 0) break;
    units += 8;
  }
  for (const unsigned char c : utf8.substr(i)) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += (c >= 0xF0) ? 2 : 1;      // four-byte sequences need a surrogate pair
  }
  return units;
}

void AppendCellText(std::string& out, std::string_view s) {
  size_t start = 0;
  // Copies the run of unescaped bytes from `start`; each handled byte must then move `start` past
  // itself, or it would be written twice.
  auto flush = [&](size_t end) { out.append(s.substr(start, end - start)); };
  // The bytes that may need an escape; every other byte is passed over by one lookup.
  static constexpr auto kMayEscape = [] {
    std::array<bool, 256> may{};
    for (int c = 0; c < 0x20; ++c) may[c] = c != '\t' && c != '\n';
    for (const unsigned char c : {'&', '<', '>', '_', '\xEF'}) may[c] = true;
    return may;
  }();
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!kMayEscape[c]) continue;
    flush(i);
    start = i + 1;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '_':
        // Text that already looks like an escape has its underscore escaped, so "_x000D_" is
        // written as "_x005F_x000D_" and is not read back as a carriage return.
        if (StartsEscapeSequence(s, i)) {
          AppendEscape(out, '_');
        } else {
          out += '_';
        }
        break;
      case 0xEF:  // U+FFFE and U+FFFF (EF BF BE / EF BF BF) are no XML characters
        if (i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
          // The lowest bit of the third byte tells the two apart: BE gives FFFE and BF gives FFFF.
          // The index then skips the two bytes consumed here.
          AppendEscape(out, 0xFFFE | (static_cast<unsigned char>(s[i + 2]) & 1));
          i += 2;
          start = i + 1;
        } else {
          // Any other character starting with EF is kept; its remaining bytes follow with the next
          // run.
          out += static_cast<char>(c);
        }
        break;
      default:
        AppendEscape(out, c);  // control characters, CR included
        break;
    }
  }
  flush(s.size());
}

bool NeedsSpacePreserve(std::string_view s) {
  if (s.empty()) return false;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // A line break counts anywhere in the text, other blanks only at either end.
  return blank(s.front()) || blank(s.back()) || s.find('\n') != std::string_view::npos;
}

}  // namespace sheet::engine
