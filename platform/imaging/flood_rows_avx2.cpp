// The flood's row scans in 256-bit loops, compiled for processors that have them and
// chosen at run time: eight pixels a step, the test of the SSE2 loops.
#include "platform/imaging/flood_rows.h"

#include "platform/gfx/wide_target.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace orv::flood_detail {

ORV_WIDE_TARGET_BEGIN
namespace wide {

#define FLV __m256i
#define FL(op) _mm256_##op
#define FLSI(op) _mm256_##op##_si256
#include "platform/imaging/flood_lanes.inc"
#undef FLV
#undef FL
#undef FLSI

// Bit j set where pixel k + j of the eight is open.
inline unsigned Open8(const TColor32* row, const uint8_t* visited, int32_t k, __m256i seed, __m256i level) {
  const __m256i bytes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(visited + k)));
  const __m256i unvisited = _mm256_cmpeq_epi32(bytes, _mm256_setzero_si256());
  const __m256i within = FloodWithin(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + k)), seed, level);
  return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(within, unvisited))));
}

// Each stops on what it looks for, true with k at it; or false with k where fewer than
// eight pixels are left, for the four-pixel loop.
bool Find(const TColor32* row, const uint8_t* visited, int32_t& k, int32_t end, TColor32 seed, int level, bool open) {
  const __m256i s = _mm256_set1_epi32(int32_t(seed)), l = FloodLevel(level);
  const unsigned flip = open ? 0 : 0xFF;
  for (; k + 8 <= end; k += 8)
    if (const unsigned hit = Open8(row, visited, k, s, l) ^ flip) {
      k += __builtin_ctz(hit);
      return true;
    }
  return false;
}

bool RunStart(const TColor32* row, const uint8_t* visited, int32_t& k, int32_t stop, TColor32 seed, int level) {
  const __m256i s = _mm256_set1_epi32(int32_t(seed)), l = FloodLevel(level);
  for (; k - 8 >= stop; k -= 8)
    if (const unsigned closed = ~Open8(row, visited, k - 8, s, l) & 0xFF) {
      k += -8 + (31 - __builtin_clz(closed)) + 1;
      return true;
    }
  return false;
}

}  // namespace wide
ORV_WIDE_TARGET_END

int32_t FindAvx2(const TColor32* row, const uint8_t* visited, int32_t from, int32_t end, TColor32 seed, int level,
                 bool open) {
  int32_t k = from;
  if (wide::Find(row, visited, k, end, seed, level, open)) return k;
  return FindSse2(row, visited, k, end, seed, level, open);
}

int32_t RunStartAvx2(const TColor32* row, const uint8_t* visited, int32_t from, int32_t stop, TColor32 seed,
                     int level) {
  int32_t k = from;
  if (wide::RunStart(row, visited, k, stop, seed, level)) return k;
  return RunStartSse2(row, visited, k, stop, seed, level);
}

}  // namespace orv::flood_detail

#endif
