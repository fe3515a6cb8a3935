/*
 * Reads binary DXF group by group, either as tokens (Next) or straight into the equivalent ASCII
 * text (AppendNext, driven by BinaryDxfToText). Both read a code, check its range and let
 * ReadValue decode the value by the type the code implies. They share the byte position pos_ and
 * the counter line_, which grows by two per group because the text form has a code line and a
 * value line, so errors name lines of the text form.
 */
#include "cad/dxf/binary_tokenizer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "cad/dxf/text_format.h"

namespace dxf {
namespace {

enum class ValueType { String, Chunk, Real, Int8, Int16, Int32, Int64, Unknown };

bool In(int code, int low, int high) { return code >= low && code <= high; }

// The code alone fixes how many bytes a value takes, so a wrong range here would misread
// everything after it. Neighbours can differ: 1070 is a 16-bit integer, 1071 a 32-bit one.
ValueType TypeOfCode(int code) {
  if (In(code, 0, 9) || In(code, 100, 102) || code == 105 || In(code, 300, 309) ||
      In(code, 320, 369) || In(code, 390, 399) || In(code, 410, 419) || In(code, 430, 439) ||
      In(code, 470, 481) || code == 999 || In(code, 1000, 1003) || In(code, 1005, 1009)) {
    return ValueType::String;
  }
  if (In(code, 310, 319) || code == 1004) return ValueType::Chunk;
  if (In(code, 10, 59) || In(code, 110, 149) || In(code, 210, 239) || In(code, 460, 469) ||
      In(code, 1010, 1059)) {
    return ValueType::Real;
  }
  if (In(code, 290, 299)) return ValueType::Int8;
  if (In(code, 60, 79) || In(code, 170, 179) || In(code, 270, 289) || In(code, 370, 389) ||
      In(code, 400, 409) || In(code, 1060, 1070)) {
    return ValueType::Int16;
  }
  if (In(code, 90, 99) || In(code, 420, 429) || In(code, 440, 459) || code == 1071) {
    return ValueType::Int32;
  }
  if (In(code, 160, 169)) return ValueType::Int64;
  return ValueType::Unknown;
}

// The value type of every code, looked up once per group.
ValueType TypeOf(int code) {
  // Indexed without a bounds check, so callers must reject codes above kMaxGroupCode first.
  static const auto table = [] {
    std::array<ValueType, kMaxGroupCode + 1> types{};
    for (int c = 0; c <= kMaxGroupCode; ++c) types[c] = TypeOfCode(c);
    return types;
  }();
  return table[code];
}

// Code lines as most programs write them, right-aligned in three columns ("  0\n", " 10\n").
const std::string& CodeLine(int code) {
  static const auto table = [] {
    std::array<std::string, kMaxGroupCode + 1> lines;
    for (int c = 0; c <= kMaxGroupCode; ++c) {
      std::string digits = std::to_string(c);
      // Code 5 gives two blanks and "5", while 1071 keeps its four digits unpadded.
      // BinaryDxfToText relies on this padding to recognise the end.
      lines[c] = std::string(digits.size() < 3 ? 3 - digits.size() : 0, ' ') + digits + "\n";
    }
    return lines;
  }();
  return table[code];
}

template <typename T>
T LittleEndian(const char* data) {
  T value;
  // Copied rather than cast, since values in the file need not be aligned. The caller has checked
  // with Need that the bytes are there.
  std::memcpy(&value, data, sizeof value);  // DXF is little endian, as is this platform
  return value;
}

void AppendInteger(std::string& out, int64_t value) {
  // The longest int64_t takes 20 characters with its sign.
  char buffer[24];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, error == std::errc() ? end : buffer);
}


}  // namespace

bool IsBinaryDxf(std::string_view bytes) { return bytes.starts_with(kBinarySentinel); }

// Skips the sentinel without checking it, so callers ask IsBinaryDxf first.
BinaryTokenizer::BinaryTokenizer(std::string_view bytes)
    : bytes_(bytes), pos_(kBinarySentinel.size()), shortCodes_(false) {
  // The first group is 0/SECTION: with 2-byte codes the byte after the sentinel's is the
  // code's high byte (0), with 1-byte codes it is the first letter of the value.
  shortCodes_ = bytes_.size() > pos_ + 1 && bytes_[pos_ + 1] != '\0';
}

void BinaryTokenizer::Need(size_t count) const {
  // Subtracting avoids an overflow in pos_ + count, but needs pos_ to be within the data; ReadCode
  // makes sure of that before any Need.
  if (bytes_.size() - pos_ < count) throw DxfError(line_, "Datei endet mitten in einer Gruppe");
}

bool BinaryTokenizer::ReadCode(int& code) {
  // Running out exactly between two groups is the normal end; running out inside a group throws.
  if (pos_ >= bytes_.size()) return false;
  if (shortCodes_) {
    code = static_cast<unsigned char>(bytes_[pos_++]);
    // In the 1-byte form 255 announces a 2-byte code: FF 2F 04 reads as 0x042F, which is 1071.
    if (code != 255) return true;
  }
  Need(2);
  code = LittleEndian<uint16_t>(bytes_.data() + pos_);
  pos_ += 2;
  return true;
}

// Appends to out without clearing it, so AppendNext can write into the growing text. On success
// pos_ stands on the next group's code.
void BinaryTokenizer::ReadValue(int code, std::string& out) {
  const char* data = bytes_.data() + pos_;
  switch (TypeOf(code)) {
    case ValueType::String: {
      const size_t rest = bytes_.size() - pos_;
      // One byte more than the longest value, so that a value of exactly kMaxValueLength still
      // finds its terminating zero.
      const size_t window = rest < kMaxValueLength + 1 ? rest : kMaxValueLength + 1;
      const void* zero = std::memchr(data, '\0', window);
      if (!zero) {
        // With data left beyond the window the value is too long; otherwise the file itself ends
        // before the zero.
        if (window < rest) {
          throw DxfError(line_ + 1, "Wert zu lang (mehr als " + std::to_string(kMaxValueLength) + " Bytes)");
        }
        throw DxfError(line_, "Datei endet mitten in einer Gruppe");
      }
      const size_t length = static_cast<const char*>(zero) - data;
      const size_t start = out.size();
      out.append(data, length);
      // A line break would end the value line of the ASCII form (rare: looked for first).
      if (std::memchr(data, '\n', length) != nullptr || std::memchr(data, '\r', length) != nullptr) {
        // Starts at this value, because the line breaks already in out separate earlier groups.
        for (size_t i = start; i < out.size(); ++i) {
          if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
        }
      }
      pos_ += length + 1;
      return;
    }
    case ValueType::Chunk: {
      Need(1);
      const size_t length = static_cast<unsigned char>(data[0]);
      // The length byte must be present before it is read, and then the bytes it promises. 02 0A
      // FF becomes "0AFF"; a length of 0 gives an empty value.
      Need(1 + length);
      static constexpr char kHex[] = "0123456789ABCDEF";
      for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(data[1 + i]);
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
      }
      pos_ += 1 + length;
      return;
    }
    case ValueType::Real: {
      Need(8);
      const double value = LittleEndian<double>(data);
      pos_ += 8;
      // Infinity and NaN would otherwise be written as words instead of digits.
      if (!std::isfinite(value)) throw DxfError(line_ + 1, "ungültige Zahl (Gruppe " + std::to_string(code) + ")");
      // The shortest text that reads back as the same number, with a decimal point.
      char buffer[40];
      // Two bytes are held back for the ".0" added below: 5 becomes "5.0", while 1e+20 stays as it
      // is.
      char* end = std::to_chars(buffer, buffer + sizeof buffer - 2, value).ptr;
      if (std::find_if(buffer, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
      }
      out.append(buffer, end);
      return;
    }
    case ValueType::Int8:
      Need(1);
      // Read unsigned, so FF gives 255; the wider integers are signed, and FF FF as Int16 gives
      // -1.
      AppendInteger(out, static_cast<unsigned char>(data[0]));
      pos_ += 1;
      return;
    case ValueType::Int16:
      Need(2);
      AppendInteger(out, LittleEndian<int16_t>(data));
      pos_ += 2;
      return;
    case ValueType::Int32:
      Need(4);
      AppendInteger(out, LittleEndian<int32_t>(data));
      pos_ += 4;
      return;
    case ValueType::Int64:
      Need(8);
      AppendInteger(out, LittleEndian<int64_t>(data));
      pos_ += 8;
      return;
    // Without a type the value's length is unknown, so the group cannot be skipped and reading
    // stops with an error.
    case ValueType::Unknown:
      break;
  }
  throw DxfError(line_, "ungültiger Gruppencode " + std::to_string(code) + " (binäre DXF-Datei)");
}

bool BinaryTokenizer::Next(DxfToken& token) {
  // Taken before the code is read, so begin and end span the whole group as byte offsets in the
  // binary data, while line counts in the text form.
  const size_t begin = pos_;
  int code = 0;
  if (!ReadCode(code)) return false;
  // Must precede ReadValue, whose type table ends at kMaxGroupCode; a 2-byte code can reach 65535.
  if (code > kMaxGroupCode) {
    throw DxfError(line_, "ungültiger Gruppencode " + std::to_string(code) + " (binäre DXF-Datei)");
  }
  value_.clear();
  ReadValue(code, value_);
  token = DxfToken{};
  token.code = code;
  token.value = value_;
  token.begin = begin;
  token.end = pos_;
  token.line = line_;
  line_ += 2;
  return true;
}

// Writes the group as two lines without going through value_: 0/LINE adds "  0", then "LINE". If
// the value fails to read, the code line is already in text.
bool BinaryTokenizer::AppendNext(std::string& text) {
  int code = 0;
  if (!ReadCode(code)) return false;
  if (code > kMaxGroupCode) {
    throw DxfError(line_, "ungültiger Gruppencode " + std::to_string(code) + " (binäre DXF-Datei)");
  }
  text.append(CodeLine(code));
  ReadValue(code, text);
  text += '\n';
  line_ += 2;
  return true;
}

std::string BinaryDxfToText(std::string_view bytes) {
  BinaryTokenizer tokens(bytes);
  std::string text;
  // The ASCII form is about as long as the binary file, somewhat longer for the numbers.
  text.reserve(bytes.size() + bytes.size() / 2);
  // Has to match what CodeLine(0) writes, padding included.
  static constexpr std::string_view kEnd = "  0\nEOF\n";
  // Data that runs out before 0/EOF also ends the loop, without an error here.
  while (tokens.AppendNext(text)) {
    // Checked after each group, so the text can pass the limit by one group at most.
    if (text.size() > kMaxFileSize) throw DxfError(tokens.line(), "Datei zu groß (mehr als 1 GiB)");
    // What follows 0/EOF is no part of the drawing (padding, other data); the drawing keeps
    // the file's bytes for saving it unchanged.
    if (text.ends_with(kEnd) && (text.size() == kEnd.size() || text[text.size() - kEnd.size() - 1] == '\n')) break;
  }
  return text;
}

}  // namespace dxf
