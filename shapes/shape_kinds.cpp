#include "shapes/shape_kinds.h"

#include <mutex>

#include "effects/effect_registry.h"
#include "engine/shape_registry.h"
#include "shapes/freehand_shape.h"
#include "shapes/group_shape.h"
#include "shapes/line_shape.h"
#include "shapes/outline_text.h"
#include "shapes/polygon_shape.h"
#include "shapes/projective_text.h"
#include "shapes/text_shape.h"

namespace orv {

void RegisterShapeKinds() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEffectKinds();
    RegisterShapeClass<TdtpGroupShape>();
    // Raster text kinds.
    RegisterShapeClass<TdtpTextShape>();
    RegisterShapeClass<TdtpMemoShape>();
    // Outline text kinds (the shape reader turns a stored polygon text into a curved one).
    RegisterShapeClass<TdtpPolygonText>();
    RegisterShapeClass<TdtpPolygonMemo>();
    RegisterShapeClass<TdtpCurvedText>();
    RegisterShapeClass<TdtpWavyText>();
    RegisterShapeClass<TdtpProjectiveText>();
    // The vector shapes: polygons and the fixed figures, lines, freehand drawings.
    RegisterShapeClass<TdtpPolygonShape>();
    RegisterShapeClass<TdtpEllipseShape>();
    RegisterShapeClass<TdtpRectangleShape>();
    RegisterShapeClass<TdtpTriangleShape>();
    RegisterShapeClass<TdtpRoundRectShape>();
    RegisterShapeClass<TdtpStarShape>();
    RegisterShapeClass<TdtpLineShape>();
    RegisterShapeClass<TdtpFreehandShape>();
  });
}

}  // namespace orv
