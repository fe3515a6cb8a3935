/*
 * Converts between A1 addresses and 1-based row and column numbers. Column letters are digits of a
 * base-26 notation that runs from A = 1 to Z = 26 and has no zero, which is why both directions
 * shift by one.
 */
#include "engine/cell_address.h"

#include <charconv>

namespace sheet::engine {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

uint32_t ParseColumnLetters(std::string_view text, size_t* used) {
  uint32_t col = 0;
  size_t i = 0;
  while (i < text.size() && IsLetter(text[i]) && i < 3) {
    const char upper = static_cast<char>(text[i] & ~0x20);
    col = col * 26 + static_cast<uint32_t>(upper - 'A' + 1);
    ++i;
  }
  if (used != nullptr) *used = i;
  // A fourth letter makes the column invalid, although `used` still reports three.
  if (i < text.size() && IsLetter(text[i])) return 0;
  return col <= kMaxColumn ? col : 0;
}

std::optional<CellPos> ParseCellAddress(std::string_view text) {
  // One pass over the characters: a list asks for an address with every cell it writes.
  const char* at = text.data();
  const char* const end = at + text.size();
  if (at < end && *at == '$') ++at;
  uint32_t col = 0;
  int letters = 0;
  for (; at < end && IsLetter(*at); ++at) {
    if (++letters > 3) return std::nullopt;
    col = col * 26 + static_cast<uint32_t>((*at & ~0x20) - 'A' + 1);
  }
  if (letters == 0 || col > kMaxColumn) return std::nullopt;
  if (at < end && *at == '$') ++at;
  // Refuses a missing row, a leading zero and more than seven characters; seven digits reach at
  // most 9999999, so `row` cannot overflow before its range check.
  if (at == end || *at == '0' || end - at > 7) return std::nullopt;
  uint32_t row = 0;
  for (; at < end; ++at) {
    if (!IsDigit(*at)) return std::nullopt;
    row = row * 10 + static_cast<uint32_t>(*at - '0');
  }
  if (row > kMaxRow) return std::nullopt;
  return CellPos{row, col};
}

void AppendColumnLetters(std::string& out, uint32_t col) {
  char letters[4];
  int n = 0;
  while (col > 0 && n < 4) {
    // For 28, 27 % 26 = 1 gives B and 27 / 26 = 1 leaves A; the letters arrive last first and are
    // appended in reverse as "AB".
    const uint32_t rem = (col - 1) % 26;
    letters[n++] = static_cast<char>('A' + rem);
    col = (col - 1) / 26;
  }
  while (n > 0) out += letters[--n];
}

void AppendCellAddress(std::string& out, CellPos pos) {
  AppendColumnLetters(out, pos.col);
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, pos.row).ptr;
  out.append(digits, end);
}

std::string CellAddress(CellPos pos) {
  std::string out;
  AppendCellAddress(out, pos);
  return out;
}

}  // namespace sheet::engine
