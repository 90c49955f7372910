// A group: a shape whose children are other shapes of the page, moved, turned and
// rendered as one, with an effect chain of its own over the rendered group.
#pragma once

#include <string>

#include "effects/effect_shape.h"

namespace orv {

class TdtpGroupShape : public TdtpEffectShape {
public:
  std::string ClassName() const override { return "TdtpGroupShape"; }
  // A group paints nothing of its own: its children are its picture.
  bool PaintsTurned() const override { return true; }

  // This new, empty group takes the selected shapes of its document's current page.
  void GroupSelectedShapes();
  // Every child goes back onto the current page right after the group, which stays
  // empty for the caller to delete.
  void Ungroup();
};

}  // namespace orv
