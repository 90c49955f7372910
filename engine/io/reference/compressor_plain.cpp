#include "engine/io/reference/compressor_plain.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace orv::plain {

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

// Rank 0: class 0; ranks 1-2: class 1; 3-18: class 2; 19-255: class 3.
constexpr int ClassOfRank(int rank) { return rank == 0 ? 0 : rank < 3 ? 1 : rank < 19 ? 2 : 3; }

constexpr int kHeaderSize = 12;

}  // namespace

int DeltaEncode(const uint8_t* src, int64_t len, uint8_t* dst) {
  if (!src) return -2;
  if (!dst) return -3;
  uint8_t prev = 0;
  for (int64_t i = 0; i < len; ++i) {
    const uint8_t cur = src[i];
    dst[i] = static_cast<uint8_t>(cur - prev);
    prev = cur;
  }
  return 0;
}

int DeltaDecode(const uint8_t* src, int64_t len, uint8_t* dst) {
  if (!src) return -2;
  if (!dst) return -3;
  uint8_t sum = 0;
  for (int64_t i = 0; i < len; ++i) {
    sum = static_cast<uint8_t>(sum + src[i]);
    dst[i] = sum;
  }
  return 0;
}

// ---- class code -------------------------------------------------------------

int32_t ClassEncode(const uint8_t* src, int32_t len, uint8_t* dst) {
  uint32_t count[256] = {};
  for (int32_t i = 0; i < len; ++i) ++count[src[i]];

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
  int64_t c1 = 0, c2 = 0;
  for (int r = 0; r < 256; ++r) {
    const int cls = ClassOfRank(r);
    const int index = cls == 1 ? r - 1 : cls == 2 ? r - 3 : cls == 3 ? r - 19 : 0;
    code[table[r]] = static_cast<uint16_t>(cls | index << 2);
    if (cls == 1) c1 += count[table[r]];
    if (cls == 2) c2 += count[table[r]];
  }

  int64_t pos = kHeaderSize;
  dst[pos++] = static_cast<uint8_t>(highest);
  for (int r = 0; r <= highest; ++r) dst[pos++] = table[r];

  const int64_t classStart = pos;
  const int64_t classBytes = len / 4 + 1;
  std::memset(dst + classStart, 0, static_cast<size_t>(classBytes));
  uint8_t* class3 = dst + classStart + classBytes;
  std::vector<uint8_t> nibbles(static_cast<size_t>(c2 / 2 + 1), 0);
  std::vector<uint8_t> bits(static_cast<size_t>(c1 / 8 + 1), 0);
  // One pass without branches on the class: every byte writes to each side stream,
  // but only its own one moves on (the others get a zero or are written over later).
  uint8_t* classes = dst + classStart;
  uint8_t* bitOut = bits.data();
  uint8_t* nibbleOut = nibbles.data();
  int64_t n1 = 0, n2 = 0;
  for (int32_t i = 0; i < len; ++i) {
    const unsigned c = code[src[i]];
    const unsigned cls = c & 3, index = c >> 2;
    const unsigned is1 = cls == 1, is2 = cls == 2, is3 = cls == 3;
    classes[i >> 2] = static_cast<uint8_t>(classes[i >> 2] | cls << (2 * (i & 3)));
    bitOut[n1 >> 3] = static_cast<uint8_t>(bitOut[n1 >> 3] | (index * is1) << (n1 & 7));
    nibbleOut[n2 >> 1] = static_cast<uint8_t>(nibbleOut[n2 >> 1] | (index * is2) << (4 * (n2 & 1)));
    *class3 = static_cast<uint8_t>(index);
    class3 += is3;
    n1 += is1;
    n2 += is2;
  }
  pos = class3 - dst;
  const int64_t offset4 = pos;
  std::memcpy(dst + pos, nibbles.data(), nibbles.size());
  pos += static_cast<int64_t>(nibbles.size());
  const int64_t offset1 = pos;
  std::memcpy(dst + pos, bits.data(), bits.size());
  pos += static_cast<int64_t>(bits.size());

  PutInt32(dst, len);
  PutInt32(dst + 4, static_cast<int32_t>(offset1));
  PutInt32(dst + 8, static_cast<int32_t>(offset4));
  return static_cast<int32_t>(pos);
}

bool ClassDecode(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstCap, int64_t& outLen) {
  outLen = 0;
  const int64_t n = ClassDecodedLength(src, srcLen);
  if (n < 0 || n > dstCap || (n > 0 && !dst)) return false;
  const int64_t offset1 = GetInt32(src + 4);
  const int64_t offset4 = GetInt32(src + 8);
  const int highest = src[12];
  uint8_t table[256] = {};
  std::memcpy(table, src + 13, static_cast<size_t>(highest) + 1);
  const int64_t classStart = 14 + highest;
  const uint8_t* classes = src + classStart;

  // Count the classes first so that every side stream is checked once against the
  // block before a byte of it is read.
  // Per class byte, its four classes counted in 16-bit fields; summed in blocks
  // small enough that no field overflows.
  static const auto kClassCounts = [] {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 4; ++k) t[b] += uint64_t(1) << (16 * ((b >> (2 * k)) & 3));
    return t;
  }();
  int64_t count[4] = {};
  for (int64_t start = 0; start < n / 4; start += 16000) {
    const int64_t end = std::min(n / 4, start + 16000);
    uint64_t sum = 0;
    for (int64_t i = start; i < end; ++i) sum += kClassCounts[classes[i]];
    for (int k = 0; k < 4; ++k) count[k] += static_cast<int64_t>((sum >> (16 * k)) & 0xFFFF);
  }
  for (int64_t i = n / 4 * 4; i < n; ++i) ++count[(classes[i >> 2] >> (2 * (i & 3))) & 3];
  const int64_t class3Start = classStart + n / 4 + 1;
  if (class3Start + count[3] > srcLen) return false;
  if (offset4 < 0 || offset4 + (count[2] + 1) / 2 > srcLen) return false;
  if (offset1 < 0 || offset1 + (count[1] + 7) / 8 > srcLen) return false;

  // Copies of the side streams with a spare byte each, so that the loop may read the
  // next entry of every stream on every byte without running past its end.
  std::vector<uint8_t> class3(static_cast<size_t>(count[3] + 1), 0);
  std::vector<uint8_t> nibbles(static_cast<size_t>((count[2] + 1) / 2 + 1), 0);
  std::vector<uint8_t> bits(static_cast<size_t>((count[1] + 7) / 8 + 1), 0);
  std::memcpy(class3.data(), src + class3Start, static_cast<size_t>(count[3]));
  std::memcpy(nibbles.data(), src + offset4, static_cast<size_t>((count[2] + 1) / 2));
  std::memcpy(bits.data(), src + offset1, static_cast<size_t>((count[1] + 7) / 8));
  uint8_t ranks[512] = {};  // rank -> value; ranks past the table are refused below
  std::memcpy(ranks, table, sizeof table);

  const uint8_t* c3 = class3.data();
  const uint8_t* nb = nibbles.data();
  const uint8_t* bt = bits.data();
  int64_t n1 = 0, n2 = 0, n3 = 0;
  int maxRank = 0;
  auto one = [&](int64_t i, unsigned cls) {
    const int candidates[4] = {0, 1 + ((bt[n1 >> 3] >> (n1 & 7)) & 1), 3 + ((nb[n2 >> 1] >> (4 * (n2 & 1))) & 15),
                               19 + c3[n3]};
    const int rank = candidates[cls];
    n1 += cls == 1;
    n2 += cls == 2;
    n3 += cls == 3;
    maxRank = std::max(maxRank, rank);
    dst[i] = ranks[rank];
  };
  // Four bytes per class byte; the two commonest cases (all rank 0 in flat pictures,
  // all class 3 in noisy ones) go without the per-byte selection.
  const int64_t whole = n / 4 * 4;
  for (int64_t i = 0; i < whole; i += 4) {
    const uint8_t group = classes[i >> 2];
    if (group == 0) {
      std::memset(dst + i, ranks[0], 4);
    } else if (group == 0xFF) {
      for (int k = 0; k < 4; ++k) {
        const int rank = 19 + c3[n3 + k];
        maxRank = std::max(maxRank, rank);
        dst[i + k] = ranks[rank];
      }
      n3 += 4;
    } else {
      for (int k = 0; k < 4; ++k) one(i + k, (group >> (2 * k)) & 3);
    }
  }
  for (int64_t i = whole; i < n; ++i) one(i, (classes[i >> 2] >> (2 * (i & 3))) & 3);
  if (maxRank > highest) return false;  // a rank past the stored table
  outLen = n;
  return true;
}

int32_t DeltaClassEncode(const uint8_t* src, int32_t len, uint8_t* dst) {
  auto delta = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(std::max(len, 1)));
  DeltaEncode(src, len, delta.get());
  return ClassEncode(delta.get(), len, dst);
}

bool ClassDecodeDelta(const uint8_t* src, int64_t srcLen, uint8_t* dst, int64_t dstCap, int64_t& outLen) {
  if (!ClassDecode(src, srcLen, dst, dstCap, outLen)) return false;
  if (outLen > 0) DeltaDecode(dst, outLen, dst);
  return true;
}

// ---- run-length code --------------------------------------------------------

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
  int64_t p = 0;
  bool run = false;
  for (int64_t k = 2; k < n; ++k) {
    const bool same = src[k - 2] == src[k - 1] && src[k - 1] == src[k];
    if (!run && same) {
      literal(p, k - 2);
      p = k - 2;
      run = true;
    } else if (run && !same) {
      repeat(p, k - 1 - p);
      p = k - 1;
      run = false;
    }
  }
  if (!run || n - p == 1)
    literal(p, n);
  else
    repeat(p, n - p);
  return o;
}

bool RleDecode(const uint8_t* src, int64_t len, uint8_t* dst, int64_t dstCap, int64_t& outLen) {
  outLen = 0;
  int64_t i = 0, o = 0;
  while (i < len) {
    const int c = static_cast<int8_t>(src[i++]);
    if (c >= 0) {
      if (c > len - i || c > dstCap - o) return false;
      std::memcpy(dst + o, src + i, static_cast<size_t>(c));
      i += c;
      o += c;
    } else if (c >= -126) {
      const int64_t count = 1 - c;
      if (i >= len || count > dstCap - o) return false;
      std::memset(dst + o, src[i++], static_cast<size_t>(count));
      o += count;
    } else {
      return false;
    }
  }
  outLen = o;
  return true;
}

// ---- the chain ----------------------------------------------------------------

// Work buffers are not cleared first: every stage writes each byte it hands on.
std::vector<uint8_t> Compress(const uint8_t* src, size_t len) {
  if (static_cast<int64_t>(len) > MaxCompressLength || (len > 0 && !src)) throw ECompressError("Unable to compress");
  const auto n = static_cast<int32_t>(len);
  auto a = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(ClassEncodeBound(n)));
  const int32_t aLen = DeltaClassEncode(src, n, a.get());
  auto b = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(RleEncodeBound(aLen)));
  const auto bLen = static_cast<int32_t>(RleEncode(a.get(), aLen, b.get()));
  a = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(ClassEncodeBound(bLen)));
  const int32_t cLen = ClassEncode(b.get(), bLen, a.get());
  return std::vector<uint8_t>(a.get(), a.get() + cLen);
}

namespace {

// Undoes the outer two stages and checks that the inner block holds sourceLen bytes,
// before the caller gives room to them.
std::vector<uint8_t> InnerBlock(const uint8_t* block, size_t blockLen, size_t sourceLen) {
  const auto fail = [] { throw ECompressError("Unable to decompress"); };
  const auto bLen = static_cast<int64_t>(blockLen);
  const auto sLen = static_cast<int64_t>(sourceLen);
  if (!block || sLen > MaxCompressLength || sLen > MaxDecompressedLength(bLen)) fail();
  const int64_t m = ClassDecodedLength(block, bLen);
  if (m < 0) fail();
  auto rle = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(std::max<int64_t>(m, 1)));
  int64_t got = 0;
  if (!ClassDecode(block, bLen, rle.get(), m, got)) fail();
  // The inner block is the class code of sourceLen bytes, so it is no longer than that
  // code's bound; nor can m bytes of runs give more than 64 m bytes.
  const int64_t room = std::min(ClassEncodeBound(sLen), 64 * m + 64);
  std::vector<uint8_t> inner(static_cast<size_t>(room));
  int64_t innerLen = 0;
  if (!RleDecode(rle.get(), m, inner.data(), room, innerLen)) fail();
  if (ClassDecodedLength(inner.data(), innerLen) != sLen) fail();
  inner.resize(static_cast<size_t>(innerLen));
  return inner;
}

}  // namespace

std::vector<uint8_t> Decompress(const uint8_t* block, size_t blockLen, size_t sourceLen) {
  const std::vector<uint8_t> inner = InnerBlock(block, blockLen, sourceLen);
  std::vector<uint8_t> out(sourceLen);
  int64_t outLen = 0;
  if (!ClassDecodeDelta(inner.data(), static_cast<int64_t>(inner.size()), out.data(), static_cast<int64_t>(sourceLen),
                        outLen) ||
      outLen != static_cast<int64_t>(sourceLen))
    throw ECompressError("Unable to decompress");
  return out;
}

}  // namespace orv::plain
