// What the decoration and filter effects share about their numbers: the scale of
// sizes entered in screen units, rounding to whole pixels, and the limits that keep
// values read from a file from asking for pictures no machine can hold.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/device_context.h"
#include "platform/gfx/bitmap32.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/xml/xml.h"

namespace orv {

// Sizes entered in screen-like units (blur radii, widths) are scaled by the output's
// dots per mm over this, so that an effect looks the same at every resolution.
constexpr double ScreenDpm = 13.6333332061768;

inline double ScreenScale(const TDeviceContext& device) { return double(device.Dpm) / ScreenDpm; }

// To the nearest integer, halves to even, held in the int32 range (0 for NaN).
inline int32_t RoundPixels(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// Distances and radii from a file, in mm, are held to this: a shadow or frame a metre
// wide is no picture anybody made, and past it the shape's bitmap would not fit.
constexpr double MaxEffectMillimetres = 500;

// Angles and blur widths read from a file are held to what any picture could use.
constexpr double MaxEffectFilterValue = 1e6;
// Percentages read from a file are held here: past it every window is empty anyway,
// and the pixel arithmetic stays far from overflowing.
constexpr double MaxEffectPercent = 100000;

// A float element: def when absent or not a number, else held to [lo, hi].
inline float ReadBoundedFloat(TXmlNode node, const std::string& name, double def, double lo, double hi) {
  const double v = node.ReadFloat(name, def);
  if (std::isnan(v)) return static_cast<float>(def);
  return static_cast<float>(std::clamp(v, lo, hi));
}

inline float ReadMillimetres(TXmlNode node, const std::string& name, double def) {
  return ReadBoundedFloat(node, name, def, -MaxEffectMillimetres, MaxEffectMillimetres);
}

// fn(y) for every row of [top, bottom): on the row workers, or one row after another
// when the fast path is held off, so that a test can hold the two against each other.
template <class F>
void EffectRows(int32_t top, int32_t bottom, F&& fn) {
  if (FastPathOn(fpEffectRows)) {
    ParallelRows(top, bottom, fn);
  } else {
    for (int32_t y = top; y < bottom; ++y) fn(y);
  }
}

// dst := a copy of src's pixels (and its size), the rows copied on the row workers:
// the effects copy whole pages, where one thread copying would hold the rest up.
inline void CopyPixels(TBitmap32& dst, const TBitmap32& src) {
  dst.SetSize(src.Width(), src.Height());
  const size_t row = size_t(src.Width()) * sizeof(TColor32);
  EffectRows(0, src.Height(), [&](int32_t y) { std::memcpy(dst.ScanLine(y), src.ScanLine(y), row); });
  dst.Changed();
}

}  // namespace orv
