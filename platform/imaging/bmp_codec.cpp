/*
 * Reads and writes Windows bitmaps held in memory. For reading, ParseInfo turns the info header
 * into a THeader, ParseHeader adds the file header's offsets, and DecodePixels checks the format
 * and size, loads the palette and fills the bitmap, leaving compressed rows to DecodeRle. Files
 * and bare DIBs share this path and differ in where the palette and the rows are found. ParseInfo
 * checks only what it needs for its own reads, so bit count, compression and size count as
 * unverified until DecodePixels has passed them. For writing, EncodeBmp builds headers, palette
 * and rows in one buffer, with BuildPalette supplying the indices for 8 bits and fewer.
 */
#include "platform/imaging/bmp_codec.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/imaging/codec_common.h"

namespace orv::imaging {

namespace {

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// The header's fields in one form for all header sizes. The offsets count from the start of
// whichever buffer the caller later passes to DecodePixels.
struct THeader {
  int64_t Width = 0;
  int64_t Height = 0;  // positive
  bool TopDown = false;
  uint32_t BitCount = 0;
  uint32_t Compression = BI_RGB;
  uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  uint32_t PaletteOffset = 0;
  uint32_t PaletteCount = 0;
  uint32_t PaletteEntrySize = 4;
  uint32_t PixelOffset = 0;
};

// The info header at info (avail bytes there), with the colour masks that may follow
// it. The palette offset comes out relative to info; the pixel offset is left alone.
THeader ParseInfo(const uint8_t* info, size_t avail) {
  THeader h;
  if (avail < 4) RaiseDamaged("BMP", "the header is cut off");
  const uint32_t infoSize = Le32(info);
  // From here on fields inside infoSize can be read without looking at avail again.
  if (infoSize < 12 || infoSize > avail) RaiseDamaged("BMP", "the header is cut off");
  if (infoSize == 12) {  // OS/2 1.x: 16-bit sizes, three-byte palette entries
    h.Width = Le16(info + 4);
    h.Height = Le16(info + 6);
    h.BitCount = Le16(info + 10);
    h.PaletteEntrySize = 3;
  } else {
    if (infoSize < 16) RaiseDamaged("BMP", "unknown header");
    h.Width = int32_t(Le32(info + 4));
    const int32_t height = int32_t(Le32(info + 8));
    h.TopDown = height < 0;
    // Negated in 64 bits, because -2147483648 has no positive counterpart in 32 bits.
    h.Height = height < 0 ? -int64_t(height) : int64_t(height);
    h.BitCount = Le16(info + 14);
    if (infoSize >= 20) h.Compression = Le32(info + 16);
    if (infoSize >= 36) h.PaletteCount = Le32(info + 32);
  }
  uint32_t afterHeader = infoSize;
  if (h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS) {
    const uint32_t maskCount = h.Compression == BI_ALPHABITFIELDS ? 4 : 3;
    // Longer headers hold the masks within themselves: three need 52 bytes, four need 56. A header
    // of 56 bytes or more also supplies an alpha mask when the compression only promises three.
    if (infoSize >= 40 + 4 * maskCount && infoSize > 40) {
      for (uint32_t i = 0; i < maskCount; ++i) h.Masks[i] = Le32(info + 40 + 4 * i);
      if (infoSize >= 56) h.Masks[3] = Le32(info + 52);
    } else {  // the masks follow a 40-byte header
      // These masks lie beyond infoSize, so the check made above does not cover them.
      if (avail < size_t(afterHeader) + 4 * maskCount) RaiseDamaged("BMP", "the colour masks are cut off");
      for (uint32_t i = 0; i < maskCount; ++i) h.Masks[i] = Le32(info + afterHeader + 4 * i);
      // The palette starts after the masks, so its offset has to move with them.
      afterHeader += 4 * maskCount;
    }
  } else if (h.BitCount == 16) {
    // 5 bits for each colour. The alpha mask stays 0, which TChannel reads as absent, so these
    // pixels come out opaque.
    h.Masks[0] = 0x7C00, h.Masks[1] = 0x03E0, h.Masks[2] = 0x001F;
  } else if (h.BitCount == 32 || h.BitCount == 24) {
    h.Masks[0] = 0xFF0000, h.Masks[1] = 0xFF00, h.Masks[2] = 0xFF;
    if (h.BitCount == 32) h.Masks[3] = 0xFF000000;
  }
  h.PaletteOffset = afterHeader;
  if (h.BitCount <= 8) {
    const uint32_t full = 1u << h.BitCount;
    // A count of 0 means the full table. The upper limit also keeps the count at 256 or less, the
    // size of the table that DecodePixels fills.
    if (h.PaletteCount == 0 || h.PaletteCount > full) h.PaletteCount = full;
  } else {
    h.PaletteCount = 0;
  }
  return h;
}

THeader ParseHeader(const uint8_t* d, size_t size) {
  // 18 bytes are the 14 of the file header and the 4 that give the info header's size.
  if (size < 18 || d[0] != 'B' || d[1] != 'M') RaiseDamaged("BMP", "no bitmap header");
  THeader h = ParseInfo(d + 14, size - 14);
  // ParseInfo counts from the info header; here both offsets are made to count from the start of
  // the file.
  h.PaletteOffset += 14;
  h.PixelOffset = Le32(d + 10);
  return h;
}

// A bit-field mask read as a channel of 8 bits.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;
  explicit TChannel(uint32_t mask) : Mask(mask) {
    // An empty mask has no set bit, and the search below would not end on it.
    if (!mask) return;
    while (!((mask >> Shift) & 1)) ++Shift;
    Max = mask >> Shift;
  }
  uint8_t Get(uint32_t v, uint8_t absent) const {
    if (!Mask) return absent;
    // The product is taken in 64 bits since a wide mask, such as all 32 bits, would overflow. Max
    // is not 0 here because the mask is not.
    return uint8_t(uint64_t((v & Mask) >> Shift) * 255 / Max);
  }
};

// r counts rows in the order the file stores them and put turns it into a bitmap row. Each pass of
// the loop consumes at least two bytes or returns, so damaged data cannot keep it running.
void DecodeRle(const THeader& h, const uint8_t* d, size_t size, const TColor32* palette, TBitmap32& bitmap) {
  const bool four = h.Compression == BI_RLE4;
  const int64_t w = h.Width, rows = h.Height;
  size_t p = h.PixelOffset;
  int64_t x = 0, r = 0;
  // Pixels beyond the right edge are dropped but still move x on, so an overlong run neither wraps
  // into the next row nor writes outside the bitmap.
  auto put = [&](uint8_t index) {
    if (x < w && r < rows) {
      const int64_t y = h.TopDown ? r : rows - 1 - r;
      bitmap.ScanLine(int32_t(y))[x] = palette[index];
    }
    ++x;
  };
  for (;;) {
    if (r >= rows) return;  // every row is there; a missing end mark costs nothing
    if (p + 2 > size) RaiseDamaged("BMP", "the compressed rows are cut off");
    const uint8_t n = d[p], c = d[p + 1];
    p += 2;
    if (n > 0) {
      // With 4 bits a run alternates between the two halves of c, high half first: n = 5 and c =
      // 0x3A give 3, A, 3, A, 3.
      for (int i = 0; i < n; ++i) put(four ? ((i & 1) ? (c & 15) : (c >> 4)) : c);
      continue;
    }
    if (c == 0) {  // end of line
      x = 0;
      ++r;
    } else if (c == 1) {  // end of picture
      return;
    } else if (c == 2) {  // move right and up
      if (p + 2 > size) RaiseDamaged("BMP", "the compressed rows are cut off");
      // The jump may leave the picture. Past the last row the loop ends; past the right edge put
      // drops the pixels until the next end of line.
      x += d[p];
      r += d[p + 1];
      p += 2;
    } else {  // c literal pixels, padded to a word
      // With 4 bits, 5 literal pixels take 3 bytes, and the padding below makes p advance by 4.
      // The check leaves the padding byte out, so data may end without it.
      const size_t bytes = four ? (size_t(c) + 1) / 2 : c;
      if (p + bytes > size) RaiseDamaged("BMP", "the compressed rows are cut off");
      for (int i = 0; i < c; ++i) put(four ? ((i & 1) ? (d[p + i / 2] & 15) : (d[p + i / 2] >> 4)) : d[p + i]);
      p += bytes + (bytes & 1);
    }
  }
}

// The pixels of a picture whose header h was read: the palette from pal (palAvail bytes,
// its entries at h.PaletteOffset), the rows from pix (pixSize bytes, from h.PixelOffset).
void DecodePixels(const THeader& h, const uint8_t* pal, size_t palAvail, const uint8_t* d, size_t size,
                  TBitmap32* bitmap, const TDecodeOptions& options) {
  switch (h.BitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: RaiseDamaged("BMP", "unsupported bit count " + std::to_string(h.BitCount));
  }
  const bool rle = h.Compression == BI_RLE8 || h.Compression == BI_RLE4;
  // RLE is bound to its own bit count and masks to 16 or 32 bits; the row loops below rely on
  // these pairs.
  if (!(h.Compression == BI_RGB || (h.Compression == BI_RLE8 && h.BitCount == 8) ||
        (h.Compression == BI_RLE4 && h.BitCount == 4) ||
        ((h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS) &&
         (h.BitCount == 16 || h.BitCount == 32))))
    RaiseDamaged("BMP", "unsupported compression " + std::to_string(h.Compression));
  // Comes before any use of the size: it rules out zero and negative sides and bounds the products
  // below as well as the allocation.
  CheckDecodeSize(h.Width, h.Height, options, "BMP");
  // Also keeps the unsigned subtraction below from wrapping.
  if (h.PixelOffset >= size) RaiseDamaged("BMP", "the pixels are missing");
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 x 4 gives 12
  // bytes.
  const int64_t stride = (h.Width * h.BitCount + 31) / 32 * 4;
  // RLE rows have no fixed length, so DecodeRle checks its input as it goes.
  if (!rle && int64_t(size - h.PixelOffset) < stride * h.Height) RaiseDamaged("BMP", "the pixels are cut off");

  TColor32 palette[256];
  // All 256 entries are set, so an index beyond the stored palette reads black rather than
  // uninitialised memory.
  std::fill(std::begin(palette), std::end(palette), clBlack32);
  for (uint32_t i = 0; i < h.PaletteCount; ++i) {
    const size_t at = size_t(h.PaletteOffset) + size_t(i) * h.PaletteEntrySize;
    // A palette cut short is tolerated and its missing entries stay black. Only three bytes are
    // needed, since the fourth of a 4-byte entry is not read.
    if (at + 3 > palAvail) break;
    palette[i] = Color32(pal[at + 2], pal[at + 1], pal[at]);
  }
  bitmap->SetSize(int32_t(h.Width), int32_t(h.Height));
  if (rle) {
    DecodeRle(h, d, size, palette, *bitmap);
    return;
  }
  const TChannel red(h.Masks[0]), green(h.Masks[1]), blue(h.Masks[2]), alpha(h.Masks[3]);
  // Gathers the alpha bits of the whole picture; one non-zero value is enough to keep the alpha as
  // stored.
  uint32_t alphaSeen = 0;
  const int32_t w = int32_t(h.Width);
  for (int64_t r = 0; r < h.Height; ++r) {
    const uint8_t* src = d + h.PixelOffset + r * stride;
    TColor32* out = bitmap->ScanLine(int32_t(h.TopDown ? r : h.Height - 1 - r));
    switch (h.BitCount) {
      case 1:
        // The leftmost pixel is the highest bit of its byte: x = 10 reads bit 5 of byte 1.
        for (int32_t x = 0; x < w; ++x) out[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        for (int32_t x = 0; x < w; ++x) out[x] = palette[(x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4)];
        break;
      case 8:
        for (int32_t x = 0; x < w; ++x) out[x] = palette[src[x]];
        break;
      case 16:
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t v = Le16(src + 2 * x);
          const uint8_t a = alpha.Get(v, 255);
          alphaSeen |= a;
          out[x] = Color32(red.Get(v, 0), green.Get(v, 0), blue.Get(v, 0), a);
        }
        break;
      case 24:
        for (int32_t x = 0; x < w; ++x) out[x] = Color32(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        break;
      case 32:
        if (h.Compression == BI_RGB) {
          std::memcpy(out, src, size_t(w) * 4);  // B G R A, as our pixels are
          for (int32_t x = 0; x < w; ++x) alphaSeen |= out[x] >> 24;
        } else {
          for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = Le32(src + 4 * x);
            const uint8_t a = alpha.Get(v, 255);
            alphaSeen |= a;
            out[x] = Color32(red.Get(v, 0), green.Get(v, 0), blue.Get(v, 0), a);
          }
        }
        break;
    }
  }
  // The test can only be made after the last row. Without an alpha mask Get has already returned
  // 255, so nothing needs mending.
  if ((h.BitCount == 32 || h.BitCount == 16) && alpha.Mask && alphaSeen == 0) {
    TColor32* p = bitmap->Bits();
    for (int64_t i = 0, n = bitmap->PixelCount(); i < n; ++i) p[i] |= 0xFF000000;
  }
}

// Without a bitmap only the header is parsed: the info comes back with neither the size limits nor
// the pixel data checked.
TImageInfo Decode(const uint8_t* d, size_t size, TBitmap32* bitmap, const TDecodeOptions& options) {
  const THeader h = ParseHeader(d, size);
  // The size is still unchecked here, so it is clamped to fit the 32-bit fields.
  TImageInfo info{ifBmp, int32_t(std::clamp<int64_t>(h.Width, INT32_MIN, INT32_MAX)),
                  int32_t(std::clamp<int64_t>(h.Height, 0, INT32_MAX)), 1};
  info.HasAlpha = h.BitCount == 32;
  if (!bitmap) return info;
  // The palette ends where the pixels start.
  const size_t palAvail = h.PixelOffset < size ? h.PixelOffset : size;
  DecodePixels(h, d, palAvail, d, size, bitmap, options);
  return info;
}

void Put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}

// Indices into a palette of at most 2^bitCount entries: the picture's own colours when
// they fit, else a fixed palette and the nearest entry.
void BuildPalette(const TBitmap32& bitmap, int bitCount, std::vector<TColor32>& palette, std::vector<uint8_t>& indices) {
  const size_t n = size_t(bitmap.PixelCount());
  const size_t capacity = size_t(1) << bitCount;
  const TColor32* px = bitmap.Bits();
  indices.resize(n);
  palette.clear();
  std::unordered_map<uint32_t, uint8_t> table;
  bool exact = true;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t rgb = px[i] & 0xFFFFFF;
    auto it = table.find(rgb);
    if (it != table.end()) {
      indices[i] = it->second;
      continue;
    }
    // Reached only for a colour not yet in the table, so a picture with exactly capacity colours
    // still counts as exact. It also keeps each index within 8 bits.
    if (palette.size() == capacity) {
      exact = false;
      break;
    }
    table.emplace(rgb, uint8_t(palette.size()));
    indices[i] = uint8_t(palette.size());
    palette.push_back(0xFF000000 | rgb);
  }
  if (exact) return;
  // The indices written so far refer to the abandoned palette; each branch below writes all of
  // them anew.
  palette.clear();
  if (bitCount == 1) {
    palette = {clBlack32, clWhite32};
    for (size_t i = 0; i < n; ++i) {
      const TColor32 c = px[i];
      // The weights add up to 1000, so a grey keeps its value: 128 becomes white and 127 black.
      const int luma = (RedComponent(c) * 299 + GreenComponent(c) * 587 + BlueComponent(c) * 114) / 1000;
      indices[i] = luma >= 128;
    }
  } else if (bitCount == 4) {
    palette = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
               0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    for (size_t i = 0; i < n; ++i) {
      int best = 0, bestDistance = INT32_MAX;
      for (int e = 0; e < 16; ++e) {
        const int dr = RedComponent(px[i]) - RedComponent(palette[e]);
        const int dg = GreenComponent(px[i]) - GreenComponent(palette[e]);
        const int db = BlueComponent(px[i]) - BlueComponent(palette[e]);
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly less, so of two equally near entries the earlier one wins.
        if (distance < bestDistance) best = e, bestDistance = distance;
      }
      indices[i] = uint8_t(best);
    }
  } else {  // 8 bits: a 6 x 6 x 6 colour cube
    // The order of the loops fixes an entry's index as r x 36 + g x 6 + b, which the lookup below
    // computes directly.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) palette.push_back(Color32(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)));
    for (size_t i = 0; i < n; ++i) {
      // Adding 25 rounds to the nearest of the levels 0, 51, ... 255: 127 gives level 2 (102) and
      // 128 gives level 3 (153). Pure red is level 5, index 180.
      const int r = (RedComponent(px[i]) + 25) / 51, g = (GreenComponent(px[i]) + 25) / 51,
                b = (BlueComponent(px[i]) + 25) / 51;
      indices[i] = uint8_t(r * 36 + g * 6 + b);
    }
  }
}

}  // namespace

TImageInfo ReadBmpInfo(const uint8_t* data, size_t size) { return Decode(data, size, nullptr, {}); }

TImageInfo DecodeBmp(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options) {
  return Decode(data, size, &bitmap, options);
}

TImageInfo DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize, TBitmap32& bitmap,
                     const TDecodeOptions& options) {
  THeader h = ParseInfo(info, infoSize);
  // The rows have a buffer of their own and start at its first byte. The palette stays in info,
  // where the offsets from ParseInfo already apply.
  h.PixelOffset = 0;
  DecodePixels(h, info, infoSize, bits, bitsSize, &bitmap, options);
  return {ifBmp, int32_t(h.Width), int32_t(h.Height), 1};
}

size_t DibHeaderSize(const uint8_t* info, size_t infoSize) {
  const THeader h = ParseInfo(info, infoSize);
  // A 40-byte header with 8 bits and a palette count of 0 gives 40 + 256 x 4 = 1064.
  return size_t(h.PaletteOffset) + size_t(h.PaletteCount) * h.PaletteEntrySize;
}

void EncodeBmp(const TBitmap32& bitmap, int bitCount, bool topDown, std::vector<uint8_t>& out, int dpi) {
  if (bitmap.Empty()) throw EImageError("Cannot write an empty picture as BMP");
  if (bitCount == 0) bitCount = HasTransparency(bitmap) ? 32 : 24;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    throw EImageError("Cannot write BMP with " + std::to_string(bitCount) + " bits per pixel");
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const uint64_t stride = (uint64_t(w) * bitCount + 31) / 32 * 4;
  std::vector<TColor32> palette;
  std::vector<uint8_t> indices;
  if (bitCount <= 8) BuildPalette(bitmap, bitCount, palette, indices);
  const uint32_t infoSize = bitCount == 32 ? 108 : 40;  // 32 bits: a V4 header naming the alpha mask
  // Without a palette this is 54 for 24 bits and 122 for 32 bits.
  const uint64_t pixelOffset = 14 + infoSize + 4 * palette.size();
  const uint64_t fileSize = pixelOffset + stride * uint64_t(h);
  // The file stores its size and offsets in 32 bits. The sums above are made in 64 bits so that a
  // larger size shows up here instead of wrapping.
  if (fileSize > 0xFFFFFFFFu) throw EImageError("Picture too large for BMP");
  out.clear();
  out.reserve(size_t(fileSize));
  out.push_back('B');
  out.push_back('M');
  Put32(out, uint32_t(fileSize));
  Put32(out, 0);
  Put32(out, uint32_t(pixelOffset));
  Put32(out, infoSize);
  Put32(out, uint32_t(w));
  // A negative height marks rows stored from the top down; ParseInfo reads it the same way.
  Put32(out, uint32_t(topDown ? -h : h));
  Put16(out, 1);
  Put16(out, uint32_t(bitCount));
  Put32(out, bitCount == 32 ? BI_BITFIELDS : BI_RGB);
  Put32(out, uint32_t(stride * uint64_t(h)));
  const uint32_t ppm = dpi > 0 ? DpiToPixelsPerMetre(dpi) : 2835;  // 2835: 72 dpi
  Put32(out, ppm);
  Put32(out, ppm);
  // The number of entries actually written. A reader needs it to find the right table length when
  // fewer than 2^bitCount colours are used.
  Put32(out, uint32_t(palette.size()));
  Put32(out, 0);
  if (bitCount == 32) {
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Put32(out, mask);
    Put32(out, 0x73524742);  // "sRGB"
    out.resize(out.size() + 36 + 12, 0);  // end points and gamma, unused for sRGB
  }
  for (TColor32 c : palette) {
    out.push_back(BlueComponent(c));
    out.push_back(GreenComponent(c));
    out.push_back(RedComponent(c));
    out.push_back(0);
  }
  const size_t rowStart = out.size();
  // The zero fill gives the row padding its value and is needed by the 1-bit and 4-bit cases,
  // which OR their pixels into the bytes.
  out.resize(size_t(fileSize), 0);
  for (int32_t r = 0; r < h; ++r) {
    const int32_t y = topDown ? r : h - 1 - r;
    uint8_t* dst = out.data() + rowStart + size_t(r) * stride;
    const TColor32* src = bitmap.ScanLine(y);
    // Indexed by the bitmap row y, not by the file row r, because the indices keep the bitmap's
    // order.
    const uint8_t* idx = indices.empty() ? nullptr : indices.data() + size_t(y) * w;
    switch (bitCount) {
      case 1:
        for (int32_t x = 0; x < w; ++x) dst[x >> 3] |= uint8_t(idx[x] << (7 - (x & 7)));
        break;
      case 4:
        for (int32_t x = 0; x < w; ++x) dst[x >> 1] |= uint8_t((x & 1) ? idx[x] : idx[x] << 4);
        break;
      case 8:
        std::memcpy(dst, idx, size_t(w));
        break;
      case 24:
        for (int32_t x = 0; x < w; ++x) {
          dst[3 * x] = BlueComponent(src[x]);
          dst[3 * x + 1] = GreenComponent(src[x]);
          dst[3 * x + 2] = RedComponent(src[x]);
        }
        break;
      case 32:
        std::memcpy(dst, src, size_t(w) * 4);
        break;
    }
  }
}

}  // namespace orv::imaging
