#include "engine/io/hck_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/io/compressor.h"
#include "engine/raster/bitmap_utils.h"

namespace orv {

namespace {

const char* const kCorrupted = "Image file is corrupted";
const char* const kUnassigned = "Stream to read/write is unassigned";
const char* const kNoDecompress = "Unable to decompress";

uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t ReadI32(TStream& s, const char* message) {
  uint8_t b[4];
  if (s.Read(b, 4) != 4) throw ERasterError(message);
  return GetI32(b);
}

bool ValidBits(int bits, bool oneBitAllowed) { return bits == 0 || bits == 8 || (oneBitAllowed && bits == 1); }

// ---- planes in, pixels out ---------------------------------------------------------

enum TPlaneRole { prAlpha, prRed, prGreen, prBlue, prGrey };

// Where the plane bytes come from, in file order.
class TPlaneSource {
public:
  virtual ~TPlaneSource() = default;
  virtual void Read(uint8_t* dst, int64_t count) = 0;
  virtual void Skip(int64_t count) = 0;
};

class TBlockSource final : public TPlaneSource {
public:
  explicit TBlockSource(TDecompressReader& reader) : FReader(reader) {}
  void Read(uint8_t* dst, int64_t count) override { FReader.Read(dst, static_cast<size_t>(count)); }
  void Skip(int64_t count) override { FReader.Skip(static_cast<size_t>(count)); }

private:
  TDecompressReader& FReader;
};

class TStreamSource final : public TPlaneSource {
public:
  explicit TStreamSource(TStream& stream) : FStream(stream) {}
  void Read(uint8_t* dst, int64_t count) override { FStream.ReadBuffer(dst, count); }
  void Skip(int64_t count) override { FStream.Seek(count, soCurrent); }

private:
  TStream& FStream;
};

class TMemorySource final : public TPlaneSource {
public:
  explicit TMemorySource(const uint8_t* data) : FData(data) {}
  void Read(uint8_t* dst, int64_t count) override {
    std::memcpy(dst, FData, static_cast<size_t>(count));
    FData += count;
  }
  void Skip(int64_t count) override { FData += count; }

private:
  const uint8_t* FData;
};

// The pixel loops below go sixteen pixels a step: they run over every pixel of
// pictures of up to 2^28 of them, also in the instrumented fuzzing builds, where each
// step of a loop costs a call.

// n bits, most significant first, as bytes of 0 or 255.
void ExpandBits(const uint8_t* bits, int64_t n, uint8_t* out) {
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i select = _mm_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  for (; i + 16 <= n; i += 16) {
    __m128i x = _mm_cvtsi32_si128(bits[i / 8] | bits[i / 8 + 1] << 8);
    x = _mm_unpacklo_epi8(x, x);
    x = _mm_unpacklo_epi16(x, x);
    x = _mm_unpacklo_epi32(x, x);  // the first byte in lanes 0-7, the second in 8-15
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_cmpeq_epi8(_mm_and_si128(x, select), select));
  }
#endif
  for (; i < n; ++i) out[i] = ((bits[i >> 3] >> (7 - (i & 7))) & 1) ? 255 : 0;
}

#if defined(__SSE2__)
// Sixteen bytes as four vectors of four 32-bit lanes. Forced inline with the helpers
// below: the instrumented builds would otherwise call them for every sixteen pixels.
[[gnu::always_inline]] inline void Widen16(const uint8_t* v, __m128i w[4]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
  const __m128i lo = _mm_unpacklo_epi8(x, zero), hi = _mm_unpackhi_epi8(x, zero);
  w[0] = _mm_unpacklo_epi16(lo, zero);
  w[1] = _mm_unpackhi_epi16(lo, zero);
  w[2] = _mm_unpacklo_epi16(hi, zero);
  w[3] = _mm_unpackhi_epi16(hi, zero);
}

// Alpha writes whole pixels and reads none.
[[gnu::always_inline]] inline void Put4(__m128i c, TColor32* p, __m128i keep, __m128i count, bool grey, bool alpha) {
  c = _mm_sll_epi32(c, count);
  if (grey) c = _mm_or_si128(c, _mm_or_si128(_mm_slli_epi32(c, 8), _mm_slli_epi32(c, 16)));
  auto* to = reinterpret_cast<__m128i*>(p);
  _mm_storeu_si128(to, alpha ? c : _mm_or_si128(_mm_and_si128(_mm_loadu_si128(to), keep), c));
}

[[gnu::always_inline]] inline void Put16(const uint8_t* v, TColor32* p, __m128i keep, __m128i count, bool grey,
                                         bool alpha) {
  __m128i w[4];
  Widen16(v, w);
  Put4(w[0], p, keep, count, grey, alpha);
  Put4(w[1], p + 4, keep, count, grey, alpha);
  Put4(w[2], p + 8, keep, count, grey, alpha);
  Put4(w[3], p + 12, keep, count, grey, alpha);
}

[[gnu::always_inline]] inline void Add4(__m128i c, uint32_t* sums) {
  auto* to = reinterpret_cast<__m128i*>(sums);
  _mm_storeu_si128(to, _mm_add_epi32(_mm_loadu_si128(to), c));
}

[[gnu::always_inline]] inline void Add16(const uint8_t* v, uint32_t* sums) {
  __m128i w[4];
  Widen16(v, w);
  Add4(w[0], sums);
  Add4(w[1], sums + 4);
  Add4(w[2], sums + 8);
  Add4(w[3], sums + 12);
}
#endif

// The role's channels of n pixels set from the values: alpha writes whole pixels
// (colour 0), grey blue, green and red, the others their own channel.
void PutChannel(int role, const uint8_t* v, int64_t n, TColor32* p) {
  const int shift = role == prAlpha ? 24 : role == prGrey ? 0 : 16 - 8 * (role - 1);
  const TColor32 keep = role == prAlpha ? 0 : role == prGrey ? 0xFF000000u : ~(TColor32(0xFF) << shift);
  const TColor32 spread = role == prGrey ? 0x010101u : 1;
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i keepV = _mm_set1_epi32(static_cast<int>(keep)), count = _mm_cvtsi32_si128(shift);
  const bool grey = role == prGrey, alpha = role == prAlpha;
  for (; i + 64 <= n; i += 64) {
    Put16(v + i, p + i, keepV, count, grey, alpha);
    Put16(v + i + 16, p + i + 16, keepV, count, grey, alpha);
    Put16(v + i + 32, p + i + 32, keepV, count, grey, alpha);
    Put16(v + i + 48, p + i + 48, keepV, count, grey, alpha);
  }
  for (; i + 16 <= n; i += 16) Put16(v + i, p + i, keepV, count, grey, alpha);
#endif
  for (; i < n; ++i) p[i] = (p[i] & keep) | (TColor32(v[i]) * spread) << shift;
}

// Adds n values to n 32-bit sums.
void AddValues(const uint8_t* v, int64_t n, uint32_t* sums) {
  int64_t i = 0;
#if defined(__SSE2__)
  for (; i + 64 <= n; i += 64) {
    Add16(v + i, sums + i);
    Add16(v + i + 16, sums + i + 16);
    Add16(v + i + 32, sums + i + 32);
    Add16(v + i + 48, sums + i + 48);
  }
  for (; i + 16 <= n; i += 16) Add16(v + i, sums + i);
#endif
  for (; i < n; ++i) sums[i] += v[i];
}

// total[0] = 0, total[k + 1] = v[0] + ... + v[k], modulo 2^32.
void RunningTotals(const uint32_t* v, int64_t n, uint32_t* total) {
  total[0] = 0;
  int64_t i = 0;
  uint32_t carry = 0;
#if defined(__SSE2__)
  __m128i c = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
    x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
    x = _mm_add_epi32(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi32(x, c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(total + i + 1), x);
    c = _mm_shuffle_epi32(x, 0xFF);
  }
  carry = static_cast<uint32_t>(_mm_cvtsi128_si32(c));
#endif
  for (; i < n; ++i) total[i + 1] = carry += v[i];
}

void FillPixels(TColor32* p, int64_t n, TColor32 c) {
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(c));
  for (; i + 16 <= n; i += 16)
    for (int k = 0; k < 16; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + k), v);
#endif
  for (; i < n; ++i) p[i] = c;
}

// Reads the planes of h from source and hands each to target as one value (0..255)
// per pixel, in pixel order and in pieces: target.Begin(role) before a plane, then
// target.Put(role, first, values, count). Red, green and blue are skipped under a grey
// plane, which sets those channels after them.
template <class Target> void ReadPlanes(const THckHeader& h, TPlaneSource& source, Target& target) {
  const int64_t count = int64_t(h.Width) * h.Height;
  const uint8_t bits[5] = {h.AlphaBits, h.RedBits, h.GreenBits, h.BlueBits, h.GrayBits};
  constexpr int64_t kPiece = int64_t(1) << 16;  // pixels; a multiple of 8
  std::vector<uint8_t> values(static_cast<size_t>(std::min(count, kPiece)));
  std::vector<uint8_t> packed;
  for (int role = prAlpha; role <= prGrey; ++role) {
    if (bits[role] == 0) continue;
    if (role != prAlpha && role != prGrey && h.GrayBits != 0) {
      source.Skip(HckPlaneSize(bits[role], h.Width, h.Height));
      continue;
    }
    target.Begin(role);
    for (int64_t first = 0; first < count; first += kPiece) {
      const int64_t n = std::min(kPiece, count - first);
      if (bits[role] == 8) {
        source.Read(values.data(), n);
      } else {
        // One bit per pixel, most significant first; a set bit is full strength.
        packed.resize(static_cast<size_t>((n + 7) / 8));
        source.Read(packed.data(), (n + 7) / 8);
        ExpandBits(packed.data(), n, values.data());
      }
      target.Put(role, first, values.data(), n);
    }
  }
}

// The planes into a bitmap of the picture's size. The alpha plane writes whole pixels
// (colour 0); without one the pixels start opaque black.
class TFullTarget {
public:
  TFullTarget(const THckHeader& h, TBitmap32& bitmap) : FPixels(bitmap.Bits()) {
    if (h.AlphaBits == 0) FillPixels(FPixels, bitmap.PixelCount(), clBlack32);
  }
  void Begin(int) {}
  void Put(int role, int64_t first, const uint8_t* v, int64_t n) { PutChannel(role, v, n, FPixels + first); }

private:
  TColor32* FPixels;
};

// The planes into a smaller bitmap, each averaged over the same boxes as BoxDownsample
// takes, as the rows arrive: the rows of a box are summed column by column, then the
// columns of each box. Area averaging works channel by channel, so a plane at a time
// gives what a reduction of the whole decoded picture would; a channel no plane sets
// is constant (alpha 255 without an alpha plane, else 0) and averages to itself.
class TReducedTarget {
public:
  TReducedTarget(const THckHeader& h, TBitmap32& target)
      : FTarget(target), FWidth(int32_t(h.Width)), FColumns(size_t(h.Width)), FRowValues(size_t(target.Width())) {
    DistributeSpans(int32_t(h.Width), target.Width(), FColStart, FColSize);
    DistributeSpans(h.Height, target.Height(), FRowStart, FRowSize);
    FMaxColSize = *std::max_element(FColSize.begin(), FColSize.end());
    FTotals.resize(size_t(h.Width) + 1);
    target.Clear(h.AlphaBits == 0 ? clBlack32 : 0);
  }
  void Begin(int role) {
    FRole = role;
    FX = 0;
    FY = 0;
    FRow = 0;
    FRowsSummed = 0;
    std::memset(FColumns.data(), 0, FColumns.size() * sizeof(uint32_t));
    FWide.clear();
  }
  void Put(int, int64_t, const uint8_t* v, int64_t n) {
    while (n > 0) {
      const int64_t take = std::min<int64_t>(n, FWidth - FX);
      AddValues(v, take, FColumns.data() + FX);
      v += take;
      n -= take;
      FX += take;
      if (FX < FWidth) break;
      FX = 0;
      ++FY;
      // 32-bit column sums hold 2^24 rows of 255; taller boxes move theirs on.
      if (++FRowsSummed == (1 << 24)) Widen();
      if (FY == FRowStart[size_t(FRow)] + FRowSize[size_t(FRow)]) EmitRow();
    }
  }

private:
  void Widen() {
    FWide.resize(FColumns.size(), 0);
    for (size_t x = 0; x < FColumns.size(); ++x) FWide[x] += std::exchange(FColumns[x], 0);
    FRowsSummed = 0;
  }
  void EmitRow() {
    if (!FWide.empty()) Widen();
    const int32_t dw = FTarget.Width();
    const int32_t* colSize = FColSize.data();
    const auto rows = uint64_t(FRowSize[size_t(FRow)]);
    uint8_t* out = FRowValues.data();
    if (FWide.empty() && rows * uint64_t(FMaxColSize) * 255 < (uint64_t(1) << 32)) {
      // Every box sum fits 32 bits: running totals over the columns (exact modulo
      // 2^32, which the differences are), one division per box.
      RunningTotals(FColumns.data(), FWidth, FTotals.data());
      const uint32_t* total = FTotals.data();
      for (int32_t i = 0, x = 0; i < dw; x += colSize[i], ++i)
        out[i] = static_cast<uint8_t>((total[x + colSize[i]] - total[x]) / (uint32_t(rows) * uint32_t(colSize[i])));
    } else {
      for (int32_t i = 0, x = 0; i < dw; x += colSize[i], ++i) {
        uint64_t sum = 0;
        for (int32_t k = 0; k < colSize[i]; ++k) sum += FWide.empty() ? FColumns[size_t(x + k)] : FWide[size_t(x + k)];
        out[i] = static_cast<uint8_t>(sum / (rows * uint64_t(colSize[i])));
      }
    }
    PutChannel(FRole, out, dw, FTarget.ScanLine(FRow));
    std::memset(FColumns.data(), 0, FColumns.size() * sizeof(uint32_t));
    FWide.clear();
    FRowsSummed = 0;
    ++FRow;
  }

  TBitmap32& FTarget;
  int32_t FWidth;
  std::vector<int32_t> FColStart, FColSize, FRowStart, FRowSize;
  std::vector<uint32_t> FColumns;  // this box's rows so far, per source column
  std::vector<uint64_t> FWide;     // the same, for boxes of more than 2^24 rows
  std::vector<uint8_t> FRowValues;
  std::vector<uint32_t> FTotals;  // running totals of FColumns, from 0
  int32_t FMaxColSize = 0;
  int FRole = prAlpha;
  int64_t FX = 0;
  int32_t FY = 0, FRow = 0, FRowsSummed = 0;
};

}  // namespace

int64_t HckPlaneSize(int bits, int64_t width, int64_t height) {
  if (bits == 8) return width * height;
  if (bits == 1) return (width * height + 7) / 8;
  return 0;
}

int64_t HckDataSize(const THckHeader& h) {
  if (!ValidBits(h.AlphaBits, true) || !ValidBits(h.RedBits, false) || !ValidBits(h.GreenBits, false) ||
      !ValidBits(h.BlueBits, false) || !ValidBits(h.GrayBits, true))
    return -1;
  // Width below 2^32 and height below 2^31: each plane fits, their sum may not.
  const int64_t w = h.Width, ht = h.Height;
  int64_t total = 0;
  for (int bits : {h.AlphaBits, h.RedBits, h.GreenBits, h.BlueBits, h.GrayBits}) {
    const int64_t plane = HckPlaneSize(bits, w, ht);
    if (plane > std::numeric_limits<int64_t>::max() - total) return std::numeric_limits<int64_t>::max();
    total += plane;
  }
  return total;
}

bool THckImage::CanLoadStream(TStream* stream) {
  if (!stream) return false;
  uint8_t head[THckHeader::Size];
  try {
    const int64_t pos = stream->Position();
    const int64_t got = stream->Read(head, THckHeader::Size);
    stream->SetPosition(pos);
    if (got != THckHeader::Size) return false;
  } catch (const Exception&) {
    return false;
  }
  // The magic is read as text up to its first zero byte.
  const size_t len = static_cast<size_t>(std::find(head, head + 4, 0) - head);
  return std::string(reinterpret_cast<const char*>(head), len) == "HCK";
}

void THckImage::LoadFromStream(TStream* stream, TBitmap32* bitmap, TPoint maxSize, int32_t pageIndex, float, float,
                               float) {
  if (!stream) throw ERasterError(kUnassigned);
  if (!bitmap) throw ERasterError("Input bitmap not assigned");
  uint8_t head[THckHeader::Size];
  if (stream->Read(head, THckHeader::Size) != THckHeader::Size) throw ERasterError(kCorrupted);
  if (std::memcmp(head, "HCK\0", 4) != 0) throw ERasterError(kCorrupted);
  THckHeader h;
  h.Width = GetU32(head + 4);
  h.Height = GetI32(head + 8);
  h.PageCount = GetI32(head + 12);
  h.AlphaBits = head[16];
  h.RedBits = head[17];
  h.GreenBits = head[18];
  h.BlueBits = head[19];
  h.GrayBits = head[20];
  h.Compression = head[21];
  FHeader = h;
  if (h.Width == 0 || h.Height == 0) return;
  if (h.Height < 0) throw ERasterError(kCorrupted);
  const int64_t dataSize = HckDataSize(h);
  if (dataSize < 0) throw ERasterError(kCorrupted);
  // Sizes a bitmap can hold: the width is unsigned on disk.
  const int64_t pixels = int64_t(h.Width) * h.Height;
  const bool fits = h.Width <= 0x7FFFFFFFu && pixels <= FMaxPixels;
  if (dataSize == 0) {
    if (h.Width > 0x7FFFFFFFu) throw ERasterError(kCorrupted);
    FWidth = static_cast<int32_t>(h.Width);
    FHeight = h.Height;
    return;
  }

  const int64_t streamSize = stream->Size();
  auto remaining = [&] { return streamSize - stream->Position(); };
  if (h.PageCount > 1) {
    if (pageIndex < 0 || pageIndex >= h.PageCount) throw ERasterError("Requested non-existing page");
    for (int32_t i = 0; i < pageIndex; ++i) {
      const int32_t length = ReadI32(*stream, kCorrupted);
      if (length < 0 || length > remaining()) throw ERasterError(kCorrupted);
      stream->Seek(length, soCurrent);
    }
    const int32_t length = ReadI32(*stream, kCorrupted);
    if (length < 0 || length > remaining()) throw ERasterError(kCorrupted);
  } else if (pageIndex != 0) {
    throw ERasterError("Requested non-existing page");
  }

  // First whether the data can hold what the header says, then whether a bitmap can;
  // nothing of the size of the picture is taken before both are known.
  std::unique_ptr<TDecompressReader> reader;
  std::vector<uint8_t> planes;  // a codec's output
  if (h.Compression == 0) {
    if (dataSize > remaining()) throw ERasterError(kNoDecompress);
    if (!fits) throw ERasterError(kCorrupted);
  } else if (h.Compression == 1) {
    const int32_t sourceSize = ReadI32(*stream, kNoDecompress);
    const int32_t blockLength = ReadI32(*stream, kNoDecompress);
    if (sourceSize != dataSize || blockLength < 0 || blockLength > remaining() ||
        dataSize > MaxDecompressedLength(blockLength))
      throw ERasterError(kNoDecompress);
    if (!fits) throw ERasterError(kCorrupted);
    // A memory stream's block is decoded where it lies.
    std::vector<uint8_t> copy;
    const uint8_t* block;
    if (auto* memory = dynamic_cast<TMemoryStream*>(stream)) {
      block = memory->Memory() + memory->Position();
      stream->Seek(blockLength, soCurrent);
    } else {
      copy.resize(static_cast<size_t>(blockLength));
      stream->ReadBuffer(copy.data(), blockLength);
      block = copy.data();
    }
    try {
      reader = std::make_unique<TDecompressReader>(block, size_t(blockLength), size_t(dataSize));
    } catch (const Exception&) {
      throw ERasterError(kNoDecompress);
    }
  } else {
    if (!fits) throw ERasterError(kCorrupted);
    DecodeCodec(h.Compression, *stream, planes, dataSize);
  }
  FWidth = static_cast<int32_t>(h.Width);
  FHeight = h.Height;

  std::unique_ptr<TPlaneSource> source;
  if (reader) source = std::make_unique<TBlockSource>(*reader);
  else if (h.Compression == 0) source = std::make_unique<TStreamSource>(*stream);
  else source = std::make_unique<TMemorySource>(planes.data());
  const float scale = std::min(static_cast<float>(maxSize.Y) / static_cast<float>(h.Height),
                               static_cast<float>(maxSize.X) / static_cast<float>(h.Width));
  try {
    if (!(scale > 0 && scale < 1)) {
      bitmap->SetSize(FWidth, FHeight);
      if (h.Compression > 1) {
        PlanesToBitmap(planes.data(), *bitmap);
      } else {
        TFullTarget target(h, *bitmap);
        ReadPlanes(h, *source, target);
      }
    } else {
      // A reduced side never shrinks to nothing.
      const auto w = static_cast<int32_t>(std::max(1.0, std::nearbyint(double(FWidth) * scale)));
      const auto ht = static_cast<int32_t>(std::max(1.0, std::nearbyint(double(FHeight) * scale)));
      bitmap->SetSize(w, ht);
      TReducedTarget target(h, *bitmap);
      ReadPlanes(h, *source, target);
      bitmap->Changed();
    }
  } catch (const EReadError&) {
    throw ERasterError(kNoDecompress);  // raw planes from a stream that ended early after all
  }
}

void THckImage::DecodeCodec(int, TStream&, std::vector<uint8_t>&, int64_t) { throw ERasterError("No suitable codec found"); }

void THckImage::PlanesToBitmap(const uint8_t* planes, TBitmap32& bitmap) {
  const THckHeader& h = FHeader;
  if (HckDataSize(h) < 0 || bitmap.PixelCount() != int64_t(h.Width) * h.Height) throw ERasterError(kCorrupted);
  TMemorySource source(planes);
  TFullTarget target(h, bitmap);
  ReadPlanes(h, source, target);
}

void THckImage::SaveToStream(TStream* stream, const TBitmap32* bitmap) {
  if (!stream) throw ERasterError(kUnassigned);
  if (!bitmap) throw ERasterError("Input bitmap not assigned");
  THckHeader h;
  h.Width = static_cast<uint32_t>(bitmap->Width());
  h.Height = bitmap->Height();
  FHeader = h;
  FWidth = bitmap->Width();
  FHeight = bitmap->Height();
  uint8_t head[THckHeader::Size] = {'H', 'C', 'K', 0};
  PutU32(head + 4, h.Width);
  PutU32(head + 8, static_cast<uint32_t>(h.Height));
  PutU32(head + 12, 1);
  head[16] = head[17] = head[18] = head[19] = 8;
  head[21] = 1;
  stream->WriteBuffer(head, THckHeader::Size);
  const int64_t count = bitmap->PixelCount();
  if (count == 0) return;

  std::vector<uint8_t> block;
  try {
    auto planes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(count * 4));
    const TColor32* px = bitmap->Bits();
    for (int64_t i = 0; i < count; ++i) {
      planes[size_t(i)] = AlphaComponent(px[i]);
      planes[size_t(count + i)] = RedComponent(px[i]);
      planes[size_t(2 * count + i)] = GreenComponent(px[i]);
      planes[size_t(3 * count + i)] = BlueComponent(px[i]);
    }
    block = Compress(planes.get(), static_cast<size_t>(count * 4));
  } catch (const std::exception&) {
    throw ERasterError("Unable to compress");
  }
  uint8_t sizes[8];
  PutU32(sizes, static_cast<uint32_t>(count * 4));
  PutU32(sizes + 4, static_cast<uint32_t>(block.size()));
  stream->WriteBuffer(sizes, 8);
  stream->WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
}

}  // namespace orv
