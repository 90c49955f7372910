#include "platform/ui/color.h"

#include <array>

namespace orv {

namespace {

// The classic light scheme, $00BBGGRR, by system colour index.
std::array<uint32_t, 31> gSystemColors = {
    0xC8C8C8,  // scroll bar
    0x000000,  // background (desktop)
    0xD1B499,  // active caption
    0xDBCDBF,  // inactive caption
    0xF0F0F0,  // menu
    0xFFFFFF,  // window
    0x646464,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0x000000,  // caption text
    0xB4B4B4,  // active border
    0xFCF7F4,  // inactive border
    0xABABAB,  // application work space
    0xD77800,  // highlight
    0xFFFFFF,  // highlight text
    0xF0F0F0,  // button face
    0xA0A0A0,  // button shadow
    0x6D6D6D,  // grey text
    0x000000,  // button text
    0x000000,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x696969,  // 3D dark shadow
    0xE3E3E3,  // 3D light
    0x000000,  // info text
    0xE1FFFF,  // info background
    0x000000,  // (unused)
    0xCC6600,  // hot light
    0xEAD1B9,  // gradient active caption
    0xF2E4D7,  // gradient inactive caption
    0xFF9933,  // menu highlight
    0xF0F0F0,  // menu bar
};

}  // namespace

uint32_t ColorToRGB(TColor c) {
  const uint32_t bits = static_cast<uint32_t>(c);
  if (IsSystemColor(c)) {
    const uint32_t index = bits & 0xFF;
    return index < gSystemColors.size() ? gSystemColors[index] : 0;
  }
  if (c == clNone || c == clDefault) return 0;
  return bits & 0x00FFFFFF;
}

void SetSystemColor(int index, uint32_t bgr) {
  if (index >= 0 && index < static_cast<int>(gSystemColors.size())) gSystemColors[index] = bgr & 0x00FFFFFF;
}

TColor32 ColorToColor32(TColor c) {
  const uint32_t bgr = ColorToRGB(c);
  return Color32(static_cast<uint8_t>(bgr), static_cast<uint8_t>(bgr >> 8), static_cast<uint8_t>(bgr >> 16));
}

}  // namespace orv
