// What the channel tables share with their 512-bit loop, which lives in a unit of its
// own so that only it is compiled for the wider instructions.
#pragma once

#include <cstdint>

#include "platform/gfx/color32.h"

namespace orv::channel_tables_detail {

#if defined(__x86_64__)
// count pixels from row through the tables (red, green, blue; 64-byte aligned) with
// AVX-512 byte permutes; only for processors where BytePermutesOn().
void ApplyToRowBytePermutes(TColor32* row, int32_t count, const uint8_t (*tables)[256]);
// The same in AVX-512BW word permutes; only for processors where WordPermutesOn().
void ApplyToRowWordPermutes(TColor32* row, int32_t count, const uint8_t (*tables)[256]);
#endif

}  // namespace orv::channel_tables_detail
