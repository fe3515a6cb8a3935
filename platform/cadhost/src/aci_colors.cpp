#include "aci_colors.h"

#include <array>
#include <cmath>

namespace cadhost {
namespace {

uint32_t Pack(int r, int g, int b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
         static_cast<uint32_t>(b);
}

// Indexes 10 to 249 run through 24 hues 15 degrees apart; in each group of ten, the even
// members are the full colour and the odd ones the same colour half-way to white, at
// the brightnesses 255, 165, 127, 76 and 38.
uint32_t Generated(int index) {
  constexpr std::array<double, 5> kBrightness = {255, 165, 127, 76, 38};
  const int group = index / 10 - 1;
  const int member = index % 10;
  const double value = kBrightness[static_cast<size_t>(member / 2)];
  const double low = member % 2 == 0 ? 0.0 : std::floor(value / 2.0);
  const double hue = group * 15.0;
  // Hue to the three channels at full saturation, then lifted to `low`.
  auto channel = [&](double offset) {
    double h = std::fmod(hue + offset, 360.0);
    if (h < 0) h += 360.0;
    double level;
    if (h < 60) level = h / 60.0;
    else if (h < 180) level = 1.0;
    else if (h < 240) level = (240.0 - h) / 60.0;
    else level = 0.0;
    return static_cast<int>(std::floor(low + (value - low) * level + 1e-9));
  };
  // Red peaks at 0 degrees, green at 120, blue at 240.
  return Pack(channel(120.0), channel(0.0), channel(-120.0));
}

}  // namespace

uint32_t AciToRgb(int index) {
  static const std::array<uint32_t, 10> kFirst = {
      0xFFFFFF, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
      0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
  static const std::array<uint32_t, 6> kGrays = {0x333333, 0x505050, 0x696969,
                                                 0x828282, 0xBEBEBE, 0xFFFFFF};
  if (index < 1 || index > 255) return 0xFFFFFF;
  if (index < 10) return kFirst[static_cast<size_t>(index)];
  if (index >= 250) return kGrays[static_cast<size_t>(index - 250)];
  return Generated(index);
}

}  // namespace cadhost
