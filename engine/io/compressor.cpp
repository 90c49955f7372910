#include "engine/io/compressor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The stages do what the plain ones in compressor_plain.cpp do, and write the same
// bytes; they differ in how: whole groups of four data bytes per class byte through
// tables, side streams read and written a word at a time, runs found sixteen bytes at
// a time, and the running sum of the delta filter taken over sixteen bytes at once.

namespace orv {

namespace {

void PutInt32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t GetInt32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Little-endian words at any address.
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

inline void Store32(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

// Rank 0: class 0; ranks 1-2: class 1; 3-18: class 2; 19-255: class 3.
constexpr int ClassOfRank(int rank) { return rank == 0 ? 0 : rank < 3 ? 1 : rank < 19 ? 2 : 3; }
constexpr int kClassBase[4] = {0, 1, 3, 19};  // rank of index 0 in each class

constexpr int kHeaderSize = 12;

// Running sum mod 256 of len bytes from start, into dst (which may be src); returns
// the last sum.
uint8_t RunningSum(const uint8_t* src, int64_t len, uint8_t* dst, uint8_t start) {
  int64_t i = 0;
#if defined(__SSE2__)
  // Each block of 16 is summed on its own, and its total broadcast; only the adding
  // of the totals waits on the block before.
  auto prefix = [](__m128i x) {
    x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
    return _mm_add_epi8(x, _mm_slli_si128(x, 8));
  };
  auto last = [](__m128i x) {  // the last byte in every lane
    const __m128i hi = _mm_unpackhi_epi8(x, x);
    return _mm_shuffle_epi32(_mm_unpackhi_epi16(hi, hi), 0xFF);
  };
  __m128i carry = _mm_set1_epi8(static_cast<char>(start));
  for (; i + 64 <= len; i += 64) {
    const auto* in = reinterpret_cast<const __m128i*>(src + i);
    auto* out = reinterpret_cast<__m128i*>(dst + i);
    const __m128i a = prefix(_mm_loadu_si128(in)), b = prefix(_mm_loadu_si128(in + 1));
    const __m128i c = prefix(_mm_loadu_si128(in + 2)), d = prefix(_mm_loadu_si128(in + 3));
    const __m128i ca = _mm_add_epi8(carry, last(a));
    const __m128i cb = _mm_add_epi8(ca, last(b));
    const __m128i cc = _mm_add_epi8(cb, last(c));
    _mm_storeu_si128(out, _mm_add_epi8(a, carry));
    _mm_storeu_si128(out + 1, _mm_add_epi8(b, ca));
    _mm_storeu_si128(out + 2, _mm_add_epi8(c, cb));
    _mm_storeu_si128(out + 3, _mm_add_epi8(d, cc));
    carry = _mm_add_epi8(cc, last(d));
  }
  for (; i + 16 <= len; i += 16) {
    const __m128i a = prefix(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi8(a, carry));
    carry = _mm_add_epi8(carry, last(a));
  }
  start = static_cast<uint8_t>(_mm_cvtsi128_si32(carry));
#endif
  for (; i < len; ++i) {
    start = static_cast<uint8_t>(start + src[i]);
    dst[i] = start;
  }
  return start;
}

}  // namespace

int DeltaEncode(const uint8_t* src, int64_t len, uint8_t* dst) {
  if (!src) return -2;
  if (!dst) return -3;
  uint8_t prev = 0;
  int64_t i = 0;
#if defined(__SSE2__)
  // Each block is loaded before its own bytes are written, so src may be dst.
  __m128i carry = _mm_setzero_si128();
  for (; i + 16 <= len; i += 16) {
    const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i before = _mm_or_si128(_mm_slli_si128(cur, 1), carry);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_sub_epi8(cur, before));
    carry = _mm_srli_si128(cur, 15);
  }
  prev = static_cast<uint8_t>(_mm_cvtsi128_si32(carry));
#endif
  for (; i < len; ++i) {
    const uint8_t cur = src[i];
    dst[i] = static_cast<uint8_t>(cur - prev);
    prev = cur;
  }
  return 0;
}

int DeltaDecode(const uint8_t* src, int64_t len, uint8_t* dst) {
  if (!src) return -2;
  if (!dst) return -3;
  RunningSum(src, len, dst, 0);
  return 0;
}

// ---- class code: encoder ----------------------------------------------------------

namespace {

// Byte counts, in four tables so that equal neighbours do not wait on each other,
// with sixteen equal bytes counted at once. Adds to part.
void CountBytes(const uint8_t* src, int64_t len, uint32_t part[4][256]) {
  int64_t i = 0;
  for (; i + 16 <= len; i += 16) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(src[i])))) == 0xFFFF) {
      part[0][src[i]] += 16;
      continue;
    }
#endif
    for (int k = 0; k < 16; k += 4) {
      ++part[0][src[i + k]];
      ++part[1][src[i + k + 1]];
      ++part[2][src[i + k + 2]];
      ++part[3][src[i + k + 3]];
    }
  }
  for (; i < len; ++i) ++part[0][src[i]];
}

// Hands src to fn in pieces (bytes, offset, count), each a multiple of 16 bytes but the
// last; with delta, the pieces are the delta filter of src, made one at a time so
// that the filtered data never exists whole.
template <class Fn> void ForPieces(const uint8_t* src, int64_t len, bool delta, Fn fn) {
  if (!delta) {
    fn(src, int64_t(0), len);
    return;
  }
  alignas(16) uint8_t piece[4096];
  for (int64_t at = 0; at < len; at += int64_t(sizeof piece)) {
    const int64_t n = std::min<int64_t>(len - at, sizeof piece);
    DeltaEncode(src + at, n, piece);
    if (at > 0) piece[0] = static_cast<uint8_t>(src[at] - src[at - 1]);
    fn(static_cast<const uint8_t*>(piece), at, n);
  }
}

int32_t ClassEncodeImpl(const uint8_t* src, int32_t len, uint8_t* dst, bool delta);

int32_t ClassEncodeImpl(const uint8_t* src, int32_t len, uint8_t* dst, bool delta) {
  uint32_t part[4][256] = {};
  ForPieces(src, len, delta, [&](const uint8_t* p, int64_t, int64_t n) { CountBytes(p, n, part); });
  uint32_t count[256];
  for (int v = 0; v < 256; ++v) count[v] = part[0][v] + part[1][v] + part[2][v] + part[3][v];

  // The exchange sort decides the order of equal counts, and with it the bytes of
  // the block, so it is kept as it is rather than replaced by a faster sort.
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 255; ++i) {
    for (int j = 255; j > i; --j)
      if (count[table[i]] < count[table[j]]) std::swap(table[i], table[j]);
    // Position i now holds the largest count left; once that is 0, no later pass swaps.
    if (count[table[i]] == 0) break;
  }
  int highest = 255;
  for (int r = 255; r >= 19; --r)
    if (count[table[r]] == 0) highest = r;

  // Per value: its class in the low two bits, its index within the class above.
  uint16_t code[256] = {};
  int64_t perClass[4] = {};
  for (int r = 0; r < 256; ++r) {
    const int cls = ClassOfRank(r);
    code[table[r]] = static_cast<uint16_t>(cls | (r - kClassBase[cls]) << 2);
    perClass[cls] += count[table[r]];
  }

  // The side streams' sizes are known from the counts, so each is written in place.
  int64_t pos = kHeaderSize;
  dst[pos++] = static_cast<uint8_t>(highest);
  for (int r = 0; r <= highest; ++r) dst[pos++] = table[r];
  uint8_t* const classes = dst + pos;
  uint8_t* const class3Start = classes + len / 4 + 1;
  uint8_t* const nibbleStart = class3Start + perClass[3];
  uint8_t* const bitStart = nibbleStart + perClass[2] / 2 + 1;
  uint8_t* const end = bitStart + perClass[1] / 8 + 1;

  // The 4-bit and 1-bit streams gather in registers and go out a 32-bit word at a
  // time. Every byte stores its index at the class-3 cursor, which only class 3 moves
  // on; once the class-3 bytes are done the cursor rests on the first nibble byte,
  // which is put back at the end.
  uint8_t* class3 = class3Start;
  uint8_t* nibbleOut = nibbleStart;
  uint8_t* bitOut = bitStart;
  uint64_t nibbleAcc = 0, bitAcc = 0;
  int nibbleFill = 0, bitFill = 0;
  uint8_t firstNibbles = 0;
  auto group = [&](const uint8_t* s, int k) {
    // Locals, so that the byte stores below cannot be taken to change them.
    uint8_t* c3 = class3;
    uint64_t na = nibbleAcc, ba = bitAcc;
    int nf = nibbleFill, bf = bitFill;
    unsigned classByte = 0;
    for (int j = 0; j < k; ++j) {
      const unsigned c = code[s[j]];
      const unsigned cls = c & 3, index = c >> 2;
      const unsigned is1 = cls == 1, is2 = cls == 2, is3 = cls == 3;
      classByte |= cls << (2 * j);
      *c3 = static_cast<uint8_t>(index);
      c3 += is3;
      na |= uint64_t(index * is2) << nf;
      nf += 4 * is2;
      ba |= uint64_t(index * is1) << bf;
      bf += is1;
    }
    if (nf >= 32) {
      if (nibbleOut == nibbleStart) firstNibbles = static_cast<uint8_t>(na);
      Store32(nibbleOut, static_cast<uint32_t>(na));
      nibbleOut += 4;
      na >>= 32;
      nf -= 32;
    }
    if (bf >= 32) {
      Store32(bitOut, static_cast<uint32_t>(ba));
      bitOut += 4;
      ba >>= 32;
      bf -= 32;
    }
    class3 = c3;
    nibbleAcc = na;
    bitAcc = ba;
    nibbleFill = nf;
    bitFill = bf;
    return static_cast<uint8_t>(classByte);
  };

  classes[len / 4] = 0;
  ForPieces(src, len, delta, [&](const uint8_t* p, int64_t at, int64_t n) {
    uint8_t* cls = classes + at / 4;
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
#if defined(__SSE2__)
      // Sixteen bytes of rank 0: four zero class bytes and nothing else.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(table[0])))) == 0xFFFF) {
        Store32(cls + i / 4, 0);
        continue;
      }
#endif
      for (int k = 0; k < 16; k += 4) cls[(i + k) / 4] = group(p + i + k, 4);
    }
    for (; i + 4 <= n; i += 4) cls[i / 4] = group(p + i, 4);
    if (i < n) cls[i / 4] = group(p + i, static_cast<int>(n - i));  // only in the last piece
  });
  // The rest of each stream, its trailing byte included.
  const bool nibblesWritten = nibbleOut != nibbleStart;
  for (; nibbleOut < bitStart; nibbleAcc >>= 8) *nibbleOut++ = static_cast<uint8_t>(nibbleAcc);
  for (; bitOut < end; bitAcc >>= 8) *bitOut++ = static_cast<uint8_t>(bitAcc);
  if (nibblesWritten) *nibbleStart = firstNibbles;

  PutInt32(dst, len);
  PutInt32(dst + 4, static_cast<int32_t>(bitStart - dst));
  PutInt32(dst + 8, static_cast<int32_t>(nibbleStart - dst));
  return static_cast<int32_t>(end - dst);
}

}  // namespace

int32_t ClassEncode(const uint8_t* src, int32_t len, uint8_t* dst) { return ClassEncodeImpl(src, len, dst, false); }

int32_t DeltaClassEncode(const uint8_t* src, int32_t len, uint8_t* dst) { return ClassEncodeImpl(src, len, dst, true); }

// ---- class code: decoder ----------------------------------------------------------

int64_t ClassDecodedLength(const uint8_t* src, int64_t srcLen) {
  if (!src || srcLen < kHeaderSize + 1) return -1;
  const int64_t n = GetInt32(src);
  if (n < 0) return -1;
  const int64_t classStart = 14 + int64_t(src[12]);
  if (classStart + n / 4 + 1 > srcLen) return -1;
  return n;
}

namespace {

// What one class byte says about its four data bytes. A group's indices are read
// from one 64-bit word: four class-3 bytes in bits 0-31, four nibbles from bit 32,
// four 1-bit entries from bit 48. Byte k's index is the byte at shift[k] of that word,
// looked up in the value table of its class (which drops the bits past the index).
struct TGroup {
  uint8_t shift[4];
  uint16_t table[4];  // the class's table: 256 x class
  uint8_t used[4];    // entries taken from each class's side stream
};

constexpr std::array<TGroup, 256> kGroups = [] {
  constexpr int base[4] = {0, 48, 32, 0}, width[4] = {0, 1, 4, 8};
  std::array<TGroup, 256> t{};
  for (int g = 0; g < 256; ++g) {
    TGroup& d = t[size_t(g)];
    for (int k = 0; k < 4; ++k) {
      const int cls = (g >> (2 * k)) & 3;
      d.shift[k] = static_cast<uint8_t>(base[cls] + d.used[cls] * width[cls]);
      d.table[k] = static_cast<uint16_t>(256 * cls);
      ++d.used[cls];
    }
  }
  return t;
}();

// Class-3 entries per class byte.
constexpr std::array<uint8_t, 256> kUsed3 = [] {
  std::array<uint8_t, 256> t{};
  for (int g = 0; g < 256; ++g) t[size_t(g)] = kGroups[size_t(g)].used[3];
  return t;
}();

// Adds the classes of n whole class bytes to count.
void CountClasses(const uint8_t* classes, int64_t n, int64_t count[4]) {
  int64_t i = 0;
#if defined(__SSE2__)
  // The pairs of each byte split into their low and high bits; a class is the
  // combination of the two, and its pairs are counted per byte, then summed.
  const __m128i odd = _mm_set1_epi8(0x55), twos = _mm_set1_epi8(0x33), low4 = _mm_set1_epi8(0x0F);
  const __m128i zero = _mm_setzero_si128();
  auto perByte = [&](__m128i m) {  // bits set at even positions -> their number per byte
    const __m128i t = _mm_add_epi8(_mm_and_si128(m, twos), _mm_and_si128(_mm_srli_epi16(m, 2), twos));
    return _mm_add_epi8(_mm_and_si128(t, low4), _mm_and_si128(_mm_srli_epi16(t, 4), low4));
  };
  __m128i sum1 = zero, sum2 = zero, sum3 = zero;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(classes + i));
    const __m128i lo = _mm_and_si128(x, odd), hi = _mm_and_si128(_mm_srli_epi16(x, 1), odd);
    sum1 = _mm_add_epi64(sum1, _mm_sad_epu8(perByte(_mm_andnot_si128(hi, lo)), zero));
    sum2 = _mm_add_epi64(sum2, _mm_sad_epu8(perByte(_mm_andnot_si128(lo, hi)), zero));
    sum3 = _mm_add_epi64(sum3, _mm_sad_epu8(perByte(_mm_and_si128(lo, hi)), zero));
  }
  const __m128i sums[3] = {sum1, sum2, sum3};
  int64_t others = 0;
  for (int k = 1; k < 4; ++k) {
    alignas(16) int64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums[k - 1]);
    count[k] += halves[0] + halves[1];
    others += halves[0] + halves[1];
  }
  count[0] += 4 * i - others;
#endif
  for (; i < n; ++i)
    for (int k = 0; k < 4; ++k) ++count[(classes[i] >> (2 * k)) & 3];
}

// The largest of n bytes (0 for none), and the largest of their low nibbles.
uint8_t MaxBytes(const uint8_t* p, int64_t n) {
  uint8_t m = 0;
  int64_t i = 0;
#if defined(__SSE2__)
  __m128i v = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) v = _mm_max_epu8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
  alignas(16) uint8_t lanes[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  for (uint8_t x : lanes) m = std::max(m, x);
#endif
  for (; i < n; ++i) m = std::max(m, p[i]);
  return m;
}

uint8_t MaxLowNibbles(const uint8_t* p, int64_t n) {
  uint8_t m = 0;
  int64_t i = 0;
#if defined(__SSE2__)
  __m128i v = _mm_setzero_si128();
  const __m128i low = _mm_set1_epi8(15);
  for (; i + 16 <= n; i += 16)
    v = _mm_max_epu8(v, _mm_and_si128(low, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))));
  alignas(16) uint8_t lanes[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  for (uint8_t x : lanes) m = std::max(m, x);
#endif
  for (; i < n; ++i) m = std::max<uint8_t>(m, p[i] & 15);
  return m;
}

constexpr int kPad = 8;
constexpr int64_t kPairsFrom = int64_t(1) << 17;
  // bytes every side stream can be read past its last entry

// Which 4 KiB pages of a buffer that came zeroed were written since. The others are
// known to hold zeros and are not read either: a page never touched takes no memory.
class TWrittenPages {
public:
  TWrittenPages(const uint8_t* base, int64_t size)
      : FFirst(reinterpret_cast<uintptr_t>(base) >> 12),
        FBits(((reinterpret_cast<uintptr_t>(base + size) >> 12) - FFirst) / 64 + 1, 0) {}
  void Mark(const uint8_t* p, int64_t len) {
    if (len <= 0) return;
    for (uintptr_t q = Page(p), last = Page(p + len - 1); q <= last; ++q) FBits[q / 64] |= uint64_t(1) << (q % 64);
  }
  // True when no byte of [p, p + len) was written.
  bool Clean(const uint8_t* p, int64_t len) const {
    for (uintptr_t q = Page(p), last = Page(p + len - 1); q <= last; ++q)
      if (FBits[q / 64] >> (q % 64) & 1) return false;
    return true;
  }

private:
  uintptr_t Page(const uint8_t* p) const { return (reinterpret_cast<uintptr_t>(p) >> 12) - FFirst; }

  uintptr_t FFirst;
  std::vector<uint64_t> FBits;
};

// Calls fn(p, n, clean) on the pieces of [p, p + n) that are all written or all
// clean (with no page record: one piece, not clean).
template <class Fn> void ForCleanRuns(const TWrittenPages* written, const uint8_t* p, int64_t n, Fn fn) {
  if (!written) {
    if (n > 0) fn(p, n, false);
    return;
  }
  while (n > 0) {
    int64_t len = std::min<int64_t>(n, 4096 - int64_t(reinterpret_cast<uintptr_t>(p) & 4095));
    const bool clean = written->Clean(p, len);
    while (len < n) {
      const int64_t next = std::min<int64_t>(4096, n - len);
      if (written->Clean(p + len, next) != clean) break;
      len += next;
    }
    fn(p, len, clean);
    p += len;
    n -= len;
  }
}

uint8_t MaxBytesOf(const TWrittenPages* written, const uint8_t* p, int64_t n, uint8_t (*max)(const uint8_t*, int64_t)) {
  uint8_t m = 0;
  ForCleanRuns(written, p, n, [&](const uint8_t* q, int64_t len, bool clean) {
    if (!clean) m = std::max(m, max(q, len));
  });
  return m;
}

// A class-code block checked through: every side stream holds the entries its class
// count asks for, and every rank that is used lies inside the stored table.
struct TClassBlock {
  int64_t n = 0;
  const uint8_t* classes = nullptr;
  const uint8_t* side[4] = {};  // [1] the 1-bit stream, [2] the 4-bit stream, [3] the class-3 indices
  uint8_t ranks[512] = {};      // rank -> value; zero past the table
  uint8_t values[4][256] = {};  // per class: index (and any bits above it) -> value
  // Two class-3 indices -> their two values, for blocks with enough of them to pay
  // for the table.
  std::unique_ptr<uint16_t[]> pairs;
  std::unique_ptr<uint8_t[]> copies;  // padded copies of streams that end too near the block's end

  int highest = 0;  // the table's highest rank
  const TWrittenPages* written = nullptr;  // for a block in a zeroed buffer: its clean pages
  // With checkClass3 false, the class-3 indices are left for the caller to check
  // against highest as it decodes (for blocks whose output stays private until the
  // whole block is known good).
  bool Open(const uint8_t* src, int64_t srcLen, bool checkClass3 = true);
};

bool TClassBlock::Open(const uint8_t* src, int64_t srcLen, bool checkClass3) {
  n = ClassDecodedLength(src, srcLen);
  if (n < 0) return false;
  const int64_t offset1 = GetInt32(src + 4);
  const int64_t offset4 = GetInt32(src + 8);
  highest = src[12];
  std::memcpy(ranks, src + 13, static_cast<size_t>(highest) + 1);
  const int64_t classStart = 14 + highest;
  classes = src + classStart;

  int64_t count[4] = {};
  ForCleanRuns(written, classes, n / 4, [&](const uint8_t* p, int64_t len, bool clean) {
    if (clean) count[0] += 4 * len;
    else CountClasses(p, len, count);
  });
  for (int64_t i = n / 4 * 4; i < n; ++i) ++count[(classes[i >> 2] >> (2 * (i & 3))) & 3];
  const int64_t class3Start = classStart + n / 4 + 1;
  if (class3Start + count[3] > srcLen) return false;
  if (offset4 < 0 || offset4 + (count[2] + 1) / 2 > srcLen) return false;
  if (offset1 < 0 || offset1 + (count[1] + 7) / 8 > srcLen) return false;

  const int64_t start[4] = {0, offset1, offset4, class3Start};
  const int64_t size[4] = {0, (count[1] + 7) / 8, (count[2] + 1) / 2, count[3]};

  // The highest rank in use, from the side streams alone.
  int maxRank = 0;
  if (count[1] > 0) {
    const uint8_t* p = src + offset1;
    const uint8_t partial = count[1] % 8 ? p[count[1] / 8] & ((1 << (count[1] % 8)) - 1) : 0;
    maxRank = (MaxBytesOf(written, p, count[1] / 8, MaxBytes) | partial) ? 2 : 1;
  }
  if (count[2] > 0) {
    const uint8_t* p = src + offset4;
    const uint8_t whole = MaxBytesOf(written, p, count[2] / 2, MaxBytes);
    const uint8_t last = count[2] % 2 ? p[count[2] / 2] & 15 : 0;
    // A byte's larger nibble decides; below its high nibble's maximum, the low
    // nibbles are searched on their own.
    int high = whole >> 4, low = std::max<int>(last, high == 15 ? 0 : MaxBytesOf(written, p, count[2] / 2, MaxLowNibbles));
    maxRank = 3 + std::max(high, low);
  }
  if (count[3] > 0 && checkClass3) maxRank = 19 + MaxBytesOf(written, src + class3Start, count[3], MaxBytes);
  if (maxRank > highest) return false;
  for (int x = 0; x < 256; ++x) {
    values[0][x] = ranks[0];
    values[1][x] = ranks[1 + (x & 1)];
    values[2][x] = ranks[3 + (x & 15)];
    values[3][x] = ranks[19 + x];
  }
  if (count[3] >= kPairsFrom) {
    pairs = std::make_unique_for_overwrite<uint16_t[]>(65536);
    alignas(16) uint16_t low[256];
    for (int lo = 0; lo < 256; ++lo) low[lo] = values[3][lo];
    for (int hi = 0; hi < 256; ++hi) {
      uint16_t* row = pairs.get() + 256 * hi;
      const auto high = static_cast<uint16_t>(values[3][hi] << 8);
      for (int lo = 0; lo < 256; ++lo) row[lo] = static_cast<uint16_t>(high | low[lo]);
    }
  }

  // The decoder reads whole words from the side streams; those that end too near the
  // block's end are read from padded copies.
  int64_t copyBytes = 0;
  for (int k = 1; k < 4; ++k)
    if (start[k] + size[k] + kPad > srcLen) copyBytes += size[k] + kPad;
  if (copyBytes > 0) copies = std::make_unique<uint8_t[]>(static_cast<size_t>(copyBytes));
  uint8_t* next = copies.get();
  for (int k = 1; k < 4; ++k) {
    if (start[k] + size[k] + kPad <= srcLen) {
      side[k] = src + start[k];
    } else {
      std::memcpy(next, src + start[k], static_cast<size_t>(size[k]));
      side[k] = next;
      next += size[k] + kPad;
    }
  }
  return true;
}

// Where a decode stands in a block: the data byte, the entries taken from each side
// stream, and the running sum of the delta filter.
struct TClassCursor {
  int64_t pos = 0;
  int64_t used[4] = {};
  uint8_t sum = 0;
};

inline uint8_t DecodeOne(const TClassBlock& b, TClassCursor& c) {
  const unsigned cls = (b.classes[c.pos >> 2] >> (2 * (c.pos & 3))) & 3;
  int rank = 0;
  const int64_t u = c.used[cls]++;
  if (cls == 1) rank = 1 + ((b.side[1][u >> 3] >> (u & 7)) & 1);
  else if (cls == 2) rank = 3 + ((b.side[2][u >> 1] >> (4 * (u & 1))) & 15);
  else if (cls == 3) rank = 19 + b.side[3][u];
  ++c.pos;
  return b.ranks[rank];
}

// Without the processor's instruction, which the baseline does not have.
inline int PopCount16(unsigned x) {
  x = x - ((x >> 1) & 0x5555);
  x = (x & 0x3333) + ((x >> 2) & 0x3333);
  x = (x + (x >> 4)) & 0x0F0F;
  return static_cast<int>((x + (x >> 8)) & 0x1F);
}

// The data bytes of groups [g, gEnd) into out.
void DecodeGroups(const TClassBlock& b, TClassCursor& c, int64_t g, int64_t gEnd, uint8_t* out) {
  const uint8_t* const classes = b.classes;
  const uint8_t* const bits = b.side[1];
  const uint8_t* const nibbles = b.side[2];
  const uint8_t* const class3 = b.side[3];
  const uint8_t* const ranks = b.ranks;
  const uint8_t* const values = &b.values[0][0];
  const uint8_t* const values3 = ranks + 19;
  const uint16_t* const pairs = b.pairs.get();
  int64_t n1 = c.used[1], n2 = c.used[2], n3 = c.used[3];
  // Any group, without a branch on its classes.
  auto any = [&](unsigned group, int64_t at3, uint8_t* o) __attribute__((always_inline)) {
    const TGroup& d = kGroups[group];
    const uint64_t word = uint64_t(Load32(class3 + at3)) |
                          uint64_t((Load32(nibbles + (n2 >> 1)) >> (4 * (n2 & 1))) & 0xFFFF) << 32 |
                          uint64_t((Load32(bits + (n1 >> 3)) >> (n1 & 7)) & 15) << 48;
    Store32(o, uint32_t(values[d.table[0] + ((word >> d.shift[0]) & 255)]) |
                   uint32_t(values[d.table[1] + ((word >> d.shift[1]) & 255)]) << 8 |
                   uint32_t(values[d.table[2] + ((word >> d.shift[2]) & 255)]) << 16 |
                   uint32_t(values[d.table[3] + ((word >> d.shift[3]) & 255)]) << 24);
    n1 += d.used[1];
    n2 += d.used[2];
  };
  while (g < gEnd) {
#if defined(__SSE2__)
    // Sixteen class bytes at once when most of them are all rank 0 (flat pictures)
    // or all class 3 (noise): the common case goes without a branch on each group.
    if (gEnd - g >= 16) {
      if (b.written && b.written->Clean(classes + g, 16)) {  // all rank 0, and left unread
        std::memset(out, ranks[0], 64);
        out += 64;
        g += 16;
        continue;
      }
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(classes + g));
      const unsigned zero = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
      const unsigned full = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1))));
      const uint8_t* cls = classes + g;
      if (PopCount16(zero) >= 8) {
        // Every group as if it were all rank 0, then the others again.
        std::memset(out, ranks[0], 64);
        for (unsigned others = ~zero & 0xFFFF; others; others &= others - 1) {
          const int j = std::countr_zero(others);
          any(cls[j], n3, out + 4 * j);
          n3 += kUsed3[cls[j]];
        }
        out += 64;
        g += 16;
        continue;
      }
      if (PopCount16(full) >= 8) {
        // Every group as if it were all class 3, then the others again.
        int64_t at3[16];
        if (pairs) {
          for (int j = 0; j < 16; ++j) {
            const uint32_t w = Load32(class3 + n3);
            Store32(out + 4 * j, uint32_t(pairs[w & 0xFFFF]) | uint32_t(pairs[w >> 16]) << 16);
            at3[j] = n3;
            n3 += kUsed3[cls[j]];
          }
        } else {
          for (int j = 0; j < 16; ++j) {
            const uint32_t w = Load32(class3 + n3);
            Store32(out + 4 * j, uint32_t(values3[w & 255]) | uint32_t(values3[(w >> 8) & 255]) << 8 |
                                     uint32_t(values3[(w >> 16) & 255]) << 16 | uint32_t(values3[w >> 24]) << 24);
            at3[j] = n3;
            n3 += kUsed3[cls[j]];
          }
        }
        for (unsigned others = ~full & 0xFFFF; others; others &= others - 1) {
          const int j = std::countr_zero(others);
          any(cls[j], at3[j], out + 4 * j);
        }
        out += 64;
        g += 16;
        continue;
      }
    }
#endif
    const int64_t stop = std::min(gEnd, g + 16);
    for (; g < stop; ++g, out += 4) {
      const unsigned group = classes[g];
      any(group, n3, out);
      n3 += kUsed3[group];
    }
  }
  c.used[1] = n1;
  c.used[2] = n2;
  c.used[3] = n3;
}

// The next count data bytes of the block into out; with delta, as their running sum.
void DecodeRange(const TClassBlock& b, TClassCursor& c, uint8_t* out, int64_t count, bool delta) {
  // Pieces small enough to be summed while they are still in the cache.
  constexpr int64_t kPiece = 4096;
  while (count > 0) {
    const int64_t piece = std::min(count, kPiece);
    uint8_t* p = out;
    int64_t left = piece;
    for (; left > 0 && (c.pos & 3); --left) *p++ = DecodeOne(b, c);
    const int64_t groups = left / 4;
    if (groups > 0) {
      DecodeGroups(b, c, c.pos / 4, c.pos / 4 + groups, p);
      // The class-0 count is not needed: nothing is read for it.
      c.pos += 4 * groups;
      p += 4 * groups;
      left -= 4 * groups;
    }
    for (; left > 0; --left) *p++ = DecodeOne(b, c);
    if (delta) c.sum = RunningSum(out, piece, out, c.sum);
    out += piece;
    count -= piece;
  }
}

}  // namespace

bool ClassDecode(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstCap, int64_t& outLen) {
  outLen = 0;
  TClassBlock b;
  if (!b.Open(src, srcLen) || b.n > dstCap || (b.n > 0 && !dst)) return false;
  TClassCursor c;
  DecodeRange(b, c, dst, b.n, false);
  outLen = b.n;
  return true;
}

bool ClassDecodeDelta(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstCap, int64_t& outLen) {
  outLen = 0;
  TClassBlock b;
  if (!b.Open(src, srcLen) || b.n > dstCap || (b.n > 0 && !dst)) return false;
  TClassCursor c;
  DecodeRange(b, c, dst, b.n, true);
  outLen = b.n;
  return true;
}

// ---- run-length code --------------------------------------------------------

namespace {

// The first k in [k, n) with src[k - 2] == src[k - 1] == src[k], or n.
int64_t FindTriple(const uint8_t* src, int64_t k, int64_t n) {
#if defined(__SSE2__)
  for (; k + 16 <= n; k += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k - 2));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k - 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
    const int m = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)));
    if (m) return k + std::countr_zero(static_cast<unsigned>(m));
  }
#endif
  for (; k < n; ++k)
    if (src[k - 2] == src[k - 1] && src[k - 1] == src[k]) return k;
  return n;
}

// The first k in [k, n) with src[k] != value, or n.
int64_t FindOther(const uint8_t* src, int64_t k, int64_t n, uint8_t value) {
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi8(static_cast<char>(value));
  for (; k + 16 <= n; k += 16) {
    const int m =
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k)), v)) ^ 0xFFFF;
    if (m) return k + std::countr_zero(static_cast<unsigned>(m));
  }
#endif
  for (; k < n; ++k)
    if (src[k] != value) return k;
  return n;
}

}  // namespace

int64_t RleEncode(const uint8_t* src, int64_t n, uint8_t* dst) {
  int64_t o = 0;
  if (n <= 2) {
    dst[o++] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(dst + o, src, static_cast<size_t>(n));
    return n + 1;
  }
  auto literal = [&](int64_t from, int64_t to) {
    while (from < to) {
      const int64_t c = std::min<int64_t>(127, to - from);
      dst[o++] = static_cast<uint8_t>(c);
      std::memcpy(dst + o, src + from, static_cast<size_t>(c));
      o += c;
      from += c;
    }
  };
  // Never a repeat chunk of one byte: when one would be left over, the chunk
  // before it gives up a byte.
  auto repeat = [&](int64_t from, int64_t count) {
    while (count > 0) {
      int64_t b = std::min<int64_t>(count, 127);
      if (count - b == 1) --b;
      dst[o++] = static_cast<uint8_t>(1 - b);
      dst[o++] = src[from];
      from += b;
      count -= b;
    }
  };
  // The window of three bytes ending at k turns all-equal (a run starts at k - 2) or,
  // inside a run, stops being so (the byte at k differs from the run).
  int64_t p = 0;
  bool run = false;
  int64_t k = 2;
  while (k < n) {
    if (!run) {
      k = FindTriple(src, k, n);
      if (k == n) break;
      literal(p, k - 2);
      p = k - 2;
      run = true;
    } else {
      k = FindOther(src, k, n, src[p]);
      if (k == n) break;
      repeat(p, k - 1 - p);
      p = k - 1;
      run = false;
    }
    ++k;
  }
  if (!run || n - p == 1)
    literal(p, n);
  else
    repeat(p, n - p);
  return o;
}

namespace {

// A run-length decode fed its chunks in pieces of any size, so that it can take the
// outer class decode's output while that is still in the cache.
struct TRleStream {
  uint8_t* dst;
  int64_t cap;
  // With a record, dst came zeroed: runs of zeros are skipped, and every other write
  // is marked in it.
  TWrittenPages* written = nullptr;
  int64_t o = 0;
  int64_t literal = 0;  // bytes of a literal chunk still to come
  int64_t repeat = 0;   // count of a repeat chunk whose byte is still to come

  // False as soon as a chunk would overflow dst or has an unused control byte.
  bool Feed(const uint8_t* src, int64_t len);
  // True when the input ended where a chunk did.
  bool Whole() const { return literal == 0 && repeat == 0; }
};

bool TRleStream::Feed(const uint8_t* src, int64_t len) {
  auto copy = [&](const uint8_t* from, int64_t n) {
    std::memcpy(dst + o, from, static_cast<size_t>(n));
    if (written) written->Mark(dst + o, n);
  };
  auto fill = [&](uint8_t value, int64_t n) {
    if (written && value == 0) return;  // already there
    std::memset(dst + o, value, static_cast<size_t>(n));
    if (written) written->Mark(dst + o, n);
  };
  int64_t i = 0;
  if (literal > 0) {
    const int64_t take = std::min(literal, len);
    copy(src, take);
    o += take;
    i += take;
    literal -= take;
  }
  if (repeat > 0 && i < len) {
    fill(src[i++], repeat);
    o += repeat;
    repeat = 0;
  }
  while (i < len) {
    const int c = static_cast<int8_t>(src[i++]);
    // With room to spare on both sides, chunks move in whole blocks of 16 bytes
    // (at most 128, past the chunk only into bytes a later chunk writes; not so when
    // runs of zeros are skipped).
    const bool spare = !written && len - i >= 128 && cap - o >= 128;
    if (c >= 0) {
      if (c > cap - o) return false;
      if (spare) {
        for (int j = 0; j < c; j += 16) std::memcpy(dst + o + j, src + i + j, 16);
      } else if (c > len - i) {
        copy(src + i, len - i);
        o += len - i;
        literal = c - (len - i);
        return true;
      } else {
        copy(src + i, c);
      }
      i += c;
      o += c;
    } else if (c >= -126) {
      const int64_t count = 1 - c;
      if (count > cap - o) return false;
      if (i >= len) {
        repeat = count;
        return true;
      }
      const uint8_t value = src[i++];
      if (spare) {
        uint8_t block[16];
        std::memset(block, value, 16);
        for (int j = 0; j < count; j += 16) std::memcpy(dst + o + j, block, 16);
      } else {
        fill(value, count);
      }
      o += count;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool RleDecode(const uint8_t* src, int64_t len, uint8_t* dst, int64_t dstCap, int64_t& outLen) {
  outLen = 0;
  TRleStream rle{dst, dstCap};
  if (!rle.Feed(src, len) || !rle.Whole()) return false;
  outLen = rle.o;
  return true;
}

// ---- planes -------------------------------------------------------------------

int SplitPlanes(const uint8_t* src, uint8_t* dst, int64_t len, int planes) {
  if (planes < 1 || planes > 8 || !src || !dst) return -4;
  std::vector<uint8_t> copy;
  if (src == dst) {
    copy.assign(src, src + len);
    src = copy.data();
  }
  const int64_t p = len / planes;
  for (int j = 0; j < planes; ++j) {
    uint8_t* out = dst + j * p;
    const uint8_t* in = src + j;
    for (int64_t i = 0; i < p; ++i) out[i] = in[i * planes];
  }
  for (int64_t i = planes * p; i < len; ++i) dst[i] = src[i];
  return 0;
}

int MergePlanes(const uint8_t* src, uint8_t* dst, int64_t len, int planes) {
  if (planes < 1 || planes > 8 || !src || !dst) return -4;
  std::vector<uint8_t> copy;
  if (src == dst) {
    copy.assign(src, src + len);
    src = copy.data();
  }
  const int64_t p = len / planes;
  for (int j = 0; j < planes; ++j) {
    const uint8_t* in = src + j * p;
    uint8_t* out = dst + j;
    for (int64_t i = 0; i < p; ++i) out[i * planes] = in[i];
  }
  for (int64_t i = planes * p; i < len; ++i) dst[i] = src[i];
  return 0;
}

// ---- the chain ----------------------------------------------------------------

// The first work buffer is the result: it is reserved for the whole chain's bound at
// once (pages it never touches cost nothing) and holds the first stage's output, then
// the last's, so that the packed block is neither copied nor written into fresh
// memory twice.
std::vector<uint8_t> Compress(const uint8_t* src, size_t len) {
  if (static_cast<int64_t>(len) > MaxCompressLength || (len > 0 && !src)) throw ECompressError("Unable to compress");
  const auto n = static_cast<int32_t>(len);
  std::vector<uint8_t> a;
  a.reserve(static_cast<size_t>(CompressBound(n)));
  a.resize(static_cast<size_t>(ClassEncodeBound(n)));
  const int32_t aLen = DeltaClassEncode(src, n, a.data());
  auto b = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(RleEncodeBound(aLen)));
  const auto bLen = static_cast<int32_t>(RleEncode(a.data(), aLen, b.get()));
  a.resize(static_cast<size_t>(std::max(ClassEncodeBound(bLen), int64_t(aLen))));
  a.resize(static_cast<size_t>(ClassEncode(b.get(), bLen, a.data())));
  return a;
}

struct TDecompressReader::TState {
  struct TFree {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, TFree> inner;
  std::unique_ptr<TWrittenPages> written;
  TClassBlock block;
  TClassCursor cursor;
};

TDecompressReader::TDecompressReader(const uint8_t* block, size_t blockLen, size_t sourceLen, int64_t zeroedFrom)
    : FState(std::make_unique<TState>()) {
  const auto fail = [] { throw ECompressError("Unable to decompress"); };
  const auto bLen = static_cast<int64_t>(blockLen);
  const auto sLen = static_cast<int64_t>(sourceLen);
  if (!block || sLen > MaxCompressLength || sLen > MaxDecompressedLength(bLen)) fail();
  // Undo the outer two stages, checking that the inner block holds sourceLen bytes
  // before room is given to them.
  TClassBlock outer;
  if (!outer.Open(block, bLen, false)) fail();
  const int64_t m = outer.n;
  // The inner block is the class code of sourceLen bytes, so it is no longer than that
  // code's bound; nor can m bytes of runs give more than 64 m bytes.
  const int64_t room = std::min(ClassEncodeBound(sLen), 64 * m + 64);
  // A large inner block comes zeroed from fresh pages, and its runs of zeros (most of
  // the class stream of a flat picture) are neither written nor read: pages never
  // touched take no memory.
  const bool zeroed = room >= zeroedFrom;
  FState->inner.reset(static_cast<uint8_t*>(zeroed ? std::calloc(size_t(room), 1) : std::malloc(size_t(room))));
  if (!FState->inner) throw ECompressError("Unable to decompress");
  if (zeroed) FState->written = std::make_unique<TWrittenPages>(FState->inner.get(), room);
  TRleStream rle{FState->inner.get(), room, FState->written.get()};
  TClassCursor c;
  uint8_t piece[4096];
  // The outer block's class-3 indices are checked piece by piece, while they are in
  // the cache anyway.
  int maxIndex3 = -1;
  for (int64_t left = m; left > 0;) {
    const int64_t n = std::min<int64_t>(left, sizeof piece);
    const int64_t used3 = c.used[3];
    DecodeRange(outer, c, piece, n, false);
    if (c.used[3] > used3) maxIndex3 = std::max<int>(maxIndex3, MaxBytes(outer.side[3] + used3, c.used[3] - used3));
    if (!rle.Feed(piece, n)) fail();
    left -= n;
  }
  if ((maxIndex3 >= 0 && 19 + maxIndex3 > outer.highest) || !rle.Whole()) fail();
  const int64_t innerLen = rle.o;
  if (ClassDecodedLength(FState->inner.get(), innerLen) != sLen) fail();
  FState->block.written = FState->written.get();
  if (!FState->block.Open(FState->inner.get(), innerLen)) fail();
}

TDecompressReader::~TDecompressReader() = default;

size_t TDecompressReader::Remaining() const { return static_cast<size_t>(FState->block.n - FState->cursor.pos); }

void TDecompressReader::Read(uint8_t* dst, size_t count) {
  if (count > Remaining()) throw ECompressError("Unable to decompress");
  DecodeRange(FState->block, FState->cursor, dst, static_cast<int64_t>(count), true);
}

void TDecompressReader::Skip(size_t count) {
  uint8_t scratch[4096];
  while (count > 0) {
    const size_t piece = std::min(count, sizeof scratch);
    Read(scratch, piece);
    count -= piece;
  }
}

void Decompress(const uint8_t* block, size_t blockLen, uint8_t* target, size_t sourceLen) {
  if (sourceLen > 0 && !target) throw ECompressError("Unable to decompress");
  TDecompressReader reader(block, blockLen, sourceLen);
  reader.Read(target, sourceLen);
}

std::vector<uint8_t> Decompress(const uint8_t* block, size_t blockLen, size_t sourceLen) {
  TDecompressReader reader(block, blockLen, sourceLen);
  std::vector<uint8_t> out(sourceLen);
  reader.Read(out.data(), sourceLen);
  return out;
}

}  // namespace orv
