/*
 * Keeps one program-wide polygon style, created on first use, and copies its fill, outline and
 * stipple values into a polygon through its setters.
 */
#include "panels/frames/default_polygon_style.h"

#include "shapes/polygon_shape.h"

namespace orv {

DefaultPolygonStyle& DefaultPolygonStyle::RunDefaults() {
  static DefaultPolygonStyle style;
  return style;
}

// Assigns over the one object, so references taken earlier stay valid and see the defaults.
void DefaultPolygonStyle::Reset() { RunDefaults() = DefaultPolygonStyle(); }

void ApplyDefaultPolygonStyle(TdtpPolygonShape* shape) {
  if (!shape) return;
  const DefaultPolygonStyle& style = DefaultPolygonStyle::RunDefaults();
  shape->SetFillAlpha(style.FillAlpha);
  shape->SetUseFill(style.UseFill);
  shape->SetUseOutline(style.UseOutline);
  shape->SetFillColor(style.FillColor);
  shape->SetOutlineColor(style.OutlineColor);
  shape->SetOutlineWidth(style.OutlineWidth);
  shape->SetStippleSize(static_cast<float>(style.StippleSize));
}

}  // namespace orv
