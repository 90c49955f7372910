/*
 * Scans a row for a flood: rightward for the next open or closed pixel, leftward for the start of
 * an open run. The vector loops turn a group of pixels into a bit mask, pick the nearest bit that
 * answers the question, and leave any remainder to the plain loops from the position reached.
 * Nothing here writes to visited, so marking pixels is up to the caller.
 */
#include "platform/imaging/flood_rows.h"

#include <cstring>

#include "platform/gfx/fast_paths.h"
#include "platform/imaging/retouch.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace orv {

namespace flood_detail {

namespace {

inline bool Open(const TColor32* row, const uint8_t* visited, int32_t k, TColor32 seed, int level) {
  return !visited[k] && WithinTolerance(row[k], seed, level);
}

}  // namespace

int32_t FindPlain(const TColor32* row, const uint8_t* visited, int32_t from, int32_t end, TColor32 seed, int level,
                  bool open) {
  int32_t k = from;
  while (k < end && Open(row, visited, k, seed, level) != open) ++k;
  return k;
}

int32_t RunStartPlain(const TColor32* row, const uint8_t* visited, int32_t from, int32_t stop, TColor32 seed, int level) {
  // k is the boundary and k - 1 the pixel under test, so the pixel at from itself is never read.
  int32_t k = from;
  while (k > stop && Open(row, visited, k - 1, seed, level)) --k;
  return k;
}

#if defined(__x86_64__)
namespace {

#define FLV __m128i
#define FL(op) _mm_##op
#define FLSI(op) _mm_##op##_si128
#include "platform/imaging/flood_lanes.inc"
#undef FLV
#undef FL
#undef FLSI

// Bit j set where pixel k + j of the four is open.
inline unsigned Open4(const TColor32* row, const uint8_t* visited, int32_t k, __m128i seed, __m128i level) {
  uint32_t four;
  std::memcpy(&four, visited + k, 4);
  __m128i unvisited = _mm_cmpeq_epi8(_mm_cvtsi32_si128(int32_t(four)), _mm_setzero_si128());
  // Each byte's 0xFF or 0 is widened to a whole pixel, to line up with the colour test's 32-bit
  // lanes.
  unvisited = _mm_unpacklo_epi8(unvisited, unvisited);
  unvisited = _mm_unpacklo_epi16(unvisited, unvisited);
  const __m128i within = FloodWithin(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k)), seed, level);
  return unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(within, unvisited))));
}

}  // namespace

int32_t FindSse2(const TColor32* row, const uint8_t* visited, int32_t from, int32_t end, TColor32 seed, int level,
                 bool open) {
  const __m128i s = _mm_set1_epi32(int32_t(seed)), l = FloodLevel(level);
  // A search for closed pixels inverts the mask: open bits 1101 become 0010, and the lowest set
  // bit gives k + 1. A zero mask must not reach __builtin_ctz, whose result is then undefined.
  const unsigned flip = open ? 0 : 0xF;
  int32_t k = from;
  for (; k + 4 <= end; k += 4)
    if (const unsigned hit = Open4(row, visited, k, s, l) ^ flip) return k + __builtin_ctz(hit);
  return FindPlain(row, visited, k, end, seed, level, open);
}

int32_t RunStartSse2(const TColor32* row, const uint8_t* visited, int32_t from, int32_t stop, TColor32 seed, int level) {
  const __m128i s = _mm_set1_epi32(int32_t(seed)), l = FloodLevel(level);
  int32_t k = from;
  // The highest closed bit is the nearest obstacle to the left. If only bit 1 is closed, the
  // result is k - 4 + 1 + 1 = k - 2, the first open pixel after it. The 0xF drops the upper bits
  // that ~ sets.
  for (; k - 4 >= stop; k -= 4)
    if (const unsigned closed = ~Open4(row, visited, k - 4, s, l) & 0xF) return k - 4 + (31 - __builtin_clz(closed)) + 1;
  return RunStartPlain(row, visited, k, stop, seed, level);
}
#endif

}  // namespace flood_detail

TFloodRows FloodRows(int level) {
  using namespace flood_detail;
  // The loops do not check level themselves, so they must be called with the level given here.
  if (!FastPathOn(fpVectorLoops) || level < 0 || level > 255) return {FindPlain, RunStartPlain};
#if defined(__x86_64__)
  if (WideVectorsOn()) return {FindAvx2, RunStartAvx2};
  return {FindSse2, RunStartSse2};
#else
  return {FindPlain, RunStartPlain};
#endif
}

}  // namespace orv
