#include "shapes/shape_kinds.h"

#include <mutex>

#include "effects/effect_registry.h"
#include "engine/shape_registry.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"
#include "shapes/freehand_shape.h"
#include "shapes/group_shape.h"
#include "shapes/line_shape.h"
#include "shapes/metafile_shape.h"
#include "shapes/outline_text.h"
#include "shapes/place_holder.h"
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
    // The photo shapes.
    RegisterShapeClass<TdtpProjectiveBitmap>();
    RegisterShapeClass<TdtpBitmapShape>();
    RegisterShapeClass<TdtpSnapBitmap>();
    RegisterShapeClass<TdtpCropBitmap>();
    // Not a class of the registry: the shape base makes it through its maker.
    InstallPlaceHolder();
    // Cliparts: vector pictures replayed with an optional override pen and brush.
    RegisterShapeClass<TdtpExposedMetafile>();
  });
}

}  // namespace orv
