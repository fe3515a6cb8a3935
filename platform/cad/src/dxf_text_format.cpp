#include "cad/dxf/text_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace dxf {

std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, 40)) {
    out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  if (text.size() > 40) out += "...";
  return out;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

constexpr uint64_t kPowersOfTen[] = {1,
                                     10,
                                     100,
                                     1000,
                                     10000,
                                     100000,
                                     1000000,
                                     10000000,
                                     100000000,
                                     1000000000,
                                     10000000000,
                                     100000000000,
                                     1000000000000,
                                     10000000000000,
                                     100000000000000,
                                     1000000000000000,
                                     10000000000000000,
                                     100000000000000000,
                                     1000000000000000000,
                                     10000000000000000000u};

__extension__ using Wide = unsigned __int128;  // GCC and Clang on 64-bit machines

int BitLength(uint64_t value) { return 64 - __builtin_clzll(value); }

// digits / 10^fraction rounded to the nearest double (ties to even), for digits > 0 and
// fraction <= 19: the quotient of integers, taken to 54 bits and more with its remainder,
// gives the significand, its rounding bits and whether anything is left.
double Quotient(uint64_t digits, int fraction) {
  const uint64_t divisor = kPowersOfTen[fraction];
  const int shift = std::max(0, 55 - BitLength(digits) + BitLength(divisor));
  const Wide dividend = static_cast<Wide>(digits) << shift;
  const auto quotient = static_cast<uint64_t>(dividend / divisor);  // below 2^65-ld: fits
  const bool inexact = dividend % divisor != 0;
  int drop = BitLength(quotient) - 53;  // at least 2
  uint64_t significand = quotient >> drop;
  const uint64_t rest = quotient & ((uint64_t{1} << drop) - 1);
  const uint64_t half = uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (inexact || (significand & 1) != 0))) ++significand;
  if (significand == uint64_t{1} << 53) {
    significand >>= 1;
    ++drop;
  }
  // significand * 2^(drop - shift), significand in [2^52, 2^53): a normal double.
  const int exponent = 52 + drop - shift;
  const uint64_t bits = (static_cast<uint64_t>(exponent + 1023) << 52) | (significand - (uint64_t{1} << 52));
  return std::bit_cast<double>(bits);
}

// The value of eight ASCII digits loaded little-endian (the first digit in the lowest byte):
// pairs, then fours, then all eight, in three multiplications.
uint64_t EightDigits(uint64_t chunk) {
  chunk -= 0x3030303030303030u;
  chunk = chunk * 10 + (chunk >> 8);
  constexpr uint64_t kPairs = 0x000000FF000000FFu;
  constexpr uint64_t kHigh = 100 + (uint64_t{1000000} << 32);
  constexpr uint64_t kLow = 1 + (uint64_t{10000} << 32);
  return ((chunk & kPairs) * kHigh + ((chunk >> 16) & kPairs) * kLow) >> 32;
}

bool AreEightDigits(uint64_t chunk) {
  // Every byte 0x30 to 0x39: its high half is 3, and adding 6 does not carry out of its low half.
  constexpr uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0u;
  return ((chunk & kHighHalves) | (((chunk + 0x0606060606060606u) & kHighHalves) >> 4)) ==
         0x3333333333333333u;
}

// Adds the decimal digits from `at` to `digits` (wrapping beyond 19 digits, which callers
// refuse) and returns the first byte after them. Eight at a time while eight are there:
// coordinates have a dozen digits after the point.
inline const char* ReadDigits(const char* at, const char* end, uint64_t& result) {
  uint64_t digits = result;  // local: the bytes read might alias a reference
  if constexpr (std::endian::native == std::endian::little) {
    while (end - at >= 8) {
      uint64_t chunk;
      std::memcpy(&chunk, at, sizeof chunk);
      if (!AreEightDigits(chunk)) break;
      digits = digits * 100000000u + EightDigits(chunk);
      at += 8;
    }
  }
  for (; at < end && static_cast<unsigned char>(*at) - unsigned{'0'} <= 9; ++at) {
    digits = digits * 10 + (static_cast<unsigned char>(*at) - unsigned{'0'});
  }
  result = digits;
  return at;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A plain decimal ("-12.375", "0.0", "4003.2062573770804") of at most 19 digits, without
// exponent; nullopt for any other text. Read exactly: to the very double std::from_chars
// gives, with one division of exact doubles up to 15 digits.
std::optional<double> PlainDecimal(std::string_view text) {
  if (text.size() > 21) return std::nullopt;  // more than a sign, 19 digits and the point
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = at < end && *at == '-';
  if (negative) ++at;
  // Digits before and after the point; more than 19 are refused below, so that a wrapped
  // sum of more is never used.
  uint64_t digits = 0;
  const char* const whole = at;
  at = ReadDigits(at, end, digits);
  const long wholeCount = at - whole;
  long fraction = 0;
  if (at < end && *at == '.') {
    const char* const first = ++at;
    at = ReadDigits(at, end, digits);
    fraction = at - first;
  }
  if (at != end || wholeCount == 0 || wholeCount + fraction > 19) return std::nullopt;
  double value = 0;  // also for zero digits, which Quotient does not take
  if (digits == 0) {
  } else if (digits < (uint64_t{1} << 53) && fraction <= 15) {
    value = static_cast<double>(digits) / static_cast<double>(kPowersOfTen[fraction]);
  } else {
    value = Quotient(digits, static_cast<int>(fraction));
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<double> ParseReal(std::string_view text) {
  if (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()))) text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (const std::optional<double> plain = PlainDecimal(text)) return plain;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::general);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string FormatReal(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, error == std::errc() ? end : buffer);
  // DXF readers expect a decimal point in a real value.
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

// Read on every record (its handle and its owner's): one pass over at most 16 digits, which
// cannot overflow.
std::optional<uint64_t> ParseHandle(std::string_view text) {
  if (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()))) text = TrimBlanks(text);
  if (text.empty() || text.size() > 16) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) {
      const unsigned letter = (static_cast<unsigned char>(c) | 0x20u) - unsigned{'a'};
      if (letter > 5) return std::nullopt;
      digit = 10 + letter;
    }
    value = value << 4 | digit;
  }
  return value;
}

std::string FormatHandle(uint64_t handle) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char buffer[16];
  char* begin = buffer + sizeof buffer;
  do {
    *--begin = kDigits[handle & 15];
    handle >>= 4;
  } while (handle != 0);
  return std::string(begin, buffer + sizeof buffer);
}

std::string FormatGroupCode(int code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%3d", code);
  return buffer;
}

}  // namespace dxf
