#include "platform/gfx/channel_tables.h"

#include <cstring>

#include "platform/gfx/channel_tables_lanes.h"
#include "platform/gfx/fast_paths.h"

namespace orv {

namespace {

// One lookup a channel from tables that hold each entry where its byte sits in a pixel,
// so a pixel is three loads and three ors, and every pixel is written (a pixel of
// alpha 0 as it was read). The pointers are restrict: else every store to the row
// would make the compiler load them again.
void ApplyShifted(TColor32* __restrict row, int32_t count, const uint32_t* __restrict red,
                  const uint32_t* __restrict green, const uint32_t* __restrict blue) {
  for (int32_t x = 0; x < count; ++x) {
    const TColor32 c = row[x];
    const TColor32 v = (c & 0xFF000000u) | red[(c >> 16) & 0xFF] | green[(c >> 8) & 0xFF] | blue[c & 0xFF];
    row[x] = c > 0x00FFFFFFu ? v : c;
  }
}

}  // namespace

TChannelTables::TChannelTables(const TChannelTable& red, const TChannelTable& green, const TChannelTable& blue) {
  std::memcpy(FBytes[0], red.data(), 256);
  std::memcpy(FBytes[1], green.data(), 256);
  std::memcpy(FBytes[2], blue.data(), 256);
  if (!FastPathOn(fpVectorLoops)) {
    FLoop = tlPlain;
  } else if (BytePermutesOn()) {
    FLoop = tlBytePermutes;
  } else if (WordPermutesOn()) {
    FLoop = tlWordPermutes;
  } else {
    FLoop = tlBaseline;
    for (int i = 0; i < 256; ++i) {
      FShifted[0][i] = uint32_t(FBytes[0][i]) << 16;
      FShifted[1][i] = uint32_t(FBytes[1][i]) << 8;
      FShifted[2][i] = FBytes[2][i];
    }
  }
}

void TChannelTables::ApplyToRowPlain(TColor32* row, int32_t count) const {
  for (int32_t x = 0; x < count; ++x) {
    const TColor32 c = row[x];
    if (c > 0x00FFFFFFu)
      row[x] = (c & 0xFF000000u) | TColor32(FBytes[0][(c >> 16) & 0xFF]) << 16 |
               TColor32(FBytes[1][(c >> 8) & 0xFF]) << 8 | FBytes[2][c & 0xFF];
  }
}

void TChannelTables::ApplyToRow(TColor32* row, int32_t count) const {
#if defined(__x86_64__)
  if (FLoop == tlBytePermutes) return channel_tables_detail::ApplyToRowBytePermutes(row, count, FBytes);
  if (FLoop == tlWordPermutes) return channel_tables_detail::ApplyToRowWordPermutes(row, count, FBytes);
#endif
  if (FLoop == tlBaseline) return ApplyShifted(row, count, FShifted[0], FShifted[1], FShifted[2]);
  ApplyToRowPlain(row, count);
}

}  // namespace orv
