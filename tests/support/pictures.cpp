/*
 * Fills bitmaps with repeatable test content, moves them to and from raw byte files, and finds the
 * box around drawn pixels. The picture makers size the bitmap themselves and compute each pixel
 * from its position and their arguments, so equal arguments give equal pictures. The random fills
 * instead keep the size they are given and overwrite the pixels in storage order, so the caller
 * must size the bitmap first.
 */
#include "tests/support/pictures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <vector>

#include "platform/gfx/scratch_arena.h"

namespace orv::test {

void FillRandom(TBitmap32& b, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int64_t i = 0; i < b.PixelCount(); ++i) b.Bits()[i] = rng();
}

void DirtyScratch(int64_t pixels) {
  // A count of zero or less still takes one pixel.
  const TScratch<TColor32> block(size_t(std::max<int64_t>(pixels, 1)));
  std::fill_n(block.Data(), block.Size(), 0x5AA53CC3u);
}

void FillRandomMixed(TBitmap32& b, uint32_t seed) {
  // Adding 1 gives seed 0 a state of 1; the xorshift steps below could never leave 0.
  uint32_t s = seed * 2654435761u + 1;
  for (int64_t i = 0; i < b.PixelCount(); ++i) {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    TColor32 c = s;
    // Remainders 3 to 6, about four pixels in seven, keep their random alpha and colour.
    switch (s % 7) {
      case 0: c &= 0x00FFFFFF; break;
      case 1: c |= 0xFF000000; break;
      // Copies the low byte into all three colour channels and keeps alpha: 0x80123456 becomes
      // 0x80565656.
      case 2: c = (c & 0xFF000000) | ((c & 0xFF) * 0x010101); break;
      default: break;
    }
    b.Bits()[i] = c;
  }
}

void MakePicture(TBitmap32& b, int32_t w, int32_t h, TAlphaKind alpha) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      // The divisor is at least 1, so a picture one pixel wide does not divide by zero.
      const uint8_t r = uint8_t(x * 255 / std::max(w - 1, 1));
      const uint8_t g = uint8_t(y * 255 / std::max(h - 1, 1));
      const uint8_t bl = uint8_t(((x / 8 + y / 8) & 1) ? 200 : 40);
      uint8_t a = 255;
      if (alpha == akRamp) a = uint8_t((x * 7 + y * 13) & 255);
      // An opaque disc with a radius of a third of the width: at w = 30 the limit is 100, so 9
      // pixels right of the centre (81) is opaque and 10 (100) is clear.
      if (alpha == akCutOut) a = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (w * w) / 9 ? 255 : 0;
      row[x] = Color32(r, g, bl, a);
    }
  }
}

// Blue swings 100 either side of 128, so it stays within a byte and never wraps into a hard edge.
void MakeSmoothPicture(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int32_t x = 0; x < w; ++x)
      row[x] = Color32(uint8_t(x * 255 / std::max(w - 1, 1)), uint8_t(y * 255 / std::max(h - 1, 1)),
                       uint8_t(128 + 100 * std::sin(x * 0.1) * std::cos(y * 0.13)));
  }
}

void MakeFlatPicture(TBitmap32& b, int32_t w, int32_t h, int colours, bool transparentCorner) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      // Cells are 3 pixels wide and 2 high, and colours must not be zero. With 4 colours, x = 7, y
      // = 5 gives (2 + 2) % 4 = 0.
      const int i = (x / 3 + y / 2) % colours;
      TColor32 c = Color32(uint8_t(i * 37), uint8_t(255 - i * 53), uint8_t(i * 91));
      // The clear corner adds one colour to the count asked for.
      if (transparentCorner && x < w / 4 && y < h / 4) c = 0;
      row[x] = c;
    }
  }
}

void MakePhotoLike(TBitmap32& b, int32_t w, int32_t h, uint32_t seed) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      // Hashing the position, not drawing from a sequence, makes a pixel's grain independent of
      // the order of the loops.
      uint32_t hash = (uint32_t(x) + seed) * 73856093u ^ uint32_t(y) * 19349663u;
      hash ^= hash >> 13, hash *= 0x5bd1e995u, hash ^= hash >> 15;
      // Runs from -16 to 15 and is shared by the three channels; the clamps below stop it wrapping
      // near 0 and 255.
      const int grain = int(hash & 31) - 16;
      const bool edge = ((x / 97) + (y / 61)) % 2 == 0;
      const int r = std::clamp(int(255.0 * x / w) + grain, 0, 255);
      const int g = std::clamp((edge ? 200 : 60) + grain, 0, 255);
      const int bl = std::clamp(int(127.5 + 127.5 * std::sin(x * 0.01 + y * 0.013 + seed)) + grain, 0, 255);
      row[x] = Color32(uint8_t(r), uint8_t(g), uint8_t(bl));
    }
  }
}

bool ReadRawRgba(const std::string& name, TBitmap32& b, int32_t w, int32_t h) {
  // Sizing comes before the file is opened, so after a failure b has the new size and holds only
  // the rows read so far.
  b.SetSize(w, h);
  std::ifstream in(name, std::ios::binary);
  std::vector<uint8_t> row(size_t(w) * 4);
  for (int32_t y = 0; y < h; ++y) {
    if (!in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()))) return false;
    TColor32* p = b.ScanLine(y);
    for (int32_t x = 0; x < w; ++x)
      p[x] = Color32(row[size_t(x) * 4], row[size_t(x) * 4 + 1], row[size_t(x) * 4 + 2], row[size_t(x) * 4 + 3]);
  }
  return true;
}

bool WriteRawRgba(const std::string& name, const TBitmap32& b) {
  std::ofstream out(name, std::ios::binary);
  std::vector<uint8_t> row(size_t(b.Width()) * 4);
  for (int32_t y = 0; y < b.Height(); ++y) {
    const TColor32* p = b.ScanLine(y);
    for (int32_t x = 0; x < b.Width(); ++x) {
      row[size_t(x) * 4] = RedComponent(p[x]);
      row[size_t(x) * 4 + 1] = GreenComponent(p[x]);
      row[size_t(x) * 4 + 2] = BlueComponent(p[x]);
      row[size_t(x) * 4 + 3] = AlphaComponent(p[x]);
    }
    out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
  }
  return bool(out);
}

TRect InkedRect(const TBitmap32& b, TColor32 ground) {
  // Starts inside out, so the first inked pixel sets all four sides. Right and Bottom are
  // exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}.
  TRect r{b.Width(), b.Height(), 0, 0};
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != ground) r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
  return r.IsEmpty() ? TRect{} : r;
}

}  // namespace orv::test
