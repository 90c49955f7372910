// The frame of a rounded rectangle: the width and height of its corners, each at most
// the shape's own width or height, over the polygon frame.
#pragma once

#include "panels/frames/polygon_frame.h"

namespace orv {

class TfrRoundRectShape : public TfrPolygonShape {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrRoundRectShape";

  explicit TfrRoundRectShape(IPanelHost& host, QWidget* parent = nullptr);
  const char* FrameClassName() const override { return ClassName; }

  // Each its field's change handler; finished as for every field of these frames.
  void spwidthChange(bool finished = true);
  void spheightChange(bool finished = true);
  void ApplyCornerWidth();
  void ApplyCornerHeight();

  QGroupBox* sGroupBox3 = nullptr;
  QLabel *CornerWidthLabel = nullptr, *CornerHeightLabel = nullptr;
  NumField *spWidth = nullptr, *spHeight = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frroundrectshape"; }

  bool FEditGuard = false;
};

}  // namespace orv
