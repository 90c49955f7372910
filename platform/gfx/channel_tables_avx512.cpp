// The channel tables' loop in AVX-512 byte permutes, compiled for processors that have
// them and chosen at run time.
#include "platform/gfx/channel_tables_lanes.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace orv::channel_tables_detail {

namespace {

#define ORV_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#define ORV_BYTE_PERMUTES_INLINE __attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline

// A 256-entry table in four registers of 64 entries. A permute of two of them takes the
// low seven bits of each index byte; the top bit picks the pair.
struct TTableRegs {
  __m512i Low0, Low1, High0, High1;
};

ORV_BYTE_PERMUTES_INLINE TTableRegs LoadTable(const uint8_t* t) {
  return {_mm512_load_si512(t), _mm512_load_si512(t + 64), _mm512_load_si512(t + 128), _mm512_load_si512(t + 192)};
}

// Every byte of c looked up in t; high holds the bytes whose top bit is set.
ORV_BYTE_PERMUTES_INLINE __m512i LookUp(const TTableRegs& t, __m512i c, __mmask64 high) {
  return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(t.Low0, c, t.Low1),
                                _mm512_permutex2var_epi8(t.High0, c, t.High1));
}

struct TThreeTables {
  TTableRegs Red, Green, Blue;
};

// Sixteen pixels c, read from p, looked up and written back where lanes says: each
// table looks up all 64 bytes and its channel's bytes are kept, and only pixels of
// alpha above 0 are written, as the plain loop writes them.
ORV_BYTE_PERMUTES_INLINE void ApplyToSixteen(TColor32* p, __m512i c, __mmask16 lanes, const TThreeTables& t) {
  constexpr __mmask64 blueBytes = 0x1111111111111111ull, greenBytes = blueBytes << 1, redBytes = blueBytes << 2;
  const __mmask64 high = _mm512_movepi8_mask(c);
  __m512i v = _mm512_mask_blend_epi8(blueBytes, c, LookUp(t.Blue, c, high));
  v = _mm512_mask_blend_epi8(greenBytes, v, LookUp(t.Green, c, high));
  v = _mm512_mask_blend_epi8(redBytes, v, LookUp(t.Red, c, high));
  const __mmask16 visible = _mm512_test_epi32_mask(c, _mm512_set1_epi32(int32_t(0xFF000000u)));
  _mm512_mask_storeu_epi32(p, lanes & visible, v);
}

}  // namespace

// Sixteen pixels a step. The loads of whole steps are plain ones: a masked load, on
// the processors measured, cost the pass four times its time. Only the tail, shorter
// than a step, is read with its lanes past count masked off (a masked load reads, and
// a masked store writes, nothing there).
ORV_BYTE_PERMUTES void ApplyToRowBytePermutes(TColor32* row, int32_t count, const uint8_t (*tables)[256]) {
  const TThreeTables t{LoadTable(tables[0]), LoadTable(tables[1]), LoadTable(tables[2])};
  int32_t x = 0;
  for (; x + 16 <= count; x += 16) ApplyToSixteen(row + x, _mm512_loadu_si512(row + x), __mmask16(0xFFFF), t);
  if (x < count) {
    const __mmask16 lanes = __mmask16((1u << (count - x)) - 1);
    ApplyToSixteen(row + x, _mm512_maskz_loadu_epi32(lanes, row + x), lanes, t);
  }
}

#undef ORV_BYTE_PERMUTES
#undef ORV_BYTE_PERMUTES_INLINE

}  // namespace orv::channel_tables_detail

#endif
