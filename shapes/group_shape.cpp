/*
 * Passes grouping and ungrouping of itself on to the engine's functions.
 */
#include "shapes/group_shape.h"

#include "engine/shape_grouping.h"

namespace orv {

void TdtpGroupShape::GroupSelectedShapes() { orv::GroupSelectedShapes(*this); }

void TdtpGroupShape::Ungroup() { UngroupShape(*this); }

}  // namespace orv
