#pragma once
// How a text put into a cell is stored: the numbers and dates it stands for, its length
// as the spreadsheet application counts it, and its escaped form in the workbook XML.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sheet::engine {

// A whole number of 1 to 15 digits without leading zeros, optionally negative ("-0"
// excluded): such a number keeps every digit as a spreadsheet number.
std::optional<int64_t> ParseWholeNumber(std::string_view text);

// A plain decimal number: an optional minus, digits, one decimal separator ('.' or ','),
// digits; no grouping, no exponent, no leading zero before another digit ("00.5"), at most
// 15 digits in all (so that the number keeps every digit), not negative zero. "1.234" is
// one point two three four, whatever the reader's locale groups by. The number is
// mantissa / 10^scale with trailing zeros of the fraction dropped ("126.00" is 126, scale 0).
struct DecimalNumber {
  int64_t mantissa = 0;
  uint8_t scale = 0;
};
std::optional<DecimalNumber> ParseDecimalNumber(std::string_view text);

// A dd.mm.yyyy text that names a real date the workbook's date system can hold, as the
// date serial of that system (1900 system with its 29 February 1900; or 1904 system).
std::optional<int64_t> ParseDateSerial(std::string_view text, bool date1904);

// The number of UTF-16 code units of a UTF-8 text (the unit of the 32,767 limit).
size_t Utf16Length(std::string_view utf8);

// True when every byte is ASCII: such a text is valid UTF-8 and has a UTF-16 unit a byte.
bool IsAscii(std::string_view text);

// Appends `utf8` as element content: XML escapes for & < >, and OOXML's _xHHHH_ form for
// characters XML cannot carry (control characters, U+FFFE, U+FFFF) and for a literal
// "_x" sequence that would otherwise be read as such an escape.
void AppendCellText(std::string& out, std::string_view utf8);

// True when the text needs xml:space="preserve" (blank at either end, or a line break).
bool NeedsSpacePreserve(std::string_view utf8);

}  // namespace sheet::engine
