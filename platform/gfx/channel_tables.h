// Three 256-entry tables, red, green and blue, run over rows of pixels: each colour
// byte of a visible pixel replaced by its channel's entry, alpha kept, and a pixel of
// alpha 0 left exactly as it is. The pass of the lookup-table colour effects and of the
// picture adjustments that are tables. A pass this light is bound by memory only when
// its lookups are vector instructions: where the processor has byte permutes (AVX-512
// VBMI) sixteen pixels go through a step, each table held in four registers; elsewhere
// a baseline loop looks each channel up in a table already shifted to its place in the
// pixel. Both give the bytes of the plain loop, which stays as their reference.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv {

using TChannelTable = std::array<uint8_t, 256>;

class TChannelTables {
public:
  // Copies the tables, so that the row workers read nothing their owner can change,
  // and picks the loop by the switches: the plain one while fpVectorLoops is held off,
  // the byte permutes where BytePermutesOn(), the word permutes where WordPermutesOn(), the
  // baseline loop otherwise.
  TChannelTables(const TChannelTable& red, const TChannelTable& green, const TChannelTable& blue);

  // The picked loop over count pixels from row; reads and writes only those.
  void ApplyToRow(TColor32* row, int32_t count) const;
  // The reference, pixel by pixel, whatever the switches say.
  void ApplyToRowPlain(TColor32* row, int32_t count) const;

private:
  enum TTableLoop : uint8_t { tlPlain, tlBaseline, tlWordPermutes, tlBytePermutes };

  alignas(64) uint8_t FBytes[3][256];  // red, green, blue: for the plain loop and the permutes
  uint32_t FShifted[3][256];           // the same moved to their bytes of a pixel, for the baseline loop
  TTableLoop FLoop;
};

}  // namespace orv
