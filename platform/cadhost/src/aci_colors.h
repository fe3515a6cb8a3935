#pragma once
// The standard colour index of CAD drawings (group 62): 1 to 255 name fixed colours, 0 is
// "by block" and 256 "by layer". Colour 7 is drawn white on the view's dark background.

#include <cstdint>

namespace cadhost {

inline constexpr int kColorByBlock = 0;
inline constexpr int kColorByLayer = 256;

// 0xRRGGBB of a colour index 1 to 255; indexes outside that range give white.
uint32_t AciToRgb(int index);

}  // namespace cadhost
