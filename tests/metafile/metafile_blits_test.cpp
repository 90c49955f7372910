// Blits onto the player's transparent target: mask and image pairs drawn as one
// translucent bitmap, the raster operations that read the destination, run-length
// bitmaps whole and damaged.
#include <gtest/gtest.h>

#include <functional>

#include "platform/metafile/metafile_player.h"
#include "tests/metafile/scene.h"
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

}  // namespace
}  // namespace orv
