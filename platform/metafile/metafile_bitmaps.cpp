// Bitmaps: the DIBs and device-dependent bitmaps the records carry, pattern brushes made
// of them, and the transfers: blits with a ternary raster operation (and the mask and
// image pairs that stand for one translucent bitmap), masked blits, blits onto a
// parallelogram, alpha blends and blits that leave out a key colour.
#include <algorithm>

#include "platform/gfx/blend.h"
#include "platform/imaging/bmp_codec.h"
#include "platform/metafile/metafile_context.h"

namespace orv {

using namespace metafile;

namespace {

constexpr uint32_t DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1, DIB_PAL_INDICES = 2;
constexpr uint32_t SRCCOPY = 0xCC, DSTCOPY = 0xAA;

// The colour table a DIB of at most eight bits a pixel has, and where it starts.
struct TDibTable {
  uint32_t HeaderSize = 0, Entries = 0;
  bool Core = false;  // 12-byte header: three-byte entries
};

TDibTable TableOf(const uint8_t* info, uint64_t size) {
  TDibTable t;
  if (size < 12) throw TBadRecord{};
  t.HeaderSize = Le32(info);
  t.Core = t.HeaderSize == 12;
  if (t.HeaderSize < 12 || (!t.Core && t.HeaderSize < 16) || t.HeaderSize > size) throw TBadRecord{};
  const uint32_t bits = t.Core ? Le16(info + 10) : Le16(info + 14);
  if (bits == 0 || bits > 8) return t;
  t.Entries = 1u << bits;
  if (!t.Core && t.HeaderSize >= 36 && Le32(info + 32) != 0 && Le32(info + 32) < t.Entries) t.Entries = Le32(info + 32);
  return t;
}

// Luminance at least half: a set bit, as a colour bitmap turned monochrome reads.
bool MaskBit(TColor32 c) { return (((c >> 16) & 255) * 77 + ((c >> 8) & 255) * 151 + (c & 255) * 28) >> 8 >= 128; }

// The sixteen colours of a four-bit device bitmap.
constexpr uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                               0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

}  // namespace

// ---- reading -------------------------------------------------------------------------

std::shared_ptr<TBitmap32> TMetafilePlayer::TImpl::ReadDib(const TReader& r, uint64_t offBmi, uint64_t cbBmi,
                                                           uint64_t offBits, uint64_t cbBits, bool* rle,
                                                           uint32_t usage) {
  if (cbBmi < 12) throw TBadRecord{};
  r.Need(offBmi + cbBmi);
  r.Need(offBits + cbBits);
  const uint8_t* info = r.P + offBmi;
  // Run-length rows may skip pixels, which then draw nothing.
  if (rle) *rle = cbBmi >= 20 && Le32(info) >= 20 && (Le32(info + 16) == 1 || Le32(info + 16) == 2);
  // A table of palette indices (or none, the palette itself) becomes the colours of the
  // selected palette, as the device resolves it when the record plays.
  std::vector<uint8_t> resolved;
  if (usage == DIB_PAL_COLORS || usage == DIB_PAL_INDICES) {
    const TDibTable t = TableOf(info, cbBmi);
    if (t.Entries) {
      if (usage == DIB_PAL_COLORS && uint64_t(t.HeaderSize) + 2 * t.Entries > cbBmi) throw TBadRecord{};
      const auto& palette = PaletteEntries();
      resolved.assign(info, info + t.HeaderSize);
      for (uint32_t i = 0; i < t.Entries; ++i) {
        const uint32_t index = usage == DIB_PAL_COLORS ? Le16(info + t.HeaderSize + 2 * i) : i;
        const TColor32 c = palette.empty() ? clBlack32 : index < palette.size() ? palette[index] : palette[0];
        resolved.insert(resolved.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
        if (!t.Core) resolved.push_back(0);
      }
      info = resolved.data();
      cbBmi = resolved.size();
    }
  }
  auto bitmap = std::make_shared<TBitmap32>();
  TDecodeOptions options;
  options.MaxPixels = MaxBitmapPixels;
  try {
    imaging::DecodeDib(info, cbBmi, r.P + offBits, cbBits, *bitmap, options);
  } catch (const Exception&) {
    throw TBadRecord{};
  }
  // Decoding walks every pixel, however few of them the record then draws.
  Charge(bitmap->PixelCount());
  return bitmap;
}

std::shared_ptr<TBitmap32> TMetafilePlayer::TImpl::ReadPackedDib(const TReader& r, uint64_t at, bool* rle,
                                                                 uint32_t usage) {
  if (at >= r.Size) throw TBadRecord{};
  const uint8_t* p = r.P + at;
  const size_t avail = size_t(r.Size - at);
  size_t header = 0;
  bool table = false;
  if (usage == DIB_PAL_COLORS || usage == DIB_PAL_INDICES) {
    const TDibTable t = TableOf(p, avail);
    table = t.Entries > 0;
    header = t.HeaderSize + (usage == DIB_PAL_COLORS ? 2 * size_t(t.Entries) : 0);
  }
  if (!table) {
    try {
      header = imaging::DibHeaderSize(p, avail);
    } catch (const Exception&) {
      throw TBadRecord{};
    }
    usage = DIB_RGB_COLORS;
  }
  if (header > avail) throw TBadRecord{};
  return ReadDib(r, at, header, at + header, avail - header, rle, usage);
}

std::shared_ptr<TBitmap32> TMetafilePlayer::TImpl::ReadBitmap16(const TReader& r, uint64_t at, TColor32 zero,
                                                                TColor32 one, uint64_t bits) {
  const int32_t width = r.S16(at + 2), height = r.S16(at + 4), stride = r.S16(at + 6);
  const uint32_t planes = r.U8(at + 8), depth = r.U8(at + 9);
  // Planar and unusual depths are not drawn; a size that does not fit is damage.
  if (planes != 1 || (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)) return nullptr;
  if (width <= 0 || height <= 0 || int64_t(width) * height > MaxBitmapPixels) throw TBadRecord{};
  if (int64_t(stride) < (int64_t(width) * depth + 7) / 8) throw TBadRecord{};
  const uint64_t start = bits ? bits : at + 10;
  r.Need(start + uint64_t(stride) * uint64_t(height));
  Charge(int64_t(width) * height);
  auto bitmap = std::make_shared<TBitmap32>(width, height);
  const auto& palette = PaletteEntries();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = r.P + start + uint64_t(y) * uint64_t(stride);
    TColor32* out = bitmap->ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      switch (depth) {
        case 1: out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? one : zero; break;
        case 4: out[x] = 0xFF000000 | kVga[(x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4]; break;
        case 8: {
          // An index into the device's palette: the selected one's entries, past them
          // a cube of six levels a channel.
          const uint32_t i = row[x];
          if (i < palette.size()) {
            out[x] = palette[i];
          } else {
            const uint32_t c = i % 216;
            out[x] = Color32(uint8_t(c / 36 * 51), uint8_t(c / 6 % 6 * 51), uint8_t(c % 6 * 51));
          }
          break;
        }
        case 16: {
          const uint32_t v = Le16(row + 2 * x);
          auto five = [](uint32_t c) { return uint8_t((c << 3) | (c >> 2)); };
          out[x] = Color32(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
          break;
        }
        case 24: out[x] = Color32(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        case 32: out[x] = Color32(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
      }
    }
  }
  return bitmap;
}

TObjectPtr TMetafilePlayer::TImpl::PatternBrush(std::shared_ptr<TBitmap32> bitmap, bool mono) {
  if (bitmap->PixelCount() > MaxPatternPixels) throw TBadRecord{};
  auto b = std::make_shared<TBrushObject>();
  if (mono) {  // set bits take the background colour, clear ones the text colour
    for (int32_t y = 0; y < bitmap->Height(); ++y)
      for (int32_t x = 0; x < bitmap->Width(); ++x)
        bitmap->SetPixel(x, y, (bitmap->Pixel(x, y) & 0xFFFFFF) ? S.BkColor : S.TextColor);
  }
  b->Style = TMetafileBrushStyle::Pattern;
  b->OwnPattern = std::move(bitmap);
  b->Pattern = b->OwnPattern.get();
  return b;
}

// DIBCREATEPATTERNBRUSH carries a packed DIB, or with the style BS_PATTERN a device
// bitmap; CREATEPATTERNBRUSH a device bitmap's header, 18 bytes left unused and its
// bits. A device bitmap of a kind not drawn gives a brush that paints nothing.
TObjectPtr TMetafilePlayer::TImpl::WmfPatternBrush(uint16_t fn, const TReader& r) {
  constexpr uint64_t P = 6;
  constexpr uint16_t BS_PATTERN = 3;
  std::shared_ptr<TBitmap32> bitmap;
  if (fn == META_CREATEPATTERNBRUSH) {
    bitmap = ReadBitmap16(r, P, S.TextColor, S.BkColor, P + 32);
  } else {
    const uint16_t style = r.U16(P), usage = r.U16(P + 2);
    // A DIB starts with the size of its header; a device bitmap with its type (0) and
    // its width, which never read as one.
    const uint32_t head = r.U32(P + 4);
    const bool dib = head == 12 || head == 40 || head == 52 || head == 56 || head == 64 || head == 108 || head == 124;
    if (style == BS_PATTERN && !dib) bitmap = ReadBitmap16(r, P + 4, S.TextColor, S.BkColor);
    else return PatternBrush(ReadPackedDib(r, P + 4, nullptr, usage), false);
  }
  if (!bitmap) return ReadLogBrush(1, 0, 0);
  return PatternBrush(std::move(bitmap), false);
}

// ---- transfers -----------------------------------------------------------------------

// One blit record read: the logical destination, the source part (rows from the top)
// and the raster operation.
struct TMetafilePlayer::TImpl::TBlit {
  double X = 0, Y = 0, W = 0, H = 0, Sx = 0, Sy = 0, Sw = 0, Sh = 0;
  uint32_t Rop = 0;
  std::shared_ptr<TBitmap32> Source;
  bool Rle = false;
};

// The target pixels whose centres fall in the logical parallelogram at (x, y) spanned by
// (ux, uy) and (vx, vy), inside the clip: each handed to pixel(px, py, u, v, its colour,
// the clip's cover) with u and v its place along the two sides, in [0, 1).
template <class TPixel>
void TMetafilePlayer::TImpl::EachBlitPixel(double x, double y, double ux, double uy, double vx, double vy,
                                           TPixel&& pixel) {
  const double det = M.Det();
  if (det == 0 || !std::isfinite(det)) return;
  const double sides = ux * vy - vx * uy;
  if (sides == 0 || !std::isfinite(sides)) return;
  const TRect box = BoundsOf({{Map(x, y), Map(x + ux, y + uy), Map(x + ux + vx, y + uy + vy), Map(x + vx, y + vy)}});
  if (box.IsEmpty()) return;
  Charge(AreaOf(box));
  // Target pixel centre -> logical -> the parallelogram.
  const double ia = M.D / det, ib = -M.B / det, ic = -M.C / det, id = M.A / det;
  const bool upright = uy == 0 && vx == 0;
  for (int32_t py = box.Top; py < box.Bottom; ++py) {
    TColor32* dst = Target.ScanLine(py);
    const uint8_t* mask = S.ClipMask ? S.ClipMask->ScanLine(py) : nullptr;
    for (int32_t px = box.Left; px < box.Right; ++px) {
      if (mask && !mask[px]) continue;
      const double X = px + 0.5 - M.E, Y = py + 0.5 - M.F;
      const double dx = ia * X + ic * Y - x, dy = ib * X + id * Y - y;
      const double u = upright ? dx / ux : (dx * vy - dy * vx) / sides;
      const double v = upright ? dy / vy : (ux * dy - uy * dx) / sides;
      if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) continue;
      pixel(px, py, u, v, dst[px], mask ? uint32_t(mask[px]) : 255u);
    }
  }
}

namespace {

// The source pixel at (x, y), or false past the bitmap.
bool SourceAt(const TBitmap32& source, double x, double y, uint32_t& s) {
  const double fx = std::floor(x), fy = std::floor(y);
  if (!(fx >= 0 && fy >= 0 && fx < source.Width() && fy < source.Height())) return false;
  s = source.Pixel(int32_t(fx), int32_t(fy));
  return true;
}

}  // namespace

// Draws the part (Sx, Sy, Sw, Sh) of the source into the logical rectangle (X, Y, W, H)
// with the ternary raster operation; no source: the brush alone.
void TMetafilePlayer::TImpl::Blit(const TBlit& b) {
  const uint32_t rop = (b.Rop >> 16) & 0xFF;
  if (rop == DSTCOPY) return;  // the destination as it is
  if (b.W == 0 || b.H == 0) return;
  const TArrayOfArrayOfFloatPoint quad{{Map(b.X, b.Y), Map(b.X + b.W, b.Y), Map(b.X + b.W, b.Y + b.H), Map(b.X, b.Y + b.H)}};
  const bool usesSource = RopUsesSource(rop), usesPattern = RopUsesPattern(rop), usesDest = RopUsesDest(rop);
  if (!usesSource && (rop == 0xF0 || rop == 0x00 || rop == 0xFF)) {  // a plain fill
    TPaint paint = BrushPaint();
    paint.Rop2 = 13;
    if (rop == 0x00) paint.Style = TMetafileBrushStyle::Solid, paint.Color = clBlack32;
    if (rop == 0xFF) paint.Style = TMetafileBrushStyle::Solid, paint.Color = clWhite32;
    FillContours(quad, pfWinding, paint);
    return;
  }
  const TBitmap32* source = b.Source.get();
  if (usesSource && (!source || source->Empty() || b.Sw == 0 || b.Sh == 0)) return;
  const double det = M.Det();
  if (det == 0 || !std::isfinite(det)) return;
  if (!Ink) return Measure(quad);
  const TPaint pattern = BrushPaint();
  EachBlitPixel(b.X, b.Y, b.W, 0, 0, b.H, [&](int32_t px, int32_t py, double u, double v, TColor32& dst, uint32_t clip) {
    uint32_t s = 0, alpha = 255;
    if (usesSource) {
      if (!SourceAt(*source, b.Sx + u * b.Sw, b.Sy + v * b.Sh, s)) return;
      if (rop == SRCCOPY || (b.Rle && !(s >> 24))) alpha = s >> 24;
    }
    const uint32_t c = ApplyRop3(rop, usesPattern ? PatternAt(pattern, px, py) : 0, s, usesDest ? OnPaper(dst) : 0) |
                       0xFF000000;
    if (usesDest && StaysPaper(dst, c)) return;
    alpha = MulDiv255(alpha, clip);
    if (alpha) dst = MergeColor32Ex(c, dst, alpha);
  });
}

bool TMetafilePlayer::TImpl::IsBlitRecord(bool emf, uint32_t type) {
  if (emf) return type == EMR_BITBLT || type == EMR_STRETCHBLT || type == EMR_STRETCHDIBITS || type == EMR_SETDIBITSTODEVICE;
  return type == META_PATBLT || type == META_DIBBITBLT || type == META_DIBSTRETCHBLT || type == META_STRETCHDIB ||
         type == META_SETDIBTODEV || type == META_BITBLT || type == META_STRETCHBLT;
}

TMetafilePlayer::TImpl::TBlit TMetafilePlayer::TImpl::ReadBlit(uint32_t type, const TReader& r) {
  TBlit b;
  if (Emf && (type == EMR_BITBLT || type == EMR_STRETCHBLT)) {
    b.X = r.S32(24), b.Y = r.S32(28), b.W = r.S32(32), b.H = r.S32(36);
    b.Rop = r.U32(40);
    b.Sx = r.S32(44), b.Sy = r.S32(48);
    const uint32_t usage = r.U32(80), offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
    if (cbBmi == 0) return b;
    b.Source = ReadDib(r, offBmi, cbBmi, offBits, cbBits, &b.Rle, usage);
    b.Sw = type == EMR_STRETCHBLT ? r.S32(100) : b.W, b.Sh = type == EMR_STRETCHBLT ? r.S32(104) : b.H;
  } else if (Emf) {  // StretchDIBits, SetDIBitsToDevice
    b.X = r.S32(24), b.Y = r.S32(28), b.Sx = r.S32(32), b.Sy = r.S32(36), b.Sw = r.S32(40), b.Sh = r.S32(44);
    b.Source = ReadDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), &b.Rle, r.U32(64));
    const bool stretch = type == EMR_STRETCHDIBITS;
    b.W = stretch ? r.S32(72) : b.Sw, b.H = stretch ? r.S32(76) : b.Sh;
    b.Rop = stretch ? r.U32(68) : 0x00CC0020;
    // The source rectangle counts from the bottom row of a bottom-up DIB.
    const bool bottomUp = LeS32(r.P + r.U32(48) + 8) > 0 && r.U32(52) >= 12 && Le32(r.P + r.U32(48)) > 12;
    if (bottomUp) b.Sy = b.Source->Height() - (b.Sy + std::abs(b.Sh));
  } else {
    constexpr uint64_t P = 6;
    if (type == META_PATBLT) {
      b.X = r.S16(P + 10), b.Y = r.S16(P + 8), b.W = r.S16(P + 6), b.H = r.S16(P + 4), b.Rop = r.U32(P);
    } else if (type == META_DIBBITBLT || type == META_DIBSTRETCHBLT || type == META_BITBLT || type == META_STRETCHBLT) {
      const bool stretch = type == META_DIBSTRETCHBLT || type == META_STRETCHBLT;
      b.Rop = r.U32(P);
      // Without a bitmap the record is a pattern fill: its size is then three words
      // more than the function's high byte, and a word left unused follows the source.
      const bool noBitmap = r.Size / 2 == (type >> 8) + 3u;
      uint64_t at = P + 4;
      if (stretch) b.Sh = r.S16(at), b.Sw = r.S16(at + 2), at += 4;
      b.Sy = r.S16(at), b.Sx = r.S16(at + 2);
      at += noBitmap ? 6 : 4;
      b.H = r.S16(at), b.W = r.S16(at + 2), b.Y = r.S16(at + 4), b.X = r.S16(at + 6);
      if (!stretch) b.Sw = b.W, b.Sh = b.H;
      if (noBitmap) return b;
      // The device bitmap of the older records: monochrome bits take the text colour
      // where clear and the background colour where set, as the device maps them.
      if (type == META_BITBLT || type == META_STRETCHBLT) b.Source = ReadBitmap16(r, at + 8, S.TextColor, S.BkColor);
      else b.Source = ReadPackedDib(r, at + 8, &b.Rle);
    } else if (type == META_STRETCHDIB) {
      b.Rop = r.U32(P);
      b.Sh = r.S16(P + 6), b.Sw = r.S16(P + 8), b.Sy = r.S16(P + 10), b.Sx = r.S16(P + 12);
      b.H = r.S16(P + 14), b.W = r.S16(P + 16), b.Y = r.S16(P + 18), b.X = r.S16(P + 20);
      b.Source = ReadPackedDib(r, P + 22, &b.Rle, r.U16(P + 4));
      if (r.S32(P + 22 + 8) > 0) b.Sy = b.Source->Height() - (b.Sy + std::abs(b.Sh));
    } else {  // SetDIBitsToDevice: usage, scan count and first scan, then the rectangles
      b.Sy = r.S16(P + 6), b.Sx = r.S16(P + 8), b.H = r.S16(P + 10), b.W = r.S16(P + 12);
      b.Y = r.S16(P + 14), b.X = r.S16(P + 16);
      b.Source = ReadPackedDib(r, P + 18, &b.Rle, r.U16(P));
      if (r.S32(P + 18 + 8) > 0) b.Sy = b.Source->Height() - (b.Sy + std::abs(b.H));
      b.Sw = b.W, b.Sh = b.H, b.Rop = 0x00CC0020;
    }
  }
  return b;
}

void TMetafilePlayer::TImpl::BlitRecord(uint32_t type, const TReader& r) {
  const TBlit a = ReadBlit(type, r);
  // A mask and an image blitted onto one rectangle, by SRCPAINT and SRCAND in either
  // order, are how a writer without alpha gives a translucent bitmap: drawn as one.
  const uint32_t ropA = (a.Rop >> 16) & 0xFF;
  if ((ropA == 0xEE || ropA == 0x88) && a.Source && !a.Source->Empty() && Current + 1 < Picture.RecordCount()) {
    const TMetafileRecord& next = Picture.Records()[Current + 1];
    if (IsBlitRecord(Emf, next.Type)) {
      try {
        const TBlit b = ReadBlit(next.Type, TReader{Picture.RecordData(Current + 1), next.Size});
        const uint32_t ropB = (b.Rop >> 16) & 0xFF;
        if (ropB == (ropA == 0xEE ? 0x88u : 0xEEu) && b.Source && !b.Source->Empty() && a.X == b.X && a.Y == b.Y &&
            a.W == b.W && a.H == b.H) {
          PairBlit(a, b);
          Skip = Current + 1;
          return;
        }
      } catch (const TBadRecord&) {
        // The next record is damaged: it fails when its turn comes.
      }
    }
  }
  Blit(a);
}

bool TMetafilePlayer::TImpl::IsGrey(const TBitmap32& b) {
  const TColor32* p = b.Bits();
  for (int64_t i = 0, n = b.PixelCount(); i < n; ++i) {
    const uint32_t c = p[i];
    if (((c >> 16) & 255) != ((c >> 8) & 255) || ((c >> 8) & 255) != (c & 255)) return false;
  }
  return true;
}

// The pair as one bitmap: its colour is what the two raster operations leave on white
// paper, its alpha the mask's grey. The mask's own operation says which way round the
// grey reads, as it does on a real device: painted in (SRCPAINT), black leaves the paper
// and white covers it; anded in (SRCAND), the reverse. Guessing from the pixels fails on
// a soft shadow or a fading gradient, whose mask never reaches full cover while its
// image stays black or coloured out to the faint edge: read the wrong way, the faint
// edge became solid.
void TMetafilePlayer::TImpl::PairBlit(const TBlit& first, const TBlit& second) {
  if (first.W == 0 || first.H == 0) return;
  const TArrayOfArrayOfFloatPoint quad{{Map(first.X, first.Y), Map(first.X + first.W, first.Y),
                                        Map(first.X + first.W, first.Y + first.H), Map(first.X, first.Y + first.H)}};
  if (!Ink) return Measure(quad);
  if (first.Sw == 0 || first.Sh == 0 || second.Sw == 0 || second.Sh == 0) return;
  const bool maskFirst = IsGrey(*first.Source) || !IsGrey(*second.Source);
  const TBlit& mask = maskFirst ? first : second;
  const bool direct = ((mask.Rop >> 16) & 0xFF) == 0xEE;
  EachBlitPixel(first.X, first.Y, first.W, 0, 0, first.H, [&](int32_t, int32_t, double u, double v, TColor32& dst,
                                                              uint32_t clip) {
    // What the two operations leave on white at this pixel, and the mask's grey.
    uint32_t w = 0xFFFFFF, grey = 0;
    for (const TBlit* b : {&first, &second}) {
      uint32_t s;
      if (!SourceAt(*b->Source, b->Sx + u * b->Sw, b->Sy + v * b->Sh, s)) return;
      if (b == &mask) grey = (((s >> 16) & 255) * 77 + ((s >> 8) & 255) * 151 + (s & 255) * 28) >> 8;
      if (b->Rle && !(s >> 24)) continue;  // a skipped pixel leaves what is there
      w = ApplyRop3((b->Rop >> 16) & 0xFF, 0, s, w) & 0xFFFFFF;
    }
    const uint32_t a = direct ? grey : 255 - grey;
    if (!a) return;
    // The colour that, at this alpha over white, gives what the paper showed.
    auto channel = [a](uint32_t c) { return uint32_t(std::clamp<int>((int(c) - int(255 - a)) * 255 / int(a), 0, 255)); };
    const TColor32 c = 0xFF000000 | (channel((w >> 16) & 255) << 16) | (channel((w >> 8) & 255) << 8) | channel(w & 255);
    dst = MergeColor32Ex(c, dst, clip == 255 ? a : MulDiv255(a, clip));
  });
}

namespace {

// The source and mask DIBs of the masked and parallelogram blits: offsets and sizes of
// each's header and bits, and its colour usage.
struct TDibFields {
  uint32_t Usage, OffBmi, CbBmi, OffBits, CbBits;
};

}  // namespace

// MaskBlt: where the mask (a monochrome bitmap of the destination's size) is set, the
// foreground operation of the quaternary code (its third byte) runs, where it is clear
// the background one (its fourth); a mask pixel off the bitmap counts as set.
void TMetafilePlayer::TImpl::MaskBlt(const TReader& r) {
  TBlit b;
  b.X = r.S32(24), b.Y = r.S32(28), b.W = r.S32(32), b.H = r.S32(36);
  const uint32_t rop4 = r.U32(40);
  b.Sx = r.S32(44), b.Sy = r.S32(48), b.Sw = b.W, b.Sh = b.H;
  const TDibFields src{r.U32(80), r.U32(84), r.U32(88), r.U32(92), r.U32(96)};
  const double mx = r.S32(100), my = r.S32(104);
  const TDibFields msk{r.U32(108), r.U32(112), r.U32(116), r.U32(120), r.U32(124)};
  if (src.CbBmi) b.Source = ReadDib(r, src.OffBmi, src.CbBmi, src.OffBits, src.CbBits, &b.Rle, src.Usage);
  const uint32_t fore = (rop4 >> 16) & 0xFF, back = (rop4 >> 24) & 0xFF;
  b.Rop = fore << 16;
  if (!msk.CbBmi) return Blit(b);  // no mask: the foreground operation everywhere
  const auto mask = ReadDib(r, msk.OffBmi, msk.CbBmi, msk.OffBits, msk.CbBits, nullptr, msk.Usage);
  if (b.W == 0 || b.H == 0) return;
  const TArrayOfArrayOfFloatPoint quad{{Map(b.X, b.Y), Map(b.X + b.W, b.Y), Map(b.X + b.W, b.Y + b.H), Map(b.X, b.Y + b.H)}};
  if (!Ink) return Measure(quad);
  const TPaint pattern = BrushPaint();
  const TBitmap32* source = b.Source && !b.Source->Empty() ? b.Source.get() : nullptr;
  EachBlitPixel(b.X, b.Y, b.W, 0, 0, b.H, [&](int32_t px, int32_t py, double u, double v, TColor32& dst, uint32_t clip) {
    uint32_t m = 0xFFFFFF;
    SourceAt(*mask, mx + u * b.W, my + v * b.H, m);
    const uint32_t rop = MaskBit(m) ? fore : back;
    if (rop == DSTCOPY) return;
    uint32_t s = 0, alpha = 255;
    if (RopUsesSource(rop)) {
      if (!source || !SourceAt(*source, b.Sx + u * b.W, b.Sy + v * b.H, s)) return;
      if (rop == SRCCOPY || (b.Rle && !(s >> 24))) alpha = s >> 24;
    }
    const bool usesDest = RopUsesDest(rop);
    const uint32_t c = ApplyRop3(rop, RopUsesPattern(rop) ? PatternAt(pattern, px, py) : 0, s, usesDest ? OnPaper(dst) : 0) |
                       0xFF000000;
    if (usesDest && StaysPaper(dst, c)) return;
    alpha = MulDiv255(alpha, clip);
    if (alpha) dst = MergeColor32Ex(c, dst, alpha);
  });
}

// PlgBlt: the source rectangle onto the parallelogram whose first three corners the
// record gives (the source's top left, top right and bottom left), turned, slanted or
// mirrored as they lie; a monochrome mask of the source's size keeps what it clears.
void TMetafilePlayer::TImpl::PlgBlt(const TReader& r) {
  const double x0 = r.S32(24), y0 = r.S32(28), x1 = r.S32(32), y1 = r.S32(36), x2 = r.S32(40), y2 = r.S32(44);
  const double sx = r.S32(48), sy = r.S32(52), sw = r.S32(56), sh = r.S32(60);
  const TDibFields src{r.U32(92), r.U32(96), r.U32(100), r.U32(104), r.U32(108)};
  const double mx = r.S32(112), my = r.S32(116);
  const TDibFields msk{r.U32(120), r.U32(124), r.U32(128), r.U32(132), r.U32(136)};
  if (!src.CbBmi) return;
  bool rle = false;
  const auto source = ReadDib(r, src.OffBmi, src.CbBmi, src.OffBits, src.CbBits, &rle, src.Usage);
  std::shared_ptr<TBitmap32> mask;
  if (msk.CbBmi) mask = ReadDib(r, msk.OffBmi, msk.CbBmi, msk.OffBits, msk.CbBits, nullptr, msk.Usage);
  if (sw == 0 || sh == 0 || source->Empty()) return;
  const TArrayOfArrayOfFloatPoint quad{{Map(x0, y0), Map(x1, y1), Map(x1 + x2 - x0, y1 + y2 - y0), Map(x2, y2)}};
  if (!Ink) return Measure(quad);
  EachBlitPixel(x0, y0, x1 - x0, y1 - y0, x2 - x0, y2 - y0, [&](int32_t, int32_t, double u, double v, TColor32& dst,
                                                                uint32_t clip) {
    uint32_t s;
    if (!SourceAt(*source, sx + u * sw, sy + v * sh, s)) return;
    if (mask) {
      uint32_t m = 0xFFFFFF;
      SourceAt(*mask, mx + u * sw, my + v * sh, m);
      if (!MaskBit(m)) return;
    }
    const uint32_t alpha = MulDiv255(s >> 24, clip);
    if (alpha) dst = MergeColor32Ex(s | 0xFF000000, dst, alpha);
  });
}

// AlphaBlend with its BLENDFUNCTION: the source constant alpha SCA scales the source;
// with AC_SRC_ALPHA the source's colours are premultiplied by its own alpha A, else A
// is taken as 255. Over the destination D, per channel:
//   C = S * SCA / 255 + D * (1 - A * SCA / 255^2).
// The target keeps straight alpha, so a destination that is not opaque is composed
// the same way in premultiplied terms and its alpha grows to A' + D.a (1 - A').
void TMetafilePlayer::TImpl::AlphaBlend(const TReader& r) {
  constexpr uint32_t AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
  const double x = r.S32(24), y = r.S32(28), w = r.S32(32), h = r.S32(36);
  const uint32_t blend = r.U32(40);
  const double sx = r.S32(44), sy = r.S32(48);
  const TDibFields src{r.U32(80), r.U32(84), r.U32(88), r.U32(92), r.U32(96)};
  const double sw = r.S32(100), sh = r.S32(104);
  if ((blend & 0xFF) != AC_SRC_OVER || !src.CbBmi) return;
  const uint32_t sca = (blend >> 16) & 0xFF;
  const bool perPixel = ((blend >> 24) & 0xFF) & AC_SRC_ALPHA;
  const auto source = ReadDib(r, src.OffBmi, src.CbBmi, src.OffBits, src.CbBits, nullptr, src.Usage);
  if (w == 0 || h == 0 || sw == 0 || sh == 0 || source->Empty() || sca == 0) return;
  const TArrayOfArrayOfFloatPoint quad{{Map(x, y), Map(x + w, y), Map(x + w, y + h), Map(x, y + h)}};
  if (!Ink) return Measure(quad);
  EachBlitPixel(x, y, w, 0, 0, h, [&](int32_t, int32_t, double u, double v, TColor32& dst, uint32_t clip) {
    uint32_t s;
    if (!SourceAt(*source, sx + u * sw, sy + v * sh, s)) return;
    // The source in premultiplied terms, scaled by the constant and the clip's cover.
    const double k = sca / 255.0 * (clip / 255.0);
    const double as = (perPixel ? (s >> 24) : 255) / 255.0 * k;
    if (as <= 0 && perPixel && !(s & 0xFFFFFF)) return;
    const double ad = (dst >> 24) / 255.0;
    const double a = as + ad * (1 - as);
    if (a <= 0) return;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const double cs = ((s >> shift) & 255) * k;
      const double cd = ((dst >> shift) & 255) * ad;
      const double c = (cs + cd * (1 - as)) / a;
      out |= uint32_t(std::clamp(c + 0.5, 0.0, 255.0)) << shift;
    }
    dst = out | (uint32_t(std::clamp(a * 255 + 0.5, 0.0, 255.0)) << 24);
  });
}

// TransparentBlt: the source stretched onto the destination, leaving out every pixel of
// the key colour.
void TMetafilePlayer::TImpl::TransparentBlt(const TReader& r) {
  const double x = r.S32(24), y = r.S32(28), w = r.S32(32), h = r.S32(36);
  const uint32_t key = ColorOf(r.U32(40)) & 0xFFFFFF;
  const double sx = r.S32(44), sy = r.S32(48);
  const TDibFields src{r.U32(80), r.U32(84), r.U32(88), r.U32(92), r.U32(96)};
  const double sw = r.S32(100), sh = r.S32(104);
  if (!src.CbBmi) return;
  const auto source = ReadDib(r, src.OffBmi, src.CbBmi, src.OffBits, src.CbBits, nullptr, src.Usage);
  if (w == 0 || h == 0 || sw == 0 || sh == 0 || source->Empty()) return;
  const TArrayOfArrayOfFloatPoint quad{{Map(x, y), Map(x + w, y), Map(x + w, y + h), Map(x, y + h)}};
  if (!Ink) return Measure(quad);
  EachBlitPixel(x, y, w, 0, 0, h, [&](int32_t, int32_t, double u, double v, TColor32& dst, uint32_t clip) {
    uint32_t s;
    if (!SourceAt(*source, sx + u * sw, sy + v * sh, s) || (s & 0xFFFFFF) == key) return;
    dst = MergeColor32Ex(s | 0xFF000000, dst, clip);
  });
}

bool TMetafilePlayer::TImpl::EmfBitmaps(uint32_t type, const TReader& r) {
  switch (type) {
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_STRETCHDIBITS: case EMR_SETDIBITSTODEVICE:
      BlitRecord(type, r);
      break;
    case EMR_MASKBLT: MaskBlt(r); break;
    case EMR_PLGBLT: PlgBlt(r); break;
    case EMR_ALPHABLEND: AlphaBlend(r); break;
    case EMR_TRANSPARENTBLT: TransparentBlt(r); break;
    default: return false;
  }
  return true;
}

bool TMetafilePlayer::TImpl::WmfBitmaps(uint16_t fn, const TReader& r) {
  switch (fn) {
    case META_PATBLT: case META_DIBBITBLT: case META_DIBSTRETCHBLT: case META_STRETCHDIB: case META_SETDIBTODEV:
    case META_BITBLT: case META_STRETCHBLT:
      BlitRecord(fn, r);
      break;
    default: return false;
  }
  return true;
}

}  // namespace orv
