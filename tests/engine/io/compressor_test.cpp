/*
 * Pins down the byte format of the compressor and holds its fast stages to plain ones that are
 * easier to read. Data passes through delta, class code, run lengths and a second class code, and
 * decompression undoes these in reverse, given the source length by the caller. Worked examples
 * fix small outputs by hand. Generated inputs then go through both the fast and the plain code,
 * whole and damaged, and the outcomes must agree. The generators take fixed seeds, so a failure
 * can be repeated from the name, seed or round in its message.
 */
#include "engine/io/compressor.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/io/reference/compressor_plain.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace orv {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Sizes the output by RleEncodeBound, encodes, and keeps only the bytes written. They come back
// signed because a chunk's control byte is signed, so expected chunks can be written as -2 or -126
// instead of 0xFE or 0x82.
std::vector<int8_t> Rle(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(static_cast<size_t>(RleEncodeBound(static_cast<int64_t>(in.size()))));
  const int64_t n = RleEncode(in.data(), static_cast<int64_t>(in.size()), out.data());
  return {out.begin(), out.begin() + n};
}

// Values run from 0 to alphabet - 1, so alphabet must be at least 1. A small alphabet gives short
// runs and few ranks, the default nearly incompressible noise.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng() % alphabet);
  return v;
}

// Four planes of a smooth photo-like picture with some sensor noise, already split.
std::vector<uint8_t> PhotoPlanes(int w, int h) {
  std::mt19937 rng(7);
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      // The wave stays between 68 and 188, so neighbouring pixels differ little and the deltas
      // within a plane are small numbers around zero.
      const double v = 128 + 60 * std::sin(x * 0.02) * std::cos(y * 0.03);
      p[0] = 255;
      p[1] = static_cast<uint8_t>(std::clamp(v + int(rng() % 7) - 3, 0.0, 255.0));
      p[2] = static_cast<uint8_t>(std::clamp(v * 0.8 + int(rng() % 5) - 2, 0.0, 255.0));
      p[3] = static_cast<uint8_t>(std::clamp(255 - v + int(rng() % 5) - 2, 0.0, 255.0));
    }
  // Source and destination are the same buffer, so the split has to work in place. Afterwards the
  // first quarter holds only the constant 255, one long run.
  SplitPlanes(px.data(), px.data(), static_cast<int64_t>(px.size()), 4);
  return px;
}

TEST(ClassEncode, FourEqualBytesWorkedExample) {
  std::vector<uint8_t> src(4, 7), dst(static_cast<size_t>(ClassEncodeBound(4)));
  const int32_t n = ClassEncode(src.data(), 4, dst.data());
  // The header is little-endian: length 4, 1-bit stream at 36, 4-bit stream at 35. Then comes the
  // highest stored rank, 19, and 20 table bytes, which end at 33. Two class bytes end at 35, and
  // the nibble and bit streams take one byte each, which makes 37. In the table 0 stands where 7
  // was, because ranking exchanges the two values instead of moving the others up.
  std::vector<uint8_t> expected = {4, 0, 0, 0, 36, 0, 0, 0, 35, 0, 0, 0, 19, 7, 1, 2, 3, 4, 5, 6, 0};
  for (int v = 8; v <= 19; ++v) expected.push_back(static_cast<uint8_t>(v));
  expected.insert(expected.end(), {0, 0, 0, 0});  // class stream (2), 4-bit stream, 1-bit stream
  ASSERT_EQ(n, 37);
  EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + n), expected);
  EXPECT_EQ(src, std::vector<uint8_t>(4, 7)) << "the input is left as it was";

  std::vector<uint8_t> back(4);
  int64_t outLen = 0;
  ASSERT_TRUE(ClassDecode(dst.data(), n, back.data(), 4, outLen));
  EXPECT_EQ(outLen, 4);
  EXPECT_EQ(back, src);
}

// The class code written the plain way, step by step as the format reads: the
// reference the single-pass encoder is checked against byte for byte.
std::vector<uint8_t> PlainClassEncode(const std::vector<uint8_t>& src) {
  uint32_t count[256] = {};
  for (uint8_t b : src) ++count[b];
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
  // The order of equal counts is part of the output, so this exchange must not become a library
  // sort. With only the value 7 present, the exchange gives 7, 1, 2, 3, 4, 5, 6, 0, 8 and so on,
  // where a stable sort would give 7, 0, 1, 2.
  for (int i = 0; i < 255; ++i)
    for (int j = 255; j > i; --j)
      if (count[table[i]] < count[table[j]]) std::swap(table[i], table[j]);
  // Ends at the first unused rank from 19 up, or at 255 when all values occur. Up to 19 distinct
  // values thus store 20 table entries, and 30 distinct values store 31, one more than are in use.
  int highest = 255;
  for (int r = 255; r >= 19; --r)
    if (count[table[r]] == 0) highest = r;
  int rank[256];
  for (int r = 0; r < 256; ++r) rank[table[r]] = r;
  const size_t n = src.size();
  std::vector<uint8_t> out;
  out.reserve(12 + 257 + n * 2 + 8);
  out.insert(out.end(), 12, uint8_t(0));
  out.insert(out.end(), uint8_t(highest));
  out.insert(out.end(), table, table + highest + 1);
  // The class stream takes n / 4 + 1 bytes, so a length divisible by four leaves a spare zero byte
  // at its end: four bytes of input give two class bytes.
  std::vector<uint8_t> classes(n / 4 + 1), class3, nibbles, bits;
  size_t c1 = 0, c2 = 0;
  for (size_t i = 0; i < n; ++i) {
    const int r = rank[src[i]];
    // Rank 0 costs its two class bits alone. Ranks 1 and 2 add one bit, ranks 3 to 18 add a
    // nibble, and ranks from 19 add a whole byte holding rank - 19. All packing starts at the low
    // end of a byte.
    const int cls = r == 0 ? 0 : r < 3 ? 1 : r < 19 ? 2 : 3;
    classes[i / 4] |= uint8_t(cls << (2 * (i % 4)));
    if (cls == 1) {
      if (c1 % 8 == 0) bits.push_back(0);
      bits.back() |= uint8_t((r - 1) << (c1 % 8));
      ++c1;
    } else if (cls == 2) {
      if (c2 % 2 == 0) nibbles.push_back(0);
      nibbles.back() |= uint8_t((r - 3) << (4 * (c2 % 2)));
      ++c2;
    } else if (cls == 3) {
      class3.push_back(uint8_t(r - 19));
    }
  }
  // Adds a zero byte when the stream is empty or ends on a full byte, so its size is c1 / 8 + 1:
  // one byte for no bits, two for eight. The nibbles follow the same rule with c2 / 2 + 1.
  if (c1 % 8 == 0) bits.push_back(0);
  if (c2 % 2 == 0) nibbles.push_back(0);
  out.insert(out.end(), classes.begin(), classes.end());
  out.insert(out.end(), class3.begin(), class3.end());
  const size_t offset4 = out.size();
  out.insert(out.end(), nibbles.begin(), nibbles.end());
  const size_t offset1 = out.size();
  out.insert(out.end(), bits.begin(), bits.end());
  // Only the 1-bit and 4-bit streams have stored offsets, counted from the start of the block. The
  // class stream follows the table, and the class-3 bytes follow the n / 4 + 1 class bytes, so a
  // decoder computes both starts from n and the highest rank.
  for (int k = 0; k < 4; ++k) {
    out[k] = uint8_t(n >> (8 * k));
    out[4 + k] = uint8_t(offset1 >> (8 * k));
    out[8 + k] = uint8_t(offset4 >> (8 * k));
  }
  return out;
}

TEST(ClassEncode, MatchesThePlainEncoderByteForByte) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // Length and alphabet vary separately: seed 1 gives 37 bytes of up to 14 values, seed 20 gives
    // 40 bytes of up to 5 values.
    const auto src = RandomBytes(seed * 37 % 700, seed, 1 + int(seed * 13 % 256));
    std::vector<uint8_t> dst(static_cast<size_t>(ClassEncodeBound(int64_t(src.size()))));
    const int32_t n = ClassEncode(src.data(), int32_t(src.size()), dst.data());
    EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + n), PlainClassEncode(src)) << seed;
  }
}

TEST(RleEncode, WorkedExamples) {
  const std::string x130(130, 'X'), x128(128, 'X');
  // A positive control c is followed by c literal bytes, and a negative control -k by one byte
  // that is repeated k + 1 times. So -2 stands for three bytes and -126, the longest repeat, for
  // 127. Empty input still gives one chunk, a literal of length 0.
  struct Case { std::string in; std::vector<int8_t> chunks; } cases[] = {
    {"", {0}},
    {"A", {1, 'A'}},
    {"AB", {2, 'A', 'B'}},
    {"AAAAB", {-2, 'A', 2, 'A', 'B'}},      // the run's last byte starts the literal chunk
    {"AB" + x130, {2, 'A', 'B', -126, 'X', -2, 'X'}},  // 127 and 3
    {"AB" + x128, {2, 'A', 'B', -125, 'X', -1, 'X'}},  // 126 and 2, never a chunk of one
    {"ABC", {3, 'A', 'B', 'C'}},
    {"AAA", {-2, 'A'}},
  };
  for (const auto& c : cases) EXPECT_EQ(Rle(Bytes(c.in)), c.chunks) << c.in;
}

TEST(RleEncode, BoundHoldsForItsWorstPattern) {
  // Runs of exactly three cost four bytes each: the bound the stages are sized by.
  std::vector<uint8_t> triples;
  for (int i = 0; i < 3000; ++i) triples.push_back(static_cast<uint8_t>(i / 3));
  for (const auto& in : {triples, RandomBytes(5000, 1, 2), RandomBytes(5000, 2, 3), RandomBytes(4000, 3)}) {
    const auto out = Rle(in);
    EXPECT_LE(static_cast<int64_t>(out.size()), RleEncodeBound(static_cast<int64_t>(in.size())));
    std::vector<uint8_t> back(in.size());
    int64_t n = 0;
    ASSERT_TRUE(RleDecode(reinterpret_cast<const uint8_t*>(out.data()), static_cast<int64_t>(out.size()),
                          back.data(), static_cast<int64_t>(back.size()), n));
    EXPECT_EQ(n, static_cast<int64_t>(in.size()));
    EXPECT_EQ(back, in);
  }
  // The right side is 3000 + 23 + 1 = 3024, while a thousand runs at about four bytes each come
  // near 4000. Output buffers must therefore be sized by RleEncodeBound.
  EXPECT_GT(Rle(triples).size(), triples.size() + triples.size() / 127 + 1)
      << "the old bound n + n/127 + 1 is too small for this input";
}

TEST(RleDecode, RefusesDamagedChunks) {
  // The controls in signed form: 0x81 is -127 and 0x80 is -128, both below the lowest valid -126.
  // 0xFE is -2 with nothing after it, the literal promises 5 bytes and has 2, and 0x82 asks for
  // 127 bytes where 10 fit.
  struct Case { const char* what; std::vector<uint8_t> in; int64_t cap; } cases[] = {
    {"control -127", {0x81, 'A'}, 100},
    {"control -128", {0x80, 'A'}, 100},
    {"literal past the end", {5, 'A', 'B'}, 100},
    {"repeat without its byte", {0xFE}, 100},
    {"output overflow", {0x82, 'A'}, 10},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out(static_cast<size_t>(c.cap));
    int64_t n = 0;
    EXPECT_FALSE(RleDecode(c.in.data(), static_cast<int64_t>(c.in.size()), out.data(), c.cap, n)) << c.what;
  }
}

// Ten bytes in elements of three make three whole elements, so each plane has 3 bytes. The odd
// tenth byte, 9, belongs to no element and stays last. Element sizes 0 and 9 and a null source
// return -4.
TEST(Planes, SplitAndMerge) {
  std::vector<uint8_t> in = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<uint8_t> planes(10);
  ASSERT_EQ(SplitPlanes(in.data(), planes.data(), 10, 3), 0);
  EXPECT_EQ(planes, (std::vector<uint8_t>{0, 3, 6, 1, 4, 7, 2, 5, 8, 9}));
  std::vector<uint8_t> back = planes;
  ASSERT_EQ(MergePlanes(back.data(), back.data(), 10, 3), 0);  // in place
  EXPECT_EQ(back, in);
  EXPECT_EQ(SplitPlanes(in.data(), planes.data(), 10, 0), -4);
  EXPECT_EQ(SplitPlanes(in.data(), planes.data(), 10, 9), -4);
  EXPECT_EQ(SplitPlanes(nullptr, planes.data(), 10, 3), -4);
  EXPECT_EQ(MergePlanes(in.data(), planes.data(), 10, 9), -4);
}

// Each byte becomes its difference from the one before, modulo 256, and the first is kept: 11 - 12
// wraps to 255 and 0 - 11 to 245. A null source returns -2, a null destination -3.
TEST(Delta, FilterAndInverse) {
  std::vector<uint8_t> in = {10, 12, 11, 0, 255}, out(5);
  ASSERT_EQ(DeltaEncode(in.data(), 5, out.data()), 0);
  EXPECT_EQ(out, (std::vector<uint8_t>{10, 2, 255, 245, 255}));
  ASSERT_EQ(DeltaDecode(out.data(), 5, out.data()), 0);
  EXPECT_EQ(out, in);
  EXPECT_EQ(DeltaEncode(nullptr, 5, out.data()), -2);
  EXPECT_EQ(DeltaDecode(in.data(), 5, nullptr), -3);
}

TEST(Compress, RoundTrips) {
  struct Case { const char* what; std::vector<uint8_t> data; } cases[] = {
    {"empty", {}},
    {"one byte", {42}},
    {"1,000 random bytes", RandomBytes(1000, 11)},
    {"1 MiB of photo planes", PhotoPlanes(512, 512)},
    {"constant run", std::vector<uint8_t>(100000, 0x5A)},
    {"runs of three", [] { std::vector<uint8_t> v; for (int i = 0; i < 9000; ++i) v.push_back(uint8_t(i / 3 * 37)); return v; }()},
  };
  for (const auto& c : cases) {
    const auto block = Compress(c.data.data(), c.data.size());
    EXPECT_LE(static_cast<int64_t>(block.size()), CompressBound(static_cast<int64_t>(c.data.size()))) << c.what;
    EXPECT_EQ(Decompress(block.data(), block.size(), c.data.size()), c.data) << c.what;
  }
  // In such noise most bytes have a rank from 19 up and cost ten bits, two for the class and eight
  // for the rank. The chain codes by class twice, so the block grows well past 1000 + 250 + 19 =
  // 1269 bytes.
  const auto random = RandomBytes(1000, 11);
  EXPECT_GT(Compress(random.data(), random.size()).size(), 1000u + 1000 / 4 + 19)
      << "random data needs more than the old buffer bound";
  // The delta leaves one 0x5A and 99,999 zeros. Zero gets rank 0, so the class stream of 25,001
  // bytes is nearly all zeros, and run lengths fold up to 127 of them into two bytes.
  const auto flat = std::vector<uint8_t>(100000, 0x5A);
  EXPECT_LT(Compress(flat.data(), flat.size()).size(), 2000u);
}

TEST(Decompress, RefusesDamagedBlocks) {
  const auto data = PhotoPlanes(32, 32);
  const auto block = Compress(data.data(), data.size());
  // The source length is passed separately from the block and must match exactly: a shorter one is
  // refused too, not answered with the first bytes.
  const auto expectFail = [&](const std::vector<uint8_t>& b, size_t sourceLen, const char* what) {
    EXPECT_THROW(Decompress(b.data(), b.size(), sourceLen), ECompressError) << what;
  };
  expectFail(block, data.size() + 1, "source length above the data");
  expectFail(block, data.size() - 1, "source length below the data");
  expectFail(std::vector<uint8_t>(block.begin(), block.begin() + block.size() / 2), data.size(), "cut in half");
  expectFail({}, 10, "empty block");
  expectFail(block, size_t(1) << 40, "absurd source length");
  auto hugeCount = block;
  // Bytes 0 to 3 hold the length in little-endian order, so index 3 is its top byte. Index 7 below
  // is likewise the top byte of the 1-bit stream's offset.
  hugeCount[3] = 0x7F;  // n near 2^31 in a small block
  expectFail(hugeCount, data.size(), "stored length past the block");
  auto badOffset = block;
  badOffset[7] = 0x40;
  expectFail(badOffset, data.size(), "1-bit stream offset past the block");

  // Every single-byte corruption either decodes to the right length or is refused.
  std::mt19937 rng(5);
  for (int i = 0; i < 300; ++i) {
    auto b = block;
    // The mask lies between 1 and 255, so the byte always changes. A changed value may still
    // decode to wrong bytes of the right length, which is why only the size is compared.
    b[rng() % b.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    try {
      EXPECT_EQ(Decompress(b.data(), b.size(), data.size()).size(), data.size());
    } catch (const ECompressError& e) {
      EXPECT_STREQ(e.what(), "Unable to decompress");
    }
  }
}


// ---- the fast stages against the plain ones -------------------------------------

// Inputs that steer the fast paths: flat runs (sixteen rank-0 bytes at once), noise
// (mostly class 3, with the others patched in), photo planes (every class mixed),
// sparse changes in flat areas, and lengths around the pieces and groups.
std::vector<std::pair<std::string, std::vector<uint8_t>>> StageInputs() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> in;
  for (size_t n : {0, 1, 2, 3, 4, 5, 15, 16, 17, 63, 64, 65, 255, 4095, 4096, 4097, 9999})
    in.emplace_back("random " + std::to_string(n), RandomBytes(n, uint32_t(n) + 1));
  in.emplace_back("noise 300000", RandomBytes(300000, 17));  // enough class-3 bytes for the pair table
  in.emplace_back("photo planes", PhotoPlanes(96, 80));
  // Each alphabet size stops at another class when all its values occur: 2 and 3 need only classes
  // 0 and 1, 5 reaches class 2, 20 has the single rank 19 in class 3, and 40 has 21 ranks there.
  for (int alphabet : {2, 3, 5, 20, 40}) in.emplace_back("alphabet " + std::to_string(alphabet), RandomBytes(20000, 9, alphabet));
  std::vector<uint8_t> sparse(50000, 7);
  std::mt19937 rng(4);
  for (int i = 0; i < 400; ++i) sparse[rng() % sparse.size()] = uint8_t(rng());
  in.emplace_back("sparse changes", sparse);
  std::vector<uint8_t> mostlyNoise = RandomBytes(50000, 5);
  // Steps of 1 to 40 bytes set roughly one byte in twenty to zero, far more than any other value
  // gets, so zero takes rank 0 amid mostly class-3 bytes.
  for (size_t i = 0; i < mostlyNoise.size(); i += 1 + rng() % 40) mostlyNoise[i] = 0;
  in.emplace_back("noise with a common byte", mostlyNoise);
  std::vector<uint8_t> runs;
  // Lengths of 1 to 300 lie on both sides of the 127 bytes one repeat chunk can hold. Neighbours
  // with the same value join into a longer run.
  for (int i = 0; i < 3000; ++i) runs.insert(runs.end(), 1 + rng() % 300, uint8_t(rng() % 4));
  in.emplace_back("runs", runs);
  return in;
}

// The outcome of a decoder in a form that can be compared: its verdict and, on success, its bytes.
struct Decoded {
  bool ok;
  std::vector<uint8_t> bytes;
  bool operator==(const Decoded&) const = default;
};

using StageDecoder = bool (*)(const uint8_t*, int64_t, uint8_t*, int64_t, int64_t&);

Decoded Decode(StageDecoder decode, const std::vector<uint8_t>& block, int64_t cap) {
  // An empty input is also tried with a capacity of -1, so the buffer has at least one byte, while
  // the decoder is still given the capacity as it is.
  std::vector<uint8_t> out(static_cast<size_t>(std::max<int64_t>(cap, 1)));
  int64_t n = 0;
  const bool ok = decode(block.data(), static_cast<int64_t>(block.size()), out.data(), cap, n);
  // What a failed decoder left in the buffer is dropped: fast and plain code may stop at different
  // places, and only the refusal has to agree.
  if (!ok) return {false, {}};
  out.resize(static_cast<size_t>(n));
  return {true, out};
}

// Turns a refusal into a value that can be compared. Only ECompressError counts as one; another
// exception escapes and fails the test.
Decoded DecompressOf(const std::function<std::vector<uint8_t>()>& run) {
  try {
    return {true, run()};
  } catch (const ECompressError&) {
    return {false, {}};
  }
}

// Damages of a block: a random byte anywhere, one of the header fields or the table's
// size, a cut.
std::vector<uint8_t> Damage(std::vector<uint8_t> b, std::mt19937& rng) {
  // The cases below take a remainder by the size, which must not be zero.
  if (b.empty()) return b;
  switch (rng() % 4) {
    case 0: b[rng() % b.size()] ^= uint8_t(1 + rng() % 255); break;
    // Thirteen bytes cover the three header fields and the highest rank at index 12.
    case 1: b[rng() % std::min<size_t>(b.size(), 13)] = uint8_t(rng()); break;
    // Adding 1 to 3 to a header byte often moves a length or an offset only slightly, to values
    // that just miss or just pass a bounds check.
    case 2: b[rng() % std::min<size_t>(b.size(), 12)] += uint8_t(1 + rng() % 3); break;
    default: b.resize(rng() % b.size()); break;
  }
  return b;
}

TEST(FastStages, EncodersWriteThePlainBytes) {
  for (const auto& [what, data] : StageInputs()) {
    const auto n = static_cast<int32_t>(data.size());
    std::vector<uint8_t> fast(size_t(ClassEncodeBound(n))), plainOut(fast.size());
    ASSERT_EQ(ClassEncode(data.data(), n, fast.data()), plain::ClassEncode(data.data(), n, plainOut.data())) << what;
    // Whole buffers are compared, not only the bytes up to the returned length. Both start as
    // zeros, so a fast encoder that writes scratch bytes past its end fails here even if the block
    // itself is right.
    EXPECT_EQ(fast, plainOut) << what;
    ASSERT_EQ(DeltaClassEncode(data.data(), n, fast.data()), plain::DeltaClassEncode(data.data(), n, plainOut.data()))
        << what;
    EXPECT_EQ(fast, plainOut) << what;
    std::vector<uint8_t> rleFast(size_t(RleEncodeBound(n))), rlePlain(rleFast.size());
    ASSERT_EQ(RleEncode(data.data(), n, rleFast.data()), plain::RleEncode(data.data(), n, rlePlain.data())) << what;
    EXPECT_EQ(rleFast, rlePlain) << what;
    std::vector<uint8_t> delta(data.size()), plainDelta(data.size());
    DeltaEncode(data.data(), n, delta.data());
    plain::DeltaEncode(data.data(), n, plainDelta.data());
    EXPECT_EQ(delta, plainDelta) << what;
    // In place, the previous byte has already been overwritten by its difference when the next one
    // is due, so the encoder has to remember the original value.
    std::vector<uint8_t> inPlace = data;
    DeltaEncode(inPlace.data(), n, inPlace.data());
    EXPECT_EQ(inPlace, plainDelta) << what << " in place";
    DeltaDecode(inPlace.data(), n, inPlace.data());
    EXPECT_EQ(inPlace, data) << what << " in place";
    EXPECT_EQ(Compress(data.data(), data.size()), plain::Compress(data.data(), data.size())) << what;
  }
}

TEST(FastStages, DecodersGiveThePlainVerdictOnGoodAndDamagedBlocks) {
  std::mt19937 rng(11);
  for (const auto& input : StageInputs()) {
    const std::string& what = input.first;
    const std::vector<uint8_t>& data = input.second;  // a name the lambdas below can take
    const auto n = static_cast<int32_t>(data.size());
    std::vector<uint8_t> cls(size_t(ClassEncodeBound(n)));
    cls.resize(size_t(ClassEncode(data.data(), n, cls.data())));
    std::vector<uint8_t> rle(size_t(RleEncodeBound(n)));
    rle.resize(size_t(RleEncode(data.data(), n, rle.data())));
    const std::vector<uint8_t> packed = Compress(data.data(), data.size());
    // The largest input gets fewer rounds, since each round decodes it many times.
    const int damages = data.size() > 100000 ? 6 : 40;
    for (int i = 0; i <= damages; ++i) {
      // The first round is the block as written, the others damaged ones.
      const auto c = i ? Damage(cls, rng) : cls;
      const auto r = i ? Damage(rle, rng) : rle;
      const auto p = i ? Damage(packed, rng) : packed;
      // The exact size, one byte too few, room to spare and half the size: a decoder must respect
      // the capacity and report the true length when there is more room.
      for (int64_t cap : {int64_t(n), int64_t(n) - 1, int64_t(n) + 40, int64_t(n) / 2}) {
        EXPECT_EQ(Decode(ClassDecode, c, cap), Decode(plain::ClassDecode, c, cap)) << what << " round " << i;
        EXPECT_EQ(Decode(ClassDecodeDelta, c, cap), Decode(plain::ClassDecodeDelta, c, cap)) << what << " round " << i;
        EXPECT_EQ(Decode(RleDecode, r, cap), Decode(plain::RleDecode, r, cap)) << what << " round " << i;
      }
      const Decoded expected = DecompressOf([&] { return plain::Decompress(p.data(), p.size(), data.size()); });
      EXPECT_EQ(DecompressOf([&] { return Decompress(p.data(), p.size(), data.size()); }), expected)
          << what << " round " << i;
      // Also with the inner block in zeroed pages whose runs of zeros stay unwritten.
      EXPECT_EQ(DecompressOf([&] {
                  TDecompressReader reader(p.data(), p.size(), data.size(), 0);
                  std::vector<uint8_t> out(data.size());
                  reader.Read(out.data(), out.size());
                  return out;
                }),
                expected)
          << what << " round " << i << " zeroed";
    }
    // The checks above would also pass if both decoders were wrong in the same way, so the
    // undamaged block must give back the data itself.
    ASSERT_EQ(Decode(ClassDecode, cls, n), (Decoded{true, data})) << what;
  }
}

// The block with its table cut after rank highest. The encoder always stores at least
// 20 ranks, but a decoder takes any table that covers the ranks in use.
std::vector<uint8_t> CutTable(const std::vector<uint8_t>& block, int highest) {
  // The table starts at index 13, so rank highest is its last byte when the copy ends at 14 +
  // highest. The value must not exceed the stored one. Both offsets drop by the entries removed:
  // the block of four sevens cut to rank 0 loses 19 bytes, its offsets go from 36 and 35 to 17 and
  // 16, and its size from 37 to 18.
  const int stored = block[12], cut = stored - highest;
  std::vector<uint8_t> out(block.begin(), block.begin() + 14 + highest);
  out[12] = uint8_t(highest);
  out.insert(out.end(), block.begin() + 14 + stored, block.end());
  for (int at : {4, 8}) {
    const uint32_t v = uint32_t(out[at]) | uint32_t(out[at + 1]) << 8 | uint32_t(out[at + 2]) << 16 |
                       uint32_t(out[at + 3]) << 24;
    for (int k = 0; k < 4; ++k) out[at + k] = uint8_t((v - cut) >> (8 * k));
  }
  return out;
}

// Ranks go by falling count, so the values in use fill ranks 0 to Distinct - 1, and that last one
// is the smallest table end that still covers them.
int Distinct(const std::vector<uint8_t>& v) {
  bool seen[256] = {};
  int n = 0;
  for (uint8_t b : v) n += !seen[b], seen[b] = true;
  return n;
}

TEST(Decompress, TakesTablesThatEndAtTheHighestRankInUse) {
  std::vector<uint8_t> steps(6000, 5);
  // The deltas of this input are 5, 4 at the step up, 252 at the step down and zeros elsewhere:
  // four values, so the inner table ends at rank 3, the first of class 2.
  std::fill(steps.begin() + 2000, steps.begin() + 4000, 9);
  for (const auto& data : {std::vector<uint8_t>(5000, 0x33), steps}) {
    // Both class codes of the chain written with the smallest tables they allow.
    std::vector<uint8_t> delta(data.size());
    DeltaEncode(data.data(), int64_t(data.size()), delta.data());
    std::vector<uint8_t> inner(size_t(ClassEncodeBound(int64_t(data.size()))));
    inner.resize(size_t(ClassEncode(delta.data(), int32_t(delta.size()), inner.data())));
    inner = CutTable(inner, Distinct(delta) - 1);
    std::vector<uint8_t> rle(size_t(RleEncodeBound(int64_t(inner.size()))));
    rle.resize(size_t(RleEncode(inner.data(), int64_t(inner.size()), rle.data())));
    std::vector<uint8_t> outer(size_t(ClassEncodeBound(int64_t(rle.size()))));
    outer.resize(size_t(ClassEncode(rle.data(), int32_t(rle.size()), outer.data())));
    ASSERT_LT(Distinct(rle), 19) << "the outer code needs no class 3";
    const auto block = CutTable(outer, Distinct(rle) - 1);
    EXPECT_EQ(plain::Decompress(block.data(), block.size(), data.size()), data);
    EXPECT_EQ(Decompress(block.data(), block.size(), data.size()), data);
    // One entry fewer leaves the rarest value without a table entry although the block uses its
    // rank, so both decoders must refuse.
    const auto tooShort = CutTable(outer, Distinct(rle) - 2);
    EXPECT_THROW(plain::Decompress(tooShort.data(), tooShort.size(), data.size()), ECompressError);
    EXPECT_THROW(Decompress(tooShort.data(), tooShort.size(), data.size()), ECompressError);
  }
  // Small blocks of classes 0 to 2 with their tables cut around the highest rank in
  // use: the rank past the table may sit anywhere, the last nibble or bit included.
  std::mt19937 rng(6);
  for (int i = 0; i < 400; ++i) {
    const auto data = RandomBytes(1 + rng() % 40, uint32_t(i), 2 + int(rng() % 18));
    std::vector<uint8_t> block(size_t(ClassEncodeBound(int64_t(data.size()))));
    block.resize(size_t(ClassEncode(data.data(), int32_t(data.size()), block.data())));
    // Up to two ends fall short of the highest rank in use and the last one just covers it. Only
    // agreement with the plain decoder is asked for. At most 19 values occur, so no rank is above
    // 18 and class 3 stays unused.
    for (int highest = std::max(0, Distinct(data) - 3); highest < Distinct(data); ++highest) {
      const auto cut = CutTable(block, highest);
      const int64_t cap = int64_t(data.size());
      EXPECT_EQ(Decode(ClassDecode, cut, cap), Decode(plain::ClassDecode, cut, cap)) << i << " " << highest;
    }
  }
}

TEST(DecompressReader, HandsOutTheBytesInPiecesOfAnySize) {
  const auto data = PhotoPlanes(64, 64);
  const auto block = Compress(data.data(), data.size());
  std::mt19937 rng(2);
  TDecompressReader reader(block.data(), block.size(), data.size());
  std::vector<uint8_t> out(data.size(), 0xEE);
  size_t at = 0;
  while (reader.Remaining() > 0) {
    const size_t piece = std::min<size_t>(reader.Remaining(), rng() % 9000);
    if (rng() % 5 == 0) {
      reader.Skip(piece);
      // Skipped bytes are filled in from the source, so the final comparison tests only what Read
      // delivered. A Skip that moved by the wrong amount would still show, because later reads
      // would be shifted.
      std::copy(data.begin() + long(at), data.begin() + long(at + piece), out.begin() + long(at));
    } else {
      reader.Read(out.data() + at, piece);
    }
    at += piece;
  }
  EXPECT_EQ(out, data);
  EXPECT_THROW(reader.Read(out.data(), 1), ECompressError) << "past the end";
  // A block cut in half is refused by the constructor, before anything is read.
  EXPECT_THROW(TDecompressReader(block.data(), block.size() / 2, data.size()), ECompressError);
}

}  // namespace
}  // namespace orv
