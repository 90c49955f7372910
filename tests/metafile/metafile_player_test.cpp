#include "platform/metafile/metafile_player.h"

#include <gtest/gtest.h>

#include "tests/metafile/scene.h"
#include "tests/support/golden.h"
#include "tests/support/metafile_writer.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

using namespace test;

constexpr uint32_t Red = ColorRef(255, 0, 0), Green = ColorRef(0, 255, 0), Blue = ColorRef(0, 0, 255);

// The probe scenes are written out so that a person can look at them.
void Keep(const TBitmap32& b, const std::string& name) { WriteTestPng(b, "metafile/" + name); }

TEST(MetafilePlayer, RectangleAndOverrides) {
  TEmfWriter w(PixelFrame(60, 50));
  w.CreateBrush(1, mf::BS_SOLID, Red);
  w.SelectObject(1);
  w.CreatePen(2, mf::PS_SOLID, 3, Blue);
  w.CreatePen(3, mf::PS_SOLID, 3, 0);
  w.SelectObject(3);
  w.Rectangle({10, 10, 50, 40});
  w.SelectObject(2);  // the picture's own pen, for the second figure
  w.Rectangle({20, 20, 40, 30});
  const auto bytes = w.Finish();

  const auto plain = Played(bytes, 60, 50);
  Keep(*plain, "overrides_plain");
  EXPECT_EQ(Rgb(plain->Pixel(15, 15)), 0xFF0000u);
  EXPECT_EQ(Rgb(plain->Pixel(10, 25)), 0u);
  EXPECT_EQ(Rgb(plain->Pixel(20, 25)), 0x0000FFu);   // its own blue pen
  EXPECT_EQ(plain->Pixel(5, 5), 0u);                  // outside: transparent

  const TMetafileBrush green{TMetafileBrushStyle::Solid, clBlack32 | 0x00FF00};
  const TMetafilePen red{TMetafilePenStyle::Solid, 3, 0xFFFF0000, TMetafileRop2::CopyPen};
  const auto over = Played(bytes, 60, 50, &red, &green);
  Keep(*over, "overrides_on");
  EXPECT_EQ(Rgb(over->Pixel(15, 15)), 0x00FF00u);
  EXPECT_EQ(Rgb(over->Pixel(10, 25)), 0xFF0000u);
  EXPECT_EQ(Rgb(over->Pixel(20, 25)), 0xFF0000u);  // also where the picture picks its own pen
  EXPECT_EQ(over->Pixel(5, 5), 0u);
}

// The caller's brush may be hatched or tile a bitmap of its own, as the picture's may.
TEST(MetafilePlayer, OverrideHatchAndPatternBrushes) {
  TEmfWriter w(PixelFrame(32, 32));
  w.SelectObject(mf::NULL_PEN);
  w.SetBkMode(mf::TRANSPARENT);
  w.Rectangle({0, 0, 32, 32});
  const auto bytes = w.Finish();
  TBitmap32 tile(2, 1);
  tile.SetPixel(0, 0, 0xFFFF0000);
  tile.SetPixel(1, 0, 0xFF0000FF);
  const TMetafileBrush pattern{TMetafileBrushStyle::Pattern, clWhite32, THatch::Horizontal, &tile};
  const auto p = Played(bytes, 32, 32, nullptr, &pattern);
  EXPECT_EQ(Rgb(p->Pixel(10, 10)), 0xFF0000u);
  EXPECT_EQ(Rgb(p->Pixel(11, 10)), 0x0000FFu);
  const TMetafileBrush hatch{TMetafileBrushStyle::Hatched, 0xFF00FF00, THatch::Vertical, nullptr};
  const auto h = Played(bytes, 32, 32, nullptr, &hatch);
  EXPECT_EQ(Rgb(h->Pixel(7, 10)), 0x00FF00u);
  EXPECT_EQ(h->Pixel(6, 10), 0u);
}

// A pen of width 0 is one device pixel, however far the picture is scaled up.
TEST(MetafilePlayer, HairlinePenStaysOnePixel) {
  TEmfWriter w(PixelFrame(20, 20));
  w.SelectObject(mf::NULL_BRUSH);
  w.CreatePen(1, mf::PS_SOLID, 0, 0);
  w.SelectObject(1);
  w.MoveTo(0, 10);
  w.LineTo(20, 10);
  const TMetafile mf = TMetafile::Decode(w.Finish());
  TBitmap32 b(200, 200);
  PlayMetafile(mf, b, {0, 0, 200, 200});
  int inked = 0;
  for (int y = 0; y < 200; ++y) inked += (b.Pixel(100, y) >> 24) > 0;
  EXPECT_LE(inked, 2);
  EXPECT_GE(inked, 1);
}

TEST(MetafilePlayer, AnisotropicAndIsotropicFrames) {
  for (uint32_t mode : {mf::MM_ANISOTROPIC, mf::MM_ISOTROPIC}) {
    TEmfWriter w(PixelFrame(100, 100));
    w.SetMapMode(mode);
    w.SetWindowExt(200, 100);
    w.SetViewportExt(100, 100);
    w.CreateBrush(1, mf::BS_SOLID, Green);
    w.SelectObject(1);
    w.SelectObject(mf::NULL_PEN);
    w.Rectangle({0, 0, 200, 100});
    const auto b = Played(w.Finish(), 100, 100);
    Keep(*b, mode == mf::MM_ISOTROPIC ? "isotropic" : "anisotropic");
    EXPECT_EQ(Rgb(b->Pixel(50, 25)), 0x00FF00u);
    // Stretched, the window fills the square; kept square, it fills the top half.
    EXPECT_EQ(b->Pixel(50, 75) != 0, mode == mf::MM_ANISOTROPIC) << mode;
  }
}

TEST(MetafilePlayer, FixedMapModeTurnsYUp) {
  TEmfWriter w(PixelFrame(96, 96));  // 96 px is 25.4 mm
  w.SetMapMode(mf::MM_LOMETRIC);     // 0.1 mm, y up
  w.CreateBrush(1, mf::BS_SOLID, Blue);
  w.SelectObject(1);
  w.SelectObject(mf::NULL_PEN);
  w.Rectangle({0, -127, 127, -254});  // the lower left quarter
  const auto b = Played(w.Finish(), 96, 96);
  EXPECT_EQ(Rgb(b->Pixel(24, 72)), 0x0000FFu);
  EXPECT_EQ(b->Pixel(72, 24), 0u);
  EXPECT_EQ(b->Pixel(24, 24), 0u);
}

TEST(MetafilePlayer, TurnedWorldTransform) {
  TEmfWriter w(PixelFrame(100, 100));
  // A quarter turn about (50, 50): x' = 100 - y, y' = x.
  w.SetWorldTransform({0, 1, -1, 0, 100, 0});
  w.CreateBrush(1, mf::BS_SOLID, Red);
  w.SelectObject(1);
  w.SelectObject(mf::NULL_PEN);
  w.Rectangle({10, 10, 90, 30});  // a wide bar at the top becomes a tall one at the right
  const auto b = Played(w.Finish(), 100, 100);
  Keep(*b, "world_turned");
  EXPECT_EQ(Rgb(b->Pixel(80, 50)), 0xFF0000u);
  EXPECT_EQ(b->Pixel(50, 20), 0u);
}

TEST(MetafilePlayer, SaveAndRestoreState) {
  TEmfWriter w(PixelFrame(100, 50));
  w.SelectObject(mf::NULL_PEN);
  w.CreateBrush(1, mf::BS_SOLID, Red);
  w.CreateBrush(2, mf::BS_SOLID, Blue);
  w.SelectObject(1);
  w.SaveDC();
  w.SelectObject(2);
  w.SetWindowOrg(-50, 0);  // moves what follows 50 px right
  w.Rectangle({0, 0, 40, 40});
  w.RestoreDC(-1);
  w.Rectangle({0, 0, 40, 40});  // red again, back at the left
  const auto b = Played(w.Finish(), 100, 50);
  Keep(*b, "save_restore");
  EXPECT_EQ(Rgb(b->Pixel(70, 20)), 0x0000FFu);
  EXPECT_EQ(Rgb(b->Pixel(20, 20)), 0xFF0000u);
}

TEST(MetafilePlayer, EvenOddAgainstWinding) {
  for (uint32_t mode : {mf::ALTERNATE, mf::WINDING}) {
    TEmfWriter w(PixelFrame(100, 100));
    w.SetPolyFillMode(mode);
    w.CreateBrush(1, mf::BS_SOLID, Red);
    w.SelectObject(1);
    w.SelectObject(mf::NULL_PEN);
    // Two squares turning the same way: the inner one is a hole only by even-odd.
    w.PolyPolygon({{{10, 10}, {90, 10}, {90, 90}, {10, 90}}, {{30, 30}, {70, 30}, {70, 70}, {30, 70}}});
    const auto b = Played(w.Finish(), 100, 100);
    Keep(*b, mode == mf::WINDING ? "fill_winding" : "fill_alternate");
    EXPECT_EQ(Rgb(b->Pixel(20, 20)), 0xFF0000u);
    EXPECT_EQ(b->Pixel(50, 50) != 0, mode == mf::WINDING) << mode;
  }
}

TEST(MetafilePlayer, HatchedAndPatternBrushes) {
  TEmfWriter w(PixelFrame(64, 32));
  w.SelectObject(mf::NULL_PEN);
  w.SetBkMode(mf::TRANSPARENT);
  w.CreateBrush(1, mf::BS_HATCHED, Blue, mf::HS_CROSS);
  w.SelectObject(1);
  w.Rectangle({0, 0, 32, 32});
  w.CreateDibPatternBrush(2, MakeDib(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000}));
  w.SelectObject(2);
  w.Rectangle({32, 0, 64, 32});
  const auto b = Played(w.Finish(), 64, 32);
  Keep(*b, "brushes");
  // The cross hatch lies on the last row and column of every 8 x 8 cell.
  EXPECT_EQ(Rgb(b->Pixel(7, 3)), 0x0000FFu);
  EXPECT_EQ(Rgb(b->Pixel(3, 15)), 0x0000FFu);
  EXPECT_EQ(b->Pixel(3, 3), 0u);  // transparent background
  // The pattern tiles from the device origin.
  EXPECT_EQ(Rgb(b->Pixel(40, 10)), 0xFF0000u);
  EXPECT_EQ(Rgb(b->Pixel(41, 10)), 0x00FF00u);
  EXPECT_EQ(Rgb(b->Pixel(41, 11)), 0xFF0000u);
}

TEST(MetafilePlayer, OpaqueHatchBackground) {
  TEmfWriter w(PixelFrame(16, 16));
  w.SelectObject(mf::NULL_PEN);
  w.SetBkColor(Green);
  w.CreateBrush(1, mf::BS_HATCHED, Blue, mf::HS_HORIZONTAL);
  w.SelectObject(1);
  w.Rectangle({0, 0, 16, 16});
  const auto b = Played(w.Finish(), 16, 16);
  EXPECT_EQ(Rgb(b->Pixel(3, 7)), 0x0000FFu);
  EXPECT_EQ(Rgb(b->Pixel(3, 3)), 0x00FF00u);
}

TEST(MetafilePlayer, StretchedTwoByTwoDib) {
  for (bool wmf : {false, true}) {
    const TDib dib = MakeDib(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    std::vector<uint8_t> bytes;
    if (wmf) {
      TWmfWriter w({0, 0, 80, 80}, 96);
      w.StretchDIB({20, 20, 60, 60}, {0, 0, 2, 2}, dib);
      bytes = w.Finish();
    } else {
      TEmfWriter w(PixelFrame(80, 80));
      w.StretchDIBits({20, 20, 60, 60}, {0, 0, 2, 2}, dib);
      bytes = w.Finish();
    }
    const auto b = Played(bytes, 80, 80);
    Keep(*b, wmf ? "dib_wmf" : "dib_emf");
    EXPECT_EQ(Rgb(b->Pixel(30, 30)), 0xFF0000u) << wmf;  // top left
    EXPECT_EQ(Rgb(b->Pixel(50, 30)), 0x00FF00u) << wmf;
    EXPECT_EQ(Rgb(b->Pixel(30, 50)), 0x0000FFu) << wmf;
    EXPECT_EQ(Rgb(b->Pixel(50, 50)), 0xFFFFFFu) << wmf;
    EXPECT_EQ(b->Pixel(10, 10), 0u) << wmf;
  }
}

TEST(MetafilePlayer, RasterOperationsOfBlits) {
  const TDib dib = MakeDib(1, 1, {0xFF00FF00});
  TEmfWriter w(PixelFrame(40, 10));
  w.SelectObject(mf::NULL_PEN);
  w.CreateBrush(1, mf::BS_SOLID, Red);
  w.SelectObject(1);
  w.Rectangle({0, 0, 40, 10});
  w.StretchDIBits({0, 0, 10, 10}, {0, 0, 1, 1}, dib, mf::SRCPAINT);   // red | green
  w.StretchDIBits({10, 0, 20, 10}, {0, 0, 1, 1}, dib, mf::SRCAND);    // red & green
  w.StretchDIBits({20, 0, 30, 10}, {0, 0, 1, 1}, dib, mf::SRCINVERT); // red ^ green
  w.StretchDIBits({30, 0, 40, 10}, {0, 0, 1, 1}, dib, mf::WHITENESS);
  const auto b = Played(w.Finish(), 40, 10);
  EXPECT_EQ(Rgb(b->Pixel(5, 5)), 0xFFFF00u);
  EXPECT_EQ(Rgb(b->Pixel(15, 5)), 0x000000u);
  EXPECT_EQ(Rgb(b->Pixel(25, 5)), 0xFFFF00u);
  EXPECT_EQ(Rgb(b->Pixel(35, 5)), 0xFFFFFFu);
}

TEST(MetafilePlayer, Clipping) {
  TEmfWriter w(PixelFrame(100, 100));
  w.SelectObject(mf::NULL_PEN);
  w.CreateBrush(1, mf::BS_SOLID, Red);
  w.SelectObject(1);
  w.SaveDC();
  w.IntersectClipRect({10, 10, 50, 50});
  w.ExcludeClipRect({20, 20, 30, 30});
  w.Rectangle({0, 0, 100, 100});
  w.RestoreDC(-1);
  // A region clip (device pixels) and a clip path (an ellipse) on the right half.
  w.ExtSelectClipRgn({{60, 0, 100, 40}}, mf::RGN_COPY);
  w.CreateBrush(2, mf::BS_SOLID, Blue);
  w.SelectObject(2);
  w.Rectangle({50, 0, 100, 100});
  w.ExtSelectClipRgn({}, mf::RGN_COPY);
  w.BeginPath();
  w.Ellipse({60, 60, 100, 100});
  w.EndPath();
  w.SelectClipPath(mf::RGN_COPY);
  w.Rectangle({50, 50, 100, 100});
  const auto b = Played(w.Finish(), 100, 100);
  Keep(*b, "clipping");
  EXPECT_EQ(Rgb(b->Pixel(15, 15)), 0xFF0000u);
  EXPECT_EQ(b->Pixel(25, 25), 0u);  // excluded
  EXPECT_EQ(b->Pixel(5, 5), 0u);    // outside the clip rectangle
  EXPECT_EQ(b->Pixel(70, 5) != 0 && Rgb(b->Pixel(70, 5)) == 0x0000FFu, true);
  EXPECT_EQ(b->Pixel(55, 45), 0u);  // outside the region
  EXPECT_EQ(Rgb(b->Pixel(80, 80)), 0x0000FFu);
  EXPECT_EQ(b->Pixel(62, 62), 0u);  // outside the ellipse, inside its box
}

TEST(MetafilePlayer, TextAbInLiberationSans) {
  UseTestFonts();
  TEmfWriter w(PixelFrame(100, 60));
  w.CreateFont(1, -40, u"Liberation Sans");
  w.SelectObject(1);
  w.SetTextColor(Blue);
  w.SetBkMode(mf::TRANSPARENT);
  w.SetTextAlign(mf::TA_BASELINE);
  w.ExtTextOutW({10, 45}, u"Ab");
  const auto b = Played(w.Finish(), 100, 60);
  Keep(*b, "text_ab");
  // Ink lies above the baseline, starts near the reference point and spans about the
  // advances of "Ab" at a 40-pixel em (0.667 + 0.556 em).
  int left = 100, right = -1, top = 60, bottom = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x)
      if ((b->Pixel(x, y) >> 24) > 128) {
        EXPECT_EQ(Rgb(b->Pixel(x, y)), 0x0000FFu);
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_NEAR(left, 10, 2);
  EXPECT_NEAR(right, 10 + 0.667 * 40 + 0.556 * 40, 5);
  EXPECT_NEAR(bottom, 44, 1);    // the baseline
  EXPECT_NEAR(top, 45 - 29, 2);  // cap height of about 0.72 em
  // The counter of the "b" stays empty.
  EXPECT_EQ(b->Pixel(10 + 27 + 11, 36) >> 24, 0u);
}

// The ink box of what is not transparent.
TRect InkBox(const TBitmap32& b) {
  TRect r{b.Width(), b.Height(), -1, -1};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if ((b.Pixel(x, y) >> 24) > 128) r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x), std::max(r.Bottom, y)};
  return r;
}

// Text under a mapping that stretches x: the letters keep their shape (the height maps
// by the vertical scale); a width in the font narrows them; a positive height is the
// cell, a negative one the em; the alignment picks the reference point.
TEST(MetafilePlayer, TextSizeAndReferencePoint) {
  UseTestFonts();
  auto text = [](uint32_t mapMode, int32_t height, int32_t width, uint32_t align) {
    TEmfWriter w(PixelFrame(200, 60));
    if (mapMode == mf::MM_ANISOTROPIC) {
      w.SetMapMode(mf::MM_ANISOTROPIC);
      w.SetWindowExt(400, 60);  // two logical units a pixel across, one down
      w.SetViewportExt(200, 60);
    }
    const int32_t x = mapMode == mf::MM_ANISOTROPIC ? 200 : 100;
    w.CreateFont(1, height, u"Liberation Sans", mf::FW_NORMAL, false, 0, width);
    w.SelectObject(1);
    w.SetBkMode(mf::TRANSPARENT);
    w.SetTextAlign(align | mf::TA_BASELINE);
    w.ExtTextOutW({x, 50}, u"HH");
    return InkBox(*Played(w.Finish(), 200, 60));
  };
  const TRect plain = text(mf::MM_TEXT, -40, 0, mf::TA_LEFT);
  EXPECT_NEAR(plain.Left, 100 + 3, 3);
  EXPECT_NEAR(plain.Bottom, 49, 1);
  const TRect stretched = text(mf::MM_ANISOTROPIC, -40, 0, mf::TA_LEFT);
  EXPECT_NEAR(stretched.Width(), plain.Width(), 2);
  EXPECT_NEAR(stretched.Height(), plain.Height(), 1);
  EXPECT_NEAR(stretched.Left, plain.Left, 1);
  const TRect narrow = text(mf::MM_TEXT, -40, 9, mf::TA_LEFT);  // about half the face's average width
  EXPECT_LT(narrow.Width(), plain.Width() * 0.75);
  EXPECT_NEAR(narrow.Height(), plain.Height(), 1);
  const TRect cell = text(mf::MM_TEXT, 40, 0, mf::TA_LEFT);  // the em is 40 / (ascent + descent)
  EXPECT_NEAR(cell.Height(), plain.Height() / 1.117, 2);
  const TRect centred = text(mf::MM_TEXT, -40, 0, mf::TA_CENTER), right = text(mf::MM_TEXT, -40, 0, mf::TA_RIGHT);
  EXPECT_NEAR((centred.Left + centred.Right) / 2.0, 100, 3);
  EXPECT_NEAR(right.Right, 100 - 3, 3);
}

// A cosmetic pen is one device pixel wide at the pen's full colour.
TEST(MetafilePlayer, CosmeticPenAtFullColour) {
  for (int32_t width : {0, 1}) {
    TEmfWriter w(PixelFrame(20, 20));
    w.CreatePen(1, mf::PS_SOLID, width, ColorRef(0, 128, 255));
    w.SelectObject(1);
    w.MoveTo(2, 10);
    w.LineTo(18, 10);
    w.MoveTo(5, 2);
    w.LineTo(5, 18);
    const auto b = Played(w.Finish(), 20, 20);
    EXPECT_EQ(b->Pixel(12, 10), 0xFF0080FFu) << width;
    EXPECT_EQ(b->Pixel(12, 9), 0u) << width;
    EXPECT_EQ(b->Pixel(12, 11), 0u) << width;
    EXPECT_EQ(b->Pixel(5, 14), 0xFF0080FFu) << width;
  }
}

TEST(MetafilePlayer, WindowsMetafileMatchesEnhanced) {
  TEmfWriter e(PixelFrame(96, 48));
  e.SetMapMode(mf::MM_ANISOTROPIC);
  e.SetWindowExt(960, 480);
  e.SetViewportExt(96, 48);
  TWmfWriter w;
  w.SetMapMode(mf::MM_ANISOTROPIC);
  w.SetWindowOrg(0, 0);
  w.SetWindowExt(960, 480);
  const uint16_t brush = w.CreateBrush(mf::BS_SOLID, Green);
  w.SelectObject(brush);
  const uint16_t pen = w.CreatePen(mf::PS_SOLID, 20, Red);
  w.SelectObject(pen);
  w.Ellipse({100, 50, 860, 430});
  e.CreateBrush(1, mf::BS_SOLID, Green);
  e.SelectObject(1);
  e.CreatePen(2, mf::PS_SOLID, 20, Red);
  e.SelectObject(2);
  e.Ellipse({100, 50, 860, 430});
  const auto be = Played(e.Finish(), 96, 48), bw = Played(w.Finish(), 96, 48);
  Keep(*bw, "wmf_ellipse");
  EXPECT_EQ(Rgb(bw->Pixel(48, 24)), 0x00FF00u);
  EXPECT_EQ(Rgb(bw->Pixel(10, 24)), 0xFF0000u);
  int differ = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 96; ++x) {
      const TColor32 p = be->Pixel(x, y), q = bw->Pixel(x, y);
      for (int s = 0; s < 32; s += 8) differ += std::abs(int((p >> s) & 255) - int((q >> s) & 255)) > 8;
    }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace orv
