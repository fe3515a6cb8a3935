#pragma once
// Cell addresses in A1 form: columns A to XFD, rows 1 to 1048576.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sheet::engine {

inline constexpr uint32_t kMaxColumn = 16384;   // XFD
inline constexpr uint32_t kMaxRow = 1048576;

struct CellPos {
  uint32_t row = 0;  // 1-based
  uint32_t col = 0;  // 1-based
  bool operator==(const CellPos&) const = default;
};

// Reads a one-cell address ("B5", "$B$5", "b5"); nothing for any other text.
std::optional<CellPos> ParseCellAddress(std::string_view text);

// Reads the leading column letters of a stored cell reference ("AB12" gives 28); 0 when
// there are none or they lie beyond XFD.
uint32_t ParseColumnLetters(std::string_view text, size_t* used = nullptr);

void AppendColumnLetters(std::string& out, uint32_t col);
void AppendCellAddress(std::string& out, CellPos pos);
std::string CellAddress(CellPos pos);

}  // namespace sheet::engine
