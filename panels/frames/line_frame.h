// The frame of a line: its width and the style, width and length of each of its two
// ends, over the polygon frame's fill and outline. A new line is given no default style,
// so the line's own controls write none.
#pragma once

#include "panels/frames/polygon_frame.h"

namespace orv {

class TfrLineShape : public TfrPolygonShape {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrLineShape";

  explicit TfrLineShape(IPanelHost& host, QWidget* parent = nullptr);
  const char* FrameClassName() const override { return ClassName; }

  // The apply handlers, each run by its control's change.
  void edLineWidth2Exit();
  void cbbArrow1StyleChange();
  void cbbArrow2StyleChange();
  void edArrow1Width2Exit();
  void edArrow2Width2Exit();
  void edArrow1Leng2thExit();
  void edArrow2Le3ngthExit();

  QGroupBox* sGroupBox3 = nullptr;
  QLabel* LineWidthLabel = nullptr;
  NumField* edLineWidth = nullptr;
  QLabel *Arrow1Label = nullptr, *Arrow2Label = nullptr;
  QComboBox *cbbArrow1Style = nullptr, *cbbArrow2Style = nullptr;
  QLabel *Arrow1WidthLabel = nullptr, *Arrow1LengthLabel = nullptr, *Arrow2WidthLabel = nullptr, *Arrow2LengthLabel = nullptr;
  NumField *edArrow1Width = nullptr, *edArrow1Length = nullptr, *edArrow2Width = nullptr, *edArrow2Length = nullptr;

protected:
  QString LanguageSection() const override { return "frlineshape"; }

private:
  // The constructor's parts: the width and arrows' box, its rows of the table.
  void BuildLineBox(QWidget* inside);
  void BindLine();
  void ApplyField(NumField* edit, bool finished);
};

}  // namespace orv
