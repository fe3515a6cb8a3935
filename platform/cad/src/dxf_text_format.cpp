#include "cad/dxf/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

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

// A plain decimal ("-12.375", "0.0", "7") of at most 15 digits, without exponent; nullopt for
// any other text. Its digits as an integer and the power of ten are both exact doubles, so
// one division rounds correctly, to the very value std::from_chars gives.
std::optional<double> PlainDecimal(std::string_view text) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (text.size() > 17) return std::nullopt;  // more than a sign, 15 digits and the point
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = at < end && *at == '-';
  if (negative) ++at;
  uint64_t digits = 0;
  int count = 0;
  int fraction = -1;  // digits after the point; -1 before it
  for (; at < end; ++at) {
    const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
    if (digit <= 9) {
      if (++count > 15) return std::nullopt;
      digits = digits * 10 + digit;
      if (fraction >= 0) ++fraction;
    } else if (*at == '.' && fraction < 0 && count > 0) {
      fraction = 0;
    } else {
      return std::nullopt;
    }
  }
  if (count == 0) return std::nullopt;
  const double value = static_cast<double>(digits) / kPowersOfTen[fraction < 0 ? 0 : fraction];
  return negative ? -value : value;
}

}  // namespace

std::optional<double> ParseReal(std::string_view text) {
  text = TrimBlanks(text);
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

std::optional<uint64_t> ParseHandle(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty() || text.size() > 16) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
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
