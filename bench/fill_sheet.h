// The sheet the shape fill is timed and checked on: 60 ellipses, stars and rounded
// rectangles in mm on an A4 page, filled even-odd in one colour without outlines.
#pragma once

#include <memory>
#include <random>
#include <vector>

#include "shapes/polygon_shape.h"

namespace orv {

inline std::vector<std::unique_ptr<TdtpPolygonShape>> FillSheetShapes(uint8_t alpha) {
  std::vector<std::unique_ptr<TdtpPolygonShape>> shapes;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> size(25, 60), x(0, 150), y(0, 240);
  for (int i = 0; i < 60; ++i) {
    std::unique_ptr<TdtpPolygonShape> s;
    if (i % 3 == 0) s = std::make_unique<TdtpEllipseShape>();
    else if (i % 3 == 1) s = std::make_unique<TdtpStarShape>();
    else s = std::make_unique<TdtpRoundRectShape>();
    const float w = size(rng);
    s->SetDocBounds(x(rng), y(rng), w, w * 0.8f);
    s->SetUseOutline(false);
    s->SetFillColor(TColorFromBits(0x2050C0));
    s->SetFillAlpha(alpha);
    shapes.push_back(std::move(s));
  }
  return shapes;
}

}  // namespace orv
