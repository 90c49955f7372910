// What the photo reduction shares with its vector loops, which live in units of their
// own: the fixed-point weights, the tap tables of one axis, and the loops themselves.
// The plain loops in reduce.cpp are the reference they are checked against, byte for
// byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/color32.h"

namespace orv::reduce_detail {

constexpr int WeightBits = 14;
constexpr int32_t WeightOne = 1 << WeightBits;
constexpr uint32_t WeightHalf = 1u << (WeightBits - 1);

// The source taps of one output position: weights in 1.14 fixed point summing to
// exactly WeightOne, so that a flat area stays flat to the last bit.
struct TTaps {
  int32_t First = 0;
  int32_t Count = 0;
  int32_t Offset = 0;  // into the weight table
};

struct TFilterAxis {
  std::vector<TTaps> Taps;
  std::vector<int32_t> Weights;
  int32_t MaxTaps = 1;
};

// The horizontal taps laid out for the 256-bit loop: every position gets the same
// number of taps (a multiple of four, zero weights filling up) from a start that keeps
// four-pixel loads inside the row, and the weights of two neighbouring positions sit
// in the two halves of one vector, tap pairs ready for a 16-bit multiply-add.
struct TWideAxis {
  int32_t Taps = 0;  // 0: the row is too narrow for it
  int32_t Outputs = 0;  // positions covered, a multiple of four; the rest go the plain way
  std::vector<int32_t> Start;
  std::vector<int32_t> Weights;  // per pair of positions and four taps: 2 x 8 lanes
};

// A filtered-down pixel from its four sums (in units of the filtered rows).
inline uint8_t Unpremultiply(uint32_t v, uint32_t a) {
  return uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
}

inline TColor32 PixelFromSums(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
  if (a >= 65025)  // opaque, the usual case for photos
    return Color32(uint8_t((r + 127) / 255), uint8_t((g + 127) / 255), uint8_t((b + 127) / 255));
  if (a == 0) return 0;
  return Color32(Unpremultiply(r, a), Unpremultiply(g, a), Unpremultiply(b, a), uint8_t((a + 127) / 255));
}

#if defined(__SSE2__)
// A row without transparency filtered across, two taps per 16-bit multiply-add.
void FilterOpaqueRowSse2(const TColor32* src, const TFilterAxis& axis, uint16_t* out);
// An output row filtered down from the rows of its taps.
void FilterDownSse2(const uint16_t* const* rows, const int32_t* weights, int32_t count, int32_t width,
                    TColor32* out);
#endif

#if defined(__x86_64__)
// Up to this many taps down go through the wide loop; a deeper reduction (a picture
// shown at a tiny fraction of its size) takes the 128-bit one.
constexpr int32_t WideMaxPairs = 16;

// The 256-bit loops, for processors that have them: the first wide.Outputs positions
// of an opaque row across, and the first pixels / 8 x 8 pixels of an opaque output row.
void FilterOpaqueRowWide(const TColor32* src, const TWideAxis& wide, uint16_t* out);
void FilterDownOpaqueWide(const uint16_t* const* rows, const int32_t* weights, int32_t count, int32_t pixels,
                          TColor32* out);
#endif

}  // namespace orv::reduce_detail
