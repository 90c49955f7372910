#include "engine/shape_grouping.h"

#include <memory>

#include "engine/document.h"
#include "engine/shape.h"

namespace orv {

void GroupSelectedShapes(TdtpShape& group) {
  TdtpDocument* doc = group.Document();
  if (!doc) return;
  // From the last down, each into the front: the children keep the page order.
  for (int i = doc->ShapeCount() - 1; i >= 0; --i) {
    TdtpShape* s = doc->GetShapes(i);
    if (s && s->Selected() && s != &group) group.InsertShape(0, doc->ShapeExtract(s));
  }
  group.FitToChildren();
  group.SetSelected(true);
}

void UngroupShape(TdtpShape& group) {
  TdtpDocument* doc = group.Document();
  if (!doc) return;
  int position = group.GetIndex() + 1;
  while (group.GetShapeCount() > 0) {
    TdtpShape* child = group.GetShapes(0);
    const TFloatPoint p = group.LocalToParent({child->DocLeft(), child->DocTop()});
    const float angle = child->DocAngle() + group.DocAngle();
    // Taken out first, so that the record of the removal holds the child as it was
    // inside the group.
    std::unique_ptr<TdtpShape> taken = group.ExtractShape(child);
    taken->SetAllowSelect(true);
    taken->MoveTo(p.X, p.Y);
    taken->SetDocAngle(angle);
    doc->ShapeInsert(position, std::move(taken));
    child->SetSelected(true);
    ++position;
  }
}

}  // namespace orv
