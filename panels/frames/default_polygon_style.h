// The style every new polygon shape is given: the fill and outline the user chose last in
// a polygon frame. It lives for the run only and is never stored.
#pragma once

#include "platform/ui/color.h"

namespace orv {

class TdtpPolygonShape;

struct DefaultPolygonStyle {
  int FillAlpha = 255;
  bool UseFill = true;
  bool UseOutline = true;
  TColor FillColor = clBlue;
  TColor OutlineColor = clBlack;
  float OutlineWidth = 0.5f;  // mm
  int StippleSize = 2;        // the outline style's index: solid

  // The run's values, changed by the polygon frames' controls.
  static DefaultPolygonStyle& RunDefaults();
  // Back to the start values (for tests, which share one run).
  static void Reset();
};

// Gives shape the run's default style, through its setters; nullptr does nothing. Lines
// keep their own style and are not given it.
void ApplyDefaultPolygonStyle(TdtpPolygonShape* shape);

}  // namespace orv
