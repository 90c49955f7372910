// A shape's cache put onto the page at the output's resolution: upright, its rows are
// the cache moved by fractions of a pixel and go through the shifted loops; turned,
// through the sampled rows. Either way the page must get the bytes of sampling every
// pixel on its own (the unplanned rows), with the vector loops and without.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/shape.h"
#include "platform/gfx/fast_paths.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

// Fills its cache with noise of every alpha, so that each blend of neighbours shows.
class TNoiseShape : public TdtpShape {
public:
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override {
    const TRect r = GetPaintRect(device);
    for (int32_t y = std::max(0, r.Top); y < std::min(bitmap.Height(), r.Bottom); ++y)
      for (int32_t x = std::max(0, r.Left); x < std::min(bitmap.Width(), r.Right); ++x) {
        uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
        h ^= h >> 13, h *= 0x5bd1e995u, h ^= h >> 15;
        bitmap.SetPixel(x, y, h);
      }
  }
};

TEST(CacheBlit, PageGetsTheBytesOfSampling) {
  struct Case {
    const char* name;
    float left, top, angle;
    int alpha;
  } cases[] = {
      {"upright, between pixels", 3.13f, 4.71f, 0, 255},
      {"upright, translucent", 2.96f, 5.05f, 0, 160},
      {"upright, on whole pixels", 3.0f, 4.0f, 0, 255},
      {"upright, cut by the page's edge", -1.37f, 14.22f, 0, 255},
      {"turned a little", 3.13f, 4.71f, 7.5f, 255},
      {"turned a quarter", 15.4f, 2.33f, 90, 200},
  };
  constexpr float dpm = 10;
  TBitmap32 page(200, 200);
  test::FillRandom(page, 5);
  for (const Case& c : cases) {
    TNoiseShape shape;
    shape.SetDocBounds(c.left, c.top, 7.3f, 5.9f);
    shape.SetDocAngle(c.angle);
    shape.SetMasterAlpha(c.alpha);
    shape.SetAlwaysCache(true);
    auto render = [&](std::optional<TFastPath> off) {
      std::optional<TFastPathScope> scope;
      if (off) scope.emplace(*off, false);
      TDeviceContext device;
      device.Dpm = device.OutputDpm = dpm;
      device.ExactResolution = true;
      TBitmap32 b;
      b.Assign(page);
      shape.Render(b, {0, 0, 20, 20}, device, false);
      return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
    };
    const std::vector<TColor32> sampled = render(fpFastRows);
    ASSERT_TRUE(shape.CacheValid()) << c.name;
    ASSERT_NE(sampled, std::vector<TColor32>(page.Bits(), page.Bits() + page.PixelCount())) << c.name;
    EXPECT_EQ(render(std::nullopt), sampled) << c.name << ", best loops";
    EXPECT_EQ(render(fpWideVectors), sampled) << c.name << ", SSE2 loops";
    EXPECT_EQ(render(fpVectorLoops), sampled) << c.name << ", plain loops";
  }
}

}  // namespace
}  // namespace orv
