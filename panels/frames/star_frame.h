// The frame of a star: the number of its arms and how deep the indents between them
// go, over the polygon frame. A star shown here always keeps its aspect ratio.
#pragma once

#include "panels/frames/polygon_frame.h"

namespace orv {

class TfrStarShape : public TfrPolygonShape {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrStarShape";

  explicit TfrStarShape(IPanelHost& host, QWidget* parent = nullptr);
  const char* FrameClassName() const override { return ClassName; }

  // Each its field's change handler; finished as for every field of these frames.
  void spwidthChange(bool finished = true);
  void spheightChange(bool finished = true);
  void ApplySides();
  void ApplyIndent();

  QGroupBox* sGroupBox3 = nullptr;
  QLabel *SidesLabel = nullptr, *IndentLabel = nullptr;
  NumField* spWidth = nullptr;   // the arms, 4 to 20
  NumField* spHeight = nullptr;  // the inner radius in per cent, 1 to 99

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frStarShape"; }

  bool FEditGuard = false;
};

}  // namespace orv
