// A small card page with an opaque, a rotated, a half-transparent and a mirrored
// shape, a grid and two guides, drawn through the document's screen painting at three
// zoom levels and through the page's device output at 300 dpi, each compared with a
// stored picture. The screen and device paths must also agree with each other.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/document.h"
#include "engine/page.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/fake_host.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

using test::FakeControlHost;
using test::MakeFill;

// Renderings are compared per channel within this many levels: room for the
// floating-point differences of another compiler or processor, far below any
// visible change (a moved edge or a lost shape differs by far more).
constexpr int kGoldenTolerance = 6;
constexpr float kCardWidth = 76.2f, kCardHeight = 50.8f;  // 3 x 2 inches: 900 x 600 at 300 dpi
constexpr float kDpm300 = 300 / 25.4f;

void BuildCard(TdtpDocument& doc, bool withGrid) {
  TdtpPage* page = doc.CurrentPage();
  page->SetIsDefaultPage(false);
  page->SetPageWidth(kCardWidth);
  page->SetPageHeight(kCardHeight);
  page->SetPageColor(0xF4FAFF);  // a warm white (blue in the high byte)
  page->SetGridSize(10);
  page->SetGridColor(0xE0C8A0);
  doc.SetHelperMethod(withGrid ? hmGrid : hmNone);

  page->AddShape(MakeFill(6, 6, 22, 14, 0xFF2050C0));
  auto rotated = MakeFill(32, 8, 24, 14, 0xFFC03020, 0xFFFFD000);
  rotated->SetDocAngle(30);
  page->AddShape(std::move(rotated));
  auto glass = MakeFill(18, 22, 34, 20, 0xFF20A040);
  glass->SetMasterAlpha(128);
  page->AddShape(std::move(glass));
  auto mirrored = MakeFill(58, 30, 14, 14, 0xFF8040A0, 0xFFFFFFFF);
  mirrored->SetMirrored(true);
  page->AddShape(std::move(mirrored));

  TdtpPageGuides* guides = page->Guides();
  guides->SetGuide(guides->Add(true), {0, 25.4f}, {kCardWidth, 25.4f});
  guides->SetGuide(guides->Add(false), {38.1f, 0}, {38.1f, kCardHeight});
  doc.SetGuidesVisible(true);
}

// The client area shows the card with a 4 mm band of desk around it.
void PaintScreen(TdtpDocument& doc, float dpm, TBitmap32& shot) {
  const int32_t w = static_cast<int32_t>(std::nearbyint((kCardWidth + 8) * dpm));
  const int32_t h = static_cast<int32_t>(std::nearbyint((kCardHeight + 8) * dpm));
  // The client area is the whole picture, the page at the document's origin.
  doc.SetBorderStyle(bsNone);
  doc.SetViewStyle(vsNormal);
  FakeControlHost host(doc, w, h);
  doc.SetScreenDpm(dpm);
  doc.SetWindowLeft(-4);
  doc.SetWindowTop(-4);
  host.PaintAll();
  shot.Assign(host.Surface());
}

void DrawDevice(TdtpPage& page, int32_t w, int32_t h, float dpm, TBitmap32& sink) {
  sink.SetSize(w, h);
  sink.Clear(0xFFFFFFFF);
  TCanvas canvas(sink);
  page.DrawToCanvasWithProgress(canvas, {0, 0, w, h}, dpm, 0, false, false);
}

TEST(PageGolden, ScreenAtThreeZoomLevels) {
  struct Case { float dpm; const char* name; } cases[] = {
    {2.0f, "engine/card_screen_50dpi"},
    {4.0f, "engine/card_screen_100dpi"},
    {8.0f, "engine/card_screen_200dpi"},
  };
  for (const auto& c : cases) {
    TdtpDocument doc;
    BuildCard(doc, true);
    doc.SetGuidesToFront(false);
    doc.OnPaintForeground = [](TdtpDocument*, TCanvas*, const TDeviceContext&, const TRect&) {};
    TBitmap32 shot;
    PaintScreen(doc, c.dpm, shot);
    const auto result = test::CompareWithGolden(shot, c.name, kGoldenTolerance);
    EXPECT_TRUE(result.Matches) << result.Message;
  }
}

TEST(PageGolden, DeviceOutputAt300Dpi) {
  TdtpDocument doc;
  BuildCard(doc, true);  // the grid is a screen aid: it must not reach the device
  doc.SetGuidesToFront(true);
  TBitmap32 out;
  DrawDevice(*doc.CurrentPage(), 900, 600, 0, out);
  const auto result = test::CompareWithGolden(out, "engine/card_device_300dpi", kGoldenTolerance);
  EXPECT_TRUE(result.Matches) << result.Message;
}

// Without the screen-only aids, the screen painting at 300 dpi and the device output
// at 300 dpi show the same pixels; the device output of a page large enough to be
// cut into tiles shows no seams either.
TEST(PageGolden, ScreenAndDevicePathsAgree) {
  TdtpDocument doc;
  BuildCard(doc, false);
  doc.SetGuidesToFront(true);
  TBitmap32 device;
  DrawDevice(*doc.CurrentPage(), 900, 600, kDpm300, device);

  const int32_t w = 900, h = 600;
  doc.SetBorderStyle(bsNone);
  doc.SetViewStyle(vsNormal);
  FakeControlHost host(doc, w, h);
  doc.SetScreenDpm(kDpm300);
  doc.SetWindowLeft(0);
  doc.SetWindowTop(0);
  host.PaintAll();
  const int diff = test::MaxChannelDifference(host.Surface(), device);
  EXPECT_GE(diff, 0);
  EXPECT_LE(diff, kGoldenTolerance) << test::WriteTestPng(host.Surface(), "engine/agree_screen") << " "
                                    << test::WriteTestPng(device, "engine/agree_device");
}

TEST(PageGolden, TiledOutputMatchesOneRendering) {
  // An A4 page at 150 dpi is 1240 x 1754 pixels, past the progress path's tile limit,
  // so it is drawn as four tiles; the screen painting renders it in one piece.
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  for (int i = 0; i < 6; ++i) {
    auto s = MakeFill(20 + 25 * i, 30 + 40 * i, 60, 45, 0xFF000000u | (0x3A6FC0u * (i + 1)), 0xFFFFFFFF);
    s->SetDocAngle(15.0f * i);
    if (i % 2) s->SetMasterAlpha(160);
    page->AddShape(std::move(s));
  }
  const float dpm = 150 / 25.4f;
  const int32_t w = static_cast<int32_t>(std::nearbyint(210 * dpm));
  const int32_t h = static_cast<int32_t>(std::nearbyint(297 * dpm));
  int tiles = 0;
  doc.OnProgress = [&](TdtpDocument*, TdtpProgressType type, int, int, float) { tiles += type == ptCreate; };
  TBitmap32 device;
  DrawDevice(*page, w, h, dpm, device);
  EXPECT_EQ(tiles, 4);

  doc.SetHelperMethod(hmNone);
  doc.SetBorderStyle(bsNone);
  doc.SetViewStyle(vsNormal);
  FakeControlHost host(doc, w, h);
  doc.SetScreenDpm(dpm);
  doc.SetWindowLeft(0);
  doc.SetWindowTop(0);
  host.PaintAll();
  const int diff = test::MaxChannelDifference(host.Surface(), device);
  EXPECT_GE(diff, 0);
  EXPECT_LE(diff, kGoldenTolerance) << test::WriteTestPng(host.Surface(), "engine/tiles_screen") << " "
                                    << test::WriteTestPng(device, "engine/tiles_device");
}

}  // namespace
}  // namespace orv
