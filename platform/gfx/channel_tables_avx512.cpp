// The channel tables' loops in AVX-512 byte permutes, and in word permutes where the
// processor has AVX-512BW without the byte permutes; compiled for processors that have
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

// Without the byte permutes: the same lookups in 16-bit lanes, which AVX-512BW permutes
// 64 entries at a time. Each channel of 32 pixels is gathered into the words of one
// register, looked up in its table of 256 words (eight registers: a permute of two takes
// the low six bits of each index, bits 6 and 7 pick the pair), and spread back.
#define ORV_WORD_PERMUTES __attribute__((target("avx512f,avx512bw")))
#define ORV_WORD_PERMUTES_INLINE __attribute__((target("avx512f,avx512bw"), always_inline)) inline

namespace {

struct TWordTable {
  __m512i Part[8];
};

ORV_WORD_PERMUTES_INLINE TWordTable LoadWordTable(const uint8_t* t) {
  TWordTable w;
  for (int i = 0; i < 8; ++i)
    w.Part[i] =
        _mm512_maskz_cvtepu8_epi16(0xFFFFFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 32 * i)));
  return w;
}

ORV_WORD_PERMUTES_INLINE __m512i LookUpWords(const TWordTable& t, __m512i v) {
  const __m512i a = _mm512_permutex2var_epi16(t.Part[0], v, t.Part[1]);
  const __m512i b = _mm512_permutex2var_epi16(t.Part[2], v, t.Part[3]);
  const __m512i c = _mm512_permutex2var_epi16(t.Part[4], v, t.Part[5]);
  const __m512i d = _mm512_permutex2var_epi16(t.Part[6], v, t.Part[7]);
  const __mmask32 bit6 = _mm512_test_epi16_mask(v, _mm512_set1_epi16(0x40));
  const __mmask32 bit7 = _mm512_test_epi16_mask(v, _mm512_set1_epi16(0x80));
  return _mm512_mask_blend_epi16(bit7, _mm512_mask_blend_epi16(bit6, a, b), _mm512_mask_blend_epi16(bit6, c, d));
}

// The channel at shift of the 32 pixels lo, hi looked up, back in the low byte of each
// pixel's lane (lo's sixteen in first, hi's in second).
ORV_WORD_PERMUTES_INLINE void LookUpChannel(__m512i lo, __m512i hi, int shift, const TWordTable& t, __m512i& first,
                                            __m512i& second) {
  // The zero-masked forms throughout: gcc 12 warns of the undefined pass-through of
  // the plain ones.
  const __m512i by = _mm512_set1_epi32(shift);
  const __m128i a = _mm512_maskz_cvtepi32_epi8(0xFFFF, _mm512_maskz_srlv_epi32(0xFFFF, lo, by));
  const __m128i b = _mm512_maskz_cvtepi32_epi8(0xFFFF, _mm512_maskz_srlv_epi32(0xFFFF, hi, by));
  const __m512i index =
      _mm512_maskz_cvtepu8_epi16(0xFFFFFFFF, _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1));
  const __m256i looked = _mm512_maskz_cvtepi16_epi8(0xFFFFFFFF, LookUpWords(t, index));
  first = _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm256_castsi256_si128(looked));
  second = _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm256_extracti128_si256(looked, 1));
}

// c's alpha with the channels looked up.
ORV_WORD_PERMUTES_INLINE __m512i Pixels(__m512i c, __m512i r, __m512i g, __m512i b, __m512i alpha) {
  const __m512i red = _mm512_maskz_sllv_epi32(0xFFFF, r, _mm512_set1_epi32(16));
  const __m512i green = _mm512_maskz_sllv_epi32(0xFFFF, g, _mm512_set1_epi32(8));
  return _mm512_or_si512(_mm512_or_si512(_mm512_and_si512(c, alpha), red), _mm512_or_si512(green, b));
}

struct TThreeWordTables {
  TWordTable Red, Green, Blue;
};

// 32 pixels from p (two loads of sixteen) written back where the lanes say and alpha is
// above 0, as the plain loop writes them.
ORV_WORD_PERMUTES_INLINE void ApplyToThirtyTwo(TColor32* p, __m512i lo, __m512i hi, __mmask16 lanesLo,
                                               __mmask16 lanesHi, const TThreeWordTables& t) {
  __m512i r0, r1, g0, g1, b0, b1;
  LookUpChannel(lo, hi, 16, t.Red, r0, r1);
  LookUpChannel(lo, hi, 8, t.Green, g0, g1);
  LookUpChannel(lo, hi, 0, t.Blue, b0, b1);
  const __m512i alpha = _mm512_set1_epi32(int32_t(0xFF000000u));
  _mm512_mask_storeu_epi32(p, lanesLo & _mm512_test_epi32_mask(lo, alpha), Pixels(lo, r0, g0, b0, alpha));
  _mm512_mask_storeu_epi32(p + 16, lanesHi & _mm512_test_epi32_mask(hi, alpha), Pixels(hi, r1, g1, b1, alpha));
}

}  // namespace

ORV_WORD_PERMUTES void ApplyToRowWordPermutes(TColor32* row, int32_t count, const uint8_t (*tables)[256]) {
  const TThreeWordTables t{LoadWordTable(tables[0]), LoadWordTable(tables[1]), LoadWordTable(tables[2])};
  int32_t x = 0;
  for (; x + 32 <= count; x += 32)
    ApplyToThirtyTwo(row + x, _mm512_loadu_si512(row + x), _mm512_loadu_si512(row + x + 16), __mmask16(0xFFFF),
                     __mmask16(0xFFFF), t);
  if (x < count) {
    const int32_t left = count - x;
    const __mmask16 lo = __mmask16(left >= 16 ? 0xFFFF : (1u << left) - 1);
    const __mmask16 hi = __mmask16(left <= 16 ? 0 : (1u << (left - 16)) - 1);
    ApplyToThirtyTwo(row + x, _mm512_maskz_loadu_epi32(lo, row + x), _mm512_maskz_loadu_epi32(hi, row + x + 16), lo, hi,
                     t);
  }
}

#undef ORV_WORD_PERMUTES
#undef ORV_WORD_PERMUTES_INLINE

}  // namespace orv::channel_tables_detail

#endif
