// The bitmap records: blits onto the player's transparent target (mask and image pairs
// drawn as one translucent bitmap, the raster operations that read the destination,
// run-length bitmaps whole and damaged); masked blits, alpha blends, blits leaving out
// a key colour and blits onto a parallelogram, each pixel held to the record's formula;
// the older Windows records of a device bitmap and their pattern brushes. Scenes are
// written by our writers and again through libuemf.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "platform/metafile/metafile_player.h"
#include "tests/metafile/scene.h"
#include "tests/support/compare.h"
#include "tests/support/golden.h"
#include "tests/support/metafile_writer.h"

namespace orv {
namespace {

using namespace test;

// Three source pixels, opaque, half and clear, as the two ways round the pairs come:
// the mask by SRCPAINT (white where opaque) and then the image, white where clear, by
// SRCAND; or the mask by SRCAND (black where opaque) and the image, black where clear,
// by SRCPAINT.
struct TPair {
  TDib Mask, Image;
  uint32_t MaskRop, ImageRop;
};
TPair PairOf(bool paintFirst) {
  if (paintFirst)
    return {MakeDib(3, 1, {0xFFFFFF, 0x808080, 0x000000}), MakeDib(3, 1, {0xFF0000, 0xFF7F7F, 0xFFFFFF}), mf::SRCPAINT,
            mf::SRCAND};
  return {MakeDib(3, 1, {0x000000, 0x7F7F7F, 0xFFFFFF}), MakeDib(3, 1, {0xFF0000, 0x800000, 0x000000}), mf::SRCAND,
          mf::SRCPAINT};
}

enum class TKind { StretchDIBits, BitBlt, WmfStretchDib, WmfDibStretchBlt };

std::vector<uint8_t> PairFile(TKind kind, const TPair& pair) {
  const int32_t n = pair.Mask.Width;
  const TRect dest{0, 0, n, 1}, src{0, 0, n, 1};
  if (kind == TKind::StretchDIBits || kind == TKind::BitBlt) {
    TEmfWriter w(PixelFrame(n, 1));
    for (int i = 0; i < 2; ++i) {
      const TDib& dib = i == 0 ? pair.Mask : pair.Image;
      const uint32_t rop = i == 0 ? pair.MaskRop : pair.ImageRop;
      if (kind == TKind::BitBlt) w.BitBlt(dest, dib, rop);
      else w.StretchDIBits(dest, src, dib, rop);
    }
    return w.Finish();
  }
  TWmfWriter w({0, 0, n, 1}, 96);
  for (int i = 0; i < 2; ++i) {
    const TDib& dib = i == 0 ? pair.Mask : pair.Image;
    const uint32_t rop = i == 0 ? pair.MaskRop : pair.ImageRop;
    if (kind == TKind::WmfDibStretchBlt) w.DibStretchBlt(dest, src, dib, rop);
    else w.StretchDIB(dest, src, dib, rop);
  }
  return w.Finish();
}

// Until the pair was recognised the rectangle came out opaque black: the operations
// ran on the target's transparent black.
TEST(MetafileBlits, MaskAndImagePairIsOneTranslucentBitmap) {
  for (TKind kind : {TKind::StretchDIBits, TKind::BitBlt, TKind::WmfStretchDib, TKind::WmfDibStretchBlt})
    for (bool paintFirst : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "kind " << int(kind) << (paintFirst ? ", mask by SRCPAINT" : ", mask by SRCAND"));
      bool ok = false;
      const auto b = Played(PairFile(kind, PairOf(paintFirst)), 30, 10, nullptr, nullptr, &ok);
      EXPECT_TRUE(ok);
      EXPECT_EQ(b->Pixel(5, 5), 0xFFFF0000u);  // opaque: the image's own red
      EXPECT_NEAR(int(b->Pixel(15, 5) >> 24), 128, 3);
      EXPECT_EQ(Rgb(b->Pixel(15, 5)) >> 16, 0xFFu);  // red at half alpha, not pink
      EXPECT_LE(int((b->Pixel(15, 5) >> 8) & 255), 4);
      EXPECT_EQ(b->Pixel(25, 5) >> 24, 0u);  // clear
    }
}

// A soft shadow and a fading gradient as one producer writes them: an 8-bit run-length
// mask by SRCPAINT, its palette the greys from white down, whose cover never gets full,
// then the image by SRCAND, black or red out to where the mask is clear and white past
// the shape. The mask's operation says which way its grey reads; read the other way the
// faint edge came out solid and the clear tail white.
TEST(MetafileBlits, GradedMaskReadsByItsOperation) {
  auto greyMask = [](const std::vector<uint8_t>& greys) {
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = (255 - i) * 0x010101u;
    std::vector<uint8_t> runs;
    for (uint8_t g : greys) runs.insert(runs.end(), {1, uint8_t(255 - g)});
    runs.insert(runs.end(), {0, 0, 0, 1});
    return MakeRleDib(int32_t(greys.size()), 1, 8, palette, runs);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> cover;
    std::vector<uint32_t> image;
    uint32_t rgb;
  } cases[] = {
      {"soft shadow", {0, 4, 24, 60, 110, 60, 24, 4}, {0xFFFFFF, 0, 0, 0, 0, 0, 0, 0}, 0x000000},
      {"fading gradient",
       {180, 130, 80, 30, 6, 0, 0, 0},
       {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFFFFFF},
       0xFF0000},
  };
  for (const Case& c : cases)
    for (TKind kind : {TKind::StretchDIBits, TKind::WmfStretchDib}) {
      SCOPED_TRACE(::testing::Message() << c.name << (kind == TKind::StretchDIBits ? ", EMF" : ", WMF"));
      const TPair pair{greyMask(c.cover), MakeDib(8, 1, c.image), mf::SRCPAINT, mf::SRCAND};
      const auto b = Played(PairFile(kind, pair), 80, 10);
      for (int i = 0; i < 8; ++i) {
        const TColor32 px = b->Pixel(10 * i + 5, 5);
        if (!c.cover[size_t(i)]) {
          EXPECT_EQ(px, 0u) << "pixel " << i;
          continue;
        }
        EXPECT_NEAR(int(px >> 24), int(c.cover[size_t(i)]), 2) << "pixel " << i;
        EXPECT_EQ(Rgb(px), c.rgb) << "pixel " << i << ": " << std::hex << px;
      }
    }
}

// One blit alone: the destination it reads is white paper where nothing is drawn, and a
// result that is the paper's white leaves the pixel empty.
TEST(MetafileBlits, RasterOperationsOntoTransparentTarget) {
  const TDib red = MakeDib(1, 1, {0xFF0000});
  struct Case {
    uint32_t rop;
    TColor32 onEmpty, onBlue;
  } cases[] = {
      {mf::SRCAND, 0xFFFF0000, 0xFF000000},     // white & red; blue & red
      {mf::SRCPAINT, 0x00000000, 0xFFFF00FF},   // white | red stays paper; blue | red
      {mf::SRCINVERT, 0xFF00FFFF, 0xFFFF00FF},  // white ^ red is cyan; blue ^ red
  };
  for (const Case& c : cases) {
    TEmfWriter w(PixelFrame(20, 10));
    w.SelectObject(mf::NULL_PEN);
    w.CreateBrush(1, mf::BS_SOLID, ColorRef(0, 0, 255));
    w.SelectObject(1);
    w.Rectangle({10, 0, 20, 10});
    w.StretchDIBits({0, 0, 20, 10}, {0, 0, 1, 1}, red, c.rop);
    const auto b = Played(w.Finish(), 20, 10);
    EXPECT_EQ(b->Pixel(5, 5), c.onEmpty) << std::hex << c.rop;
    EXPECT_EQ(b->Pixel(15, 5), c.onBlue) << std::hex << c.rop;
  }
  // A pen's mix mode reads the paper the same way.
  TEmfWriter w(PixelFrame(20, 10));
  w.SetRop2(9);  // R2_MASKPEN
  w.SelectObject(mf::NULL_PEN);
  w.CreateBrush(1, mf::BS_SOLID, ColorRef(0, 255, 0));
  w.SelectObject(1);
  w.Rectangle({0, 0, 20, 10});
  EXPECT_EQ(Played(w.Finish(), 20, 10)->Pixel(10, 5), 0xFF00FF00u);
}

// Run-length bitmaps of 8 and 4 bits, and damaged runs: drawn up to the damage within
// the bitmap, or refused; never a pixel past the destination.
TEST(MetafileBlits, RunLengthBitmaps) {
  const std::vector<uint32_t> palette{0x000000, 0xFF0000, 0x0000FF, 0x00FF00};
  struct Case {
    const char* name;
    uint16_t bits;
    std::vector<uint8_t> runs;  // 4 x 2 pixels, the bottom row first
    bool played;
    TColor32 bottomLeft, topRight;  // 0: nothing there
  } cases[] = {
      {"rle8", 8, {4, 1, 0, 0, 0, 4, 2, 2, 3, 3, 0, 1}, true, 0xFFFF0000, 0xFF00FF00},
      {"rle4", 4, {4, 0x11, 0, 0, 4, 0x23, 0, 1}, true, 0xFFFF0000, 0xFF00FF00},
      {"run past the row", 8, {200, 1, 0, 0, 4, 3, 0, 1}, true, 0xFFFF0000, 0xFF00FF00},
      {"move past the bitmap", 8, {4, 1, 0, 2, 90, 90, 4, 2, 0, 1}, true, 0xFFFF0000, 0},
      {"no end mark", 8, {4, 1, 0, 0, 4, 3, 0, 0}, true, 0xFFFF0000, 0xFF00FF00},
      {"literal cut off", 8, {4, 1, 0, 0, 0, 40, 2, 2}, false, 0, 0},
      {"move cut off", 8, {4, 1, 0, 2}, false, 0, 0},
  };
  for (const Case& c : cases) {
    TEmfWriter w(PixelFrame(24, 14));
    w.StretchDIBits({2, 2, 22, 12}, {0, 0, 4, 2}, MakeRleDib(4, 2, c.bits, palette, c.runs));
    bool ok = false;
    const auto b = Played(w.Finish(), 24, 14, nullptr, nullptr, &ok);
    EXPECT_EQ(ok, c.played) << c.name;
    EXPECT_EQ(b->Pixel(4, 10), c.bottomLeft) << c.name;
    EXPECT_EQ(b->Pixel(20, 4), c.topRight) << c.name;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 24; ++x)
        if (x < 2 || x >= 22 || y < 2 || y >= 12) {
          ASSERT_EQ(b->Pixel(x, y), 0u) << c.name << " at " << x << "," << y;
        }
  }
}

// ---- masked, alpha, key-colour and parallelogram blits ------------------------------

// The scenes below are 4 x 2 logical pixels (or so), played ten times enlarged: cell
// (x, y) is probed at the centre of its 10 x 10 block.
constexpr int kScale = 10;
TColor32 Cell(const TBitmap32& b, int x, int y) { return b.Pixel(x * kScale + kScale / 2, y * kScale + kScale / 2); }

// A ground of one colour a cell (0xRRGGBB, rows top first), drawn cell by cell without
// a pen; a colour of 0 leaves its cell empty.
template <class W> void Ground(W& w, int cols, const std::vector<uint32_t>& rgb) {
  constexpr bool wmf = kWmfWriter<W>;
  auto colour = [](uint32_t c) { return ColorRef(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)); };
  if constexpr (wmf) {
    w.SelectObject(w.CreatePen(uint16_t(mf::PS_NULL), 0, 0));
    uint16_t last = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
      if (!rgb[i]) continue;
      const int x = int(i) % cols, y = int(i) / cols;
      const uint16_t brush = w.CreateBrush(uint16_t(mf::BS_SOLID), colour(rgb[i]));
      w.SelectObject(brush);
      if (last) w.DeleteObject(last);
      last = brush;
      w.Rectangle({x, y, x + 1, y + 1});
    }
  } else {
    w.SelectObject(mf::NULL_PEN);
    for (size_t i = 0; i < rgb.size(); ++i) {
      if (!rgb[i]) continue;
      const int x = int(i) % cols, y = int(i) / cols;
      w.CreateBrush(1, mf::BS_SOLID, colour(rgb[i]));
      w.SelectObject(1);
      w.Rectangle({x, y, x + 1, y + 1});
      w.SelectObject(mf::WHITE_BRUSH);
      w.DeleteObject(1);
    }
  }
}

// A ternary raster operation applied bit by bit, as its code defines it: bit
// (P << 2 | S << 1 | D) of the code is the result for those three bits.
uint32_t Rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int bit = 0; bit < 24; ++bit) {
    const uint32_t index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
    out |= ((rop >> index) & 1) << bit;
  }
  return out;
}

// Each cell takes the foreground operation where the mask is set and the background
// one where it is clear, with the source and the mask read from their own offsets.
TEST(MetafileMaskBlt, EachPixelByItsOperation) {
  const std::vector<uint32_t> ground{0x336699, 0xC0FFEE, 0x804020, 0x10F0A0, 0xFFFFFF, 0x102030, 0x7F7F7F, 0xA05AC8};
  const std::vector<uint32_t> source{0x123456, 0xFF0000, 0x00FF00, 0x0000FF, 0xF0F0F0,   // column 0 unused
                                     0x999999, 0x0F0F0F, 0xFFFF00, 0x00FFFF, 0x5A5A5A};
  const std::vector<std::string> maskRows{"01010", "00110"};  // from column 1: 1010 and 0110
  const uint32_t brush = 0x20C040;
  struct Case {
    const char* name;
    uint32_t fore, back;
  } cases[] = {
      {"source where set, brush where clear", mf::SRCCOPY, mf::PATCOPY},
      {"xor with the source, the destination inverted", mf::SRCINVERT, mf::DSTINVERT},
      {"and with the source, xor with the brush", mf::SRCAND, mf::PATINVERT},
      {"brush and source, the source inverted", mf::MERGECOPY, mf::NOTSRCCOPY},
      {"or with the source, black", mf::SRCPAINT, mf::BLACKNESS},
      {"the destination kept where clear", mf::SRCCOPY, 0x00AA0029},
  };
  // libuemf's builder of this record writes the mask over the source's bits: our writer
  // alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEmfWriter w(PixelFrame(4, 2));
    Ground(w, 4, ground);
    w.CreateBrush(1, mf::BS_SOLID, ColorRef(0x20, 0xC0, 0x40));
    w.SelectObject(1);
    w.MaskBlt({0, 0, 4, 2}, {1, 0}, MakeDib(5, 2, source), {1, 0}, MakeMonoDib(maskRows), mf::MakeRop4(c.fore, c.back));
    bool ok = false;
    const auto b = Played(w.Finish(), 40, 20, nullptr, nullptr, &ok);
    EXPECT_TRUE(ok);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool set = maskRows[size_t(y)][size_t(x) + 1] == '1';
        const uint32_t rop = ((set ? c.fore : c.back) >> 16) & 0xFF;
        const uint32_t want = Rop3(rop, brush, source[size_t(y) * 5 + size_t(x) + 1], ground[size_t(y) * 4 + size_t(x)]);
        EXPECT_EQ(Cell(*b, x, y), 0xFF000000 | want) << "cell " << x << "," << y << std::hex << " got " << Cell(*b, x, y)
                                                     << " want " << want;
      }
  }
}

// AlphaBlend's blend function: the source (premultiplied when it carries its own alpha)
// scaled by the constant alpha SCA, over the destination kept by what the source leaves:
//   C = S * SCA / 255 + D * (1 - A * SCA / 255^2), A the source's alpha, or 255 without.
// Onto the empty target the result is that premultiplied colour at alpha A * SCA / 255.
TEST(MetafileAlphaBlend, EachPixelByTheBlendFunction) {
  // Premultiplied pixels: no channel above the alpha.
  const std::vector<uint32_t> source{0xFFFF8000, 0x80800040, 0x40004020, 0x00000000,
                                     0xC0C0C0C0, 0x20202020, 0xFF0000FF, 0x80008080};
  // The left half on a ground, the right half on the empty target.
  const std::vector<uint32_t> ground{0x336699, 0xC0FFEE, 0, 0, 0x804020, 0x10F0A0, 0, 0};
  struct Case {
    const char* name;
    uint8_t sca, format;
  } cases[] = {
      {"per-pixel alpha", 255, uint8_t(mf::AC_SRC_ALPHA)},
      {"per-pixel alpha at a constant 128", 128, uint8_t(mf::AC_SRC_ALPHA)},
      {"constant alpha alone", 100, 0},
      {"opaque constant: a copy", 255, 0},
  };
  auto scene = [&](auto&& w, const Case& c) {
    Ground(w, 4, ground);
    w.AlphaBlend({0, 0, 4, 2}, {0, 0, 4, 2}, MakeDib(4, 2, source, 32), c.sca, c.format);
    return w.Finish();
  };
  for (const Case& c : cases)
    for (int writer = 0; writer < 2; ++writer) {
      SCOPED_TRACE(::testing::Message() << c.name << (writer ? ", libuemf" : ", our writer"));
      const auto bytes = writer ? scene(TUemfEmfWriter(PixelFrame(4, 2)), c) : scene(TEmfWriter(PixelFrame(4, 2)), c);
      const auto b = Played(bytes, 40, 20);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
          const uint32_t s = source[size_t(y) * 4 + size_t(x)], d = ground[size_t(y) * 4 + size_t(x)];
          const double a = (c.format ? (s >> 24) : 255) * c.sca / 255.0;  // the source's share, 0..255
          const TColor32 got = Cell(*b, x, y);
          for (int shift = 0; shift < 24; shift += 8) {
            const double sc = ((s >> shift) & 255) * c.sca / 255.0;
            if (d) {
              const double want = sc + ((d >> shift) & 255) * (1 - a / 255);
              EXPECT_NEAR(double((got >> shift) & 255), want, 1.01) << "cell " << x << "," << y << " channel " << shift;
            } else if (a >= 16) {  // straight colour on the target: premultiplied over alpha
              EXPECT_NEAR(double((got >> shift) & 255), sc * 255 / a, 2.01) << "cell " << x << "," << y << " channel " << shift;
            }
          }
          EXPECT_NEAR(double(got >> 24), d ? 255 : a, 1.01) << "cell " << x << "," << y;
        }
    }
}

// Every source pixel of the key colour leaves the destination as it was, stretched or
// not; a colour one step from the key is drawn.
TEST(MetafileTransparentBlt, KeyColourLeftOut) {
  constexpr uint32_t key = 0xFF00FF;
  const std::vector<uint32_t> source{key, 0xFF0000, 0xFE00FF, 0x00FF00, key, key};  // 3 x 2
  auto scene = [&](auto&& w) {
    Ground(w, 6, std::vector<uint32_t>(24, 0x0000FF));
    w.TransparentBlt({0, 0, 6, 4}, {0, 0, 3, 2}, MakeDib(3, 2, source), ColorRef(0xFF, 0x00, 0xFF));
    return w.Finish();
  };
  for (int writer = 0; writer < 2; ++writer) {
    SCOPED_TRACE(writer ? "libuemf" : "our writer");
    const auto bytes = writer ? scene(TUemfEmfWriter(PixelFrame(6, 4))) : scene(TEmfWriter(PixelFrame(6, 4)));
    const auto b = Played(bytes, 60, 40);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const uint32_t s = source[size_t(y / 2) * 3 + size_t(x / 2)];
        EXPECT_EQ(Cell(*b, x, y), 0xFF000000 | (s == key ? 0x0000FF : s)) << "cell " << x << "," << y;
      }
  }
}

// The source's four quarters land where the parallelogram's corners put them, upright,
// turned, mirrored either way and slanted; nothing is drawn past its sides. A mask of
// the source's size keeps the quarters it sets.
TEST(MetafilePlgBlt, CornersTurnedAndMirrored) {
  const std::vector<uint32_t> quarters{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};  // top left, top right, ...
  struct Case {
    const char* name;
    std::array<TPoint, 3> corners;  // where the source's top left, top right and bottom left go
  } cases[] = {
      {"upright", {{{10, 10}, {50, 10}, {10, 50}}}},
      {"turned a quarter clockwise", {{{50, 10}, {50, 50}, {10, 10}}}},
      {"turned half round", {{{50, 50}, {10, 50}, {50, 10}}}},
      {"mirrored left to right", {{{50, 10}, {10, 10}, {50, 50}}}},
      {"mirrored top to bottom", {{{10, 50}, {50, 50}, {10, 10}}}},
      {"slanted and turned", {{{20, 8}, {54, 22}, {8, 40}}}},
  };
  const TDib dib = MakeDib(2, 2, quarters);
  const TDib mask = MakeMonoDib({"10", "01"});
  for (const Case& c : cases)
    for (int writer = 0; writer < 3; ++writer) {
      SCOPED_TRACE(::testing::Message() << c.name << (writer == 1 ? ", libuemf" : writer == 2 ? ", masked" : ""));
      std::vector<uint8_t> bytes;
      if (writer == 1) {
        TUemfEmfWriter w(PixelFrame(64, 64));
        w.PlgBlt(c.corners, {0, 0, 2, 2}, dib);
        bytes = w.Finish();
      } else {
        TEmfWriter w(PixelFrame(64, 64));
        if (writer == 2) w.PlgBlt(c.corners, {0, 0, 2, 2}, dib, {0, 0}, mask);
        else w.PlgBlt(c.corners, {0, 0, 2, 2}, dib);
        bytes = w.Finish();
      }
      const auto b = Played(bytes, 64, 64);
      // The point at (u, v) along the sides from the first corner.
      auto at = [&](double u, double v) {
        const auto& k = c.corners;
        return TPoint{int32_t(std::floor(k[0].X + u * (k[1].X - k[0].X) + v * (k[2].X - k[0].X))),
                      int32_t(std::floor(k[0].Y + u * (k[1].Y - k[0].Y) + v * (k[2].Y - k[0].Y)))};
      };
      for (int q = 0; q < 4; ++q) {
        const TPoint p = at(q % 2 ? 0.75 : 0.25, q / 2 ? 0.75 : 0.25);
        const bool kept = writer != 2 || q == 0 || q == 3;
        EXPECT_EQ(b->Pixel(p.X, p.Y), kept ? 0xFF000000 | quarters[size_t(q)] : 0u) << "quarter " << q;
      }
      for (const TPoint p : {at(-0.1, 0.5), at(1.1, 0.5), at(0.5, -0.1), at(0.5, 1.1)})
        EXPECT_EQ(b->Pixel(p.X, p.Y), 0u) << "past a side at " << p.X << "," << p.Y;
    }
}

// ---- the older Windows records of a device bitmap -----------------------------------

// BITBLT and STRETCHBLT carry a device bitmap, rows from the top: 24 bits a pixel as
// they stand, one bit a pixel in the text colour (clear bits) and the background colour
// (set bits); without a bitmap BITBLT paints the brush.
TEST(MetafileWindowsBitmaps, BlitsOfADeviceBitmap) {
  const std::vector<uint32_t> ground(8, 0x336699);
  struct Case {
    const char* name;
    std::function<void(TWmfWriter&)> ours;
    std::function<void(TUemfWmfWriter&)> uemf;  // none: our writer alone
    std::vector<uint32_t> want;                 // 4 x 2 cells
  } cases[] = {
      {"bitblt of 24 bits, from a source offset",
       [](TWmfWriter& w) { w.BitBlt({0, 0, 2, 2}, {1, 0}, MakeBitmap16(3, 2, {0, 0xFF0000, 0x00FF00, 0, 0x0000FF, 0xFFFF00})); },
       [](TUemfWmfWriter& w) { w.BitBlt({0, 0, 2, 2}, {1, 0}, MakeBitmap16(3, 2, {0, 0xFF0000, 0x00FF00, 0, 0x0000FF, 0xFFFF00})); },
       {0xFF0000, 0x00FF00, 0x336699, 0x336699, 0x0000FF, 0xFFFF00, 0x336699, 0x336699}},
      {"stretchblt of 24 bits, doubled",
       [](TWmfWriter& w) { w.StretchBlt({0, 0, 4, 2}, {0, 0, 2, 1}, MakeBitmap16(2, 1, {0xFF0000, 0x00FF00})); },
       [](TUemfWmfWriter& w) { w.StretchBlt({0, 0, 4, 2}, {0, 0, 2, 1}, MakeBitmap16(2, 1, {0xFF0000, 0x00FF00})); },
       {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00}},
      {"stretchblt xor onto the ground",
       [](TWmfWriter& w) { w.StretchBlt({0, 0, 4, 2}, {0, 0, 1, 1}, MakeBitmap16(1, 1, {0xFFFFFF}), mf::SRCINVERT); },
       [](TUemfWmfWriter& w) { w.StretchBlt({0, 0, 4, 2}, {0, 0, 1, 1}, MakeBitmap16(1, 1, {0xFFFFFF}), mf::SRCINVERT); },
       std::vector<uint32_t>(8, 0xCC9966)},
      {"bitblt of one bit: text and background colours",
       [](TWmfWriter& w) {
         w.SetTextColor(ColorRef(255, 0, 0));
         w.SetBkColor(ColorRef(0, 0, 255));
         w.BitBlt({0, 0, 4, 2}, {0, 0}, MakeMonoBitmap16({"0110", "1001"}));
       },
       nullptr,
       {0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF}},
      {"bitblt without a bitmap: the brush xor the ground",
       [](TWmfWriter& w) {
         w.SelectObject(w.CreateBrush(mf::BS_SOLID, ColorRef(255, 255, 255)));
         w.PatternBlt({0, 0, 2, 2}, mf::PATINVERT);
       },
       nullptr,
       {0xCC9966, 0xCC9966, 0x336699, 0x336699, 0xCC9966, 0xCC9966, 0x336699, 0x336699}},
  };
  for (const Case& c : cases)
    for (int writer = 0; writer < (c.uemf ? 2 : 1); ++writer) {
      SCOPED_TRACE(::testing::Message() << c.name << (writer ? ", libuemf" : ", our writer"));
      std::vector<uint8_t> bytes;
      if (writer) {
        TUemfWmfWriter w({0, 0, 4, 2}, 96);
        Ground(w, 4, ground);
        c.uemf(w);
        bytes = w.Finish();
      } else {
        TWmfWriter w({0, 0, 4, 2}, 96);
        Ground(w, 4, ground);
        c.ours(w);
        bytes = w.Finish();
      }
      bool ok = false;
      const auto b = Played(bytes, 40, 20, nullptr, nullptr, &ok);
      EXPECT_TRUE(ok);
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Cell(*b, i % 4, i / 4), 0xFF000000 | c.want[size_t(i)]) << "cell " << i % 4 << "," << i / 4;
    }
}

// Pattern brushes of a device bitmap tile it pixel for pixel from the device's origin:
// DIBCREATEPATTERNBRUSH of the style BS_PATTERN, and CREATEPATTERNBRUSH (one bit a
// pixel there in the text and background colours).
TEST(MetafileWindowsBitmaps, PatternBrushesOfADeviceBitmap) {
  const TBitmap16 colour = MakeBitmap16(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00});
  struct Case {
    const char* name;
    std::function<uint16_t(TWmfWriter&)> ours;
    std::function<uint16_t(TUemfWmfWriter&)> uemf;
    std::array<uint32_t, 4> tile;
  } cases[] = {
      {"dib pattern brush of a device bitmap", [&](TWmfWriter& w) { return w.CreateDibPatternBrush(colour); },
       [&](TUemfWmfWriter& w) { return w.CreateDibPatternBrush(colour); }, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}},
      {"pattern brush of one bit",
       [](TWmfWriter& w) {
         w.SetTextColor(ColorRef(255, 0, 0));
         w.SetBkColor(ColorRef(0, 0, 255));
         return w.CreatePatternBrush(MakeMonoBitmap16({"01", "10"}));
       },
       nullptr, {0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000}},
  };
  for (const Case& c : cases)
    for (int writer = 0; writer < (c.uemf ? 2 : 1); ++writer) {
      SCOPED_TRACE(::testing::Message() << c.name << (writer ? ", libuemf" : ", our writer"));
      std::vector<uint8_t> bytes;
      if (writer) {
        TUemfWmfWriter w({0, 0, 40, 20}, 96);
        w.SelectObject(c.uemf(w));
        w.SelectObject(w.CreatePen(mf::PS_NULL, 0, 0));
        w.Rectangle({0, 0, 41, 21});
        bytes = w.Finish();
      } else {
        TWmfWriter w({0, 0, 40, 20}, 96);
        w.SelectObject(c.ours(w));
        w.SelectObject(w.CreatePen(mf::PS_NULL, 0, 0));
        w.Rectangle({0, 0, 41, 21});
        bytes = w.Finish();
      }
      bool ok = false;
      const auto b = Played(bytes, 40, 20, nullptr, nullptr, &ok);
      EXPECT_TRUE(ok);
      for (int y = 4; y < 8; ++y)
        for (int x = 10; x < 14; ++x)
          EXPECT_EQ(b->Pixel(x, y), 0xFF000000 | c.tile[size_t(y % 2) * 2 + size_t(x % 2)]) << x << "," << y;
    }
}

// ---- goldens ---------------------------------------------------------------------

constexpr int kBitmapTolerance = 2;

// The four transfers at a size a person can look at, on a striped ground: a picture
// masked onto it (when masked), the picture turned and slanted, a translucent fade and a
// sprite whose magenta is left out.
template <class W> std::vector<uint8_t> TransfersScene(W&& w, bool masked) {
  // A checkerboard of 20-unit squares.
  w.SelectObject(mf::NULL_PEN);
  w.CreateBrush(1, mf::BS_SOLID, ColorRef(0xE0, 0xE0, 0xE0));
  w.SelectObject(1);
  w.Rectangle({0, 0, 161, 101});
  w.CreateBrush(2, mf::BS_SOLID, ColorRef(0x60, 0x80, 0xA0));
  w.SelectObject(2);
  for (int y = 0; y < 5; ++y)
    for (int x = y % 2; x < 8; x += 2) w.Rectangle({x * 20, y * 20, x * 20 + 21, y * 20 + 21});
  // A 16 x 16 picture: a red disc on a yellow square with a blue corner.
  std::vector<uint32_t> picture, fade, sprite;
  std::vector<std::string> discMask;
  for (int y = 0; y < 16; ++y) {
    std::string row;
    for (int x = 0; x < 16; ++x) {
      const bool disc = (x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 36;
      picture.push_back(disc ? 0xD02020 : x + y < 8 ? 0x2040C0 : 0xF0D040);
      row += disc ? '1' : '0';
      const uint32_t a = uint32_t(x * 255 / 15);  // premultiplied green, fading in from the left
      fade.push_back((a << 24) | ((a * 160 / 255) << 8));
      sprite.push_back(disc ? (x < 8 ? 0x20A020 : 0x106010) : 0xFF00FF);
    }
    discMask.push_back(row);
  }
  if constexpr (std::is_same_v<std::decay_t<W>, TEmfWriter>)
    if (masked)
      w.MaskBlt({8, 8, 24, 24}, {0, 0}, MakeDib(16, 16, picture), {0, 0}, MakeMonoDib(discMask),
                mf::MakeRop4(mf::SRCCOPY, 0x00AA0029));
  w.PlgBlt({{{48, 4}, {62, 12}, {40, 18}}}, {0, 0, 16, 16}, MakeDib(16, 16, picture));
  w.AlphaBlend({72, 8, 104, 40}, {0, 0, 16, 16}, MakeDib(16, 16, fade, 32), 200, uint8_t(mf::AC_SRC_ALPHA));
  w.TransparentBlt({112, 8, 152, 48}, {0, 0, 16, 16}, MakeDib(16, 16, sprite), ColorRef(255, 0, 255));
  return w.Finish();
}

// libuemf writes the scene but for its masked blit (see above), and plays the same.
TEST(MetafileBitmapGoldens, Transfers) {
  // The library writes the reference device's size in millimetres alone.
  TEmfHeaderInfo frame = PixelFrame(160, 100);
  frame.DeviceMicrometres = {frame.DeviceMillimetres.X * 1000, frame.DeviceMillimetres.Y * 1000};
  const auto b = Played(TransfersScene(TEmfWriter(frame), true), 320, 200);
  const TGoldenResult r = CompareWithGolden(*b, "metafile/transfers", kBitmapTolerance);
  EXPECT_TRUE(r.Matches) << r.Message;
  const auto ours = Played(TransfersScene(TEmfWriter(frame), false), 320, 200);
  const auto uemf = Played(TransfersScene(TUemfEmfWriter(frame), false), 320, 200);
  EXPECT_TRUE(SamePixels(*ours, *uemf)) << PixelDifference(*uemf, *ours);
}

// The older Windows bitmap records: a device bitmap blitted and stretched, and a brush
// of one tiled under them.
template <class W> std::vector<uint8_t> DeviceBitmapScene(W&& w) {
  std::vector<uint32_t> tile, picture;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tile.push_back((x + y) % 4 < 2 ? 0xF0C080 : 0x8060C0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) picture.push_back(x < 4 ? 0xC03030 : x < 8 ? 0xF0F0F0 : 0x3050C0);
  w.SelectObject(w.CreateDibPatternBrush(MakeBitmap16(8, 8, tile)));
  w.Rectangle({4, 4, 156, 96});
  w.BitBlt({16, 16, 28, 28}, {0, 0}, MakeBitmap16(12, 12, picture));
  w.StretchBlt({48, 16, 144, 80}, {0, 0, 12, 12}, MakeBitmap16(12, 12, picture));
  return w.Finish();
}

TEST(MetafileBitmapGoldens, DeviceBitmaps) {
  for (int writer = 0; writer < 2; ++writer) {
    SCOPED_TRACE(writer ? "libuemf" : "our writer");
    const auto bytes = writer ? DeviceBitmapScene(TUemfWmfWriter({0, 0, 160, 100}, 96))
                              : DeviceBitmapScene(TWmfWriter({0, 0, 160, 100}, 96));
    const auto b = Played(bytes, 320, 200);
    const TGoldenResult r = CompareWithGolden(*b, "metafile/device_bitmaps", kBitmapTolerance);
    EXPECT_TRUE(r.Matches) << r.Message;
  }
}

}  // namespace
}  // namespace orv
