// 32-bit colours: $AARRGGBB with straight (not premultiplied) alpha.
#pragma once

#include <cstdint>

namespace orv {

using TColor32 = uint32_t;

constexpr TColor32 clBlack32 = 0xFF000000;
constexpr TColor32 clWhite32 = 0xFFFFFFFF;
constexpr TColor32 clTransparent32 = 0x00000000;

constexpr uint8_t AlphaComponent(TColor32 c) { return static_cast<uint8_t>(c >> 24); }
// The cast drops the alpha still above red: 0x80FF4020 >> 16 is 0x80FF, cut to 0xFF.
constexpr uint8_t RedComponent(TColor32 c) { return static_cast<uint8_t>(c >> 16); }
constexpr uint8_t GreenComponent(TColor32 c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t BlueComponent(TColor32 c) { return static_cast<uint8_t>(c); }

constexpr TColor32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  // Widened to unsigned before the shift: promoted to int, an alpha of 128 or more would reach the
  // sign bit.
  return (static_cast<TColor32>(a) << 24) | (static_cast<TColor32>(r) << 16) |
         (static_cast<TColor32>(g) << 8) | b;
}
// Straight alpha, so the colour bytes stay unscaled: 0xFF4080C0 with alpha 0x80 gives 0x804080C0.
constexpr TColor32 WithAlpha(TColor32 c, uint8_t a) { return (c & 0x00FFFFFF) | (static_cast<TColor32>(a) << 24); }

}  // namespace orv
