/*
 * Works on the area's text alone: it is cut at the colon, both corners are parsed, and a new row
 * is put behind the second corner's column text.
 */
#include "export/print_area.h"

#include <charconv>
#include <string_view>

namespace {

// One corner "$H$60" or "H60": the text before the row digits, and the row.
struct Corner {
  std::string_view column;  // with its '$' signs
  int64_t row = 0;
};

std::optional<Corner> ParseCorner(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  const size_t lettersStart = i;
  while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) ++i;
  // A whole-row area such as "$1:$5" has no letters and ends here.
  if (i == lettersStart) return std::nullopt;
  if (i < text.size() && text[i] == '$') ++i;
  const std::string_view digits = text.substr(i);
  Corner corner{text.substr(0, i), 0};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), corner.row);
  // "$A" leaves no digits, "H60x" leaves text after the number, and a row too large for the type
  // sets `error`. The lower bound is needed too, since from_chars accepts a minus sign.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || corner.row < 1) {
    return std::nullopt;
  }
  return corner;
}

}  // namespace

std::optional<std::string> ExtendedPrintArea(const std::string& area, int32_t lastRow) {
  const std::string_view text(area);
  if (text.find(',') != std::string_view::npos) return std::nullopt;
  const size_t colon = text.find(':');
  const std::string_view first = text.substr(0, colon);
  // A single cell serves as both corners, so "B5" with last row 9 becomes "B5:B9".
  const std::string_view second = colon == std::string_view::npos ? first : text.substr(colon + 1);
  const auto top = ParseCorner(first);
  const auto bottom = ParseCorner(second);
  if (!top || !bottom || bottom->row >= lastRow) return std::nullopt;
  // `column` still carries its '$' signs: "$A$1:$H$60" with last row 75 gives "$H$" plus "75",
  // hence "$A$1:$H$75".
  return std::string(first) + ":" + std::string(bottom->column) + std::to_string(lastRow);
}
