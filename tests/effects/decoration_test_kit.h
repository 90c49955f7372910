// A shape placed for one effect's Apply: w x h mm painted at dpm dots per mm with a
// margin (mm) on every side, its paint transform and stored margins set to match.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "effects/effect_shape.h"
#include "effects/effect_values.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "tests/support/compare.h"

namespace orv::test {

// The margins (left, top, right, bottom) an effect adds to none.
inline std::array<float, 4> MarginsOf(const TdtpEffect& e) {
  float l = 0, t = 0, r = 0, b = 0;
  e.ExpandMargins(l, t, r, b);
  return {l, t, r, b};
}
using TMargins = std::array<float, 4>;

struct TPlacedShape {
  TPlacedShape(float w, float h, float dpm, float margin = 0) : Margin(margin) {
    Shape.SetDocBounds(0, 0, w, h);
    Shape.SetStoredCurb(margin);
    TdtpTransform m;
    m.m00 = m.m11 = dpm;
    m.tx = m.ty = double(margin) * dpm;
    Device.PaintTransform = m;
    Device.Dpm = Device.OutputDpm = dpm;
  }
  // The bitmap of the shape with its margin, clear, with the shape's own rectangle
  // filled with fill.
  TBitmap32& Bitmap(TColor32 fill) {
    const float dpm = Device.Dpm;
    Picture.SetSize(RoundPixels((Shape.DocWidth() + 2 * Margin) * dpm),
                    RoundPixels((Shape.DocHeight() + 2 * Margin) * dpm));
    Picture.Clear(0);
    const TPoint a = Device.MapToPaint({0, 0}), b = Device.MapToPaint({Shape.DocWidth(), Shape.DocHeight()});
    Picture.FillRect({a.X, a.Y, b.X, b.Y}, fill);
    return Picture;
  }
  template <class T>
  T& Add() {
    auto e = std::make_unique<T>();
    T& r = *e;
    Shape.AddEffect(std::move(e));
    return r;
  }
  void Apply(TdtpEffect& e) { e.Apply(Picture, Device); }

  float Margin;
  TdtpEffectShape Shape;
  TDeviceContext Device;
  TBitmap32 Picture;
};

// render() (a new bitmap of what an effect made) with the plain loops on one worker
// against the row workers' passes on 1 and on 8: the same pixels each time.
template <class Render>
void ExpectRowsMatchThePlainLoops(Render&& render, const std::string& what) {
  auto run = [&](bool fast, int workers) {
    TFastPathScope path(fpEffectRows, fast);
    TRowWorkerCountScope count(workers);
    return render();
  };
  const auto plain = run(false, 1);
  EXPECT_TRUE(SamePixels(*plain, *run(true, 1))) << what;
  EXPECT_TRUE(SamePixels(*plain, *run(true, 8))) << what;
}

}  // namespace orv::test
