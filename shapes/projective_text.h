// Text warped into a quadrilateral of four corner points: the points decide the box and
// the font height, so the text always fills them.
#pragma once

#include <array>

#include "shapes/outline_text.h"

namespace orv {

class TdtpProjectiveText : public TdtpTransFormText {
public:
  TdtpProjectiveText();
  std::string ClassName() const override { return "TdtpProjectiveText"; }

  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, in local mm.
  TFloatPoint GetPoints(int index) const;
  // Moves one corner; the box follows. Recorded as one undo step with the box.
  void SetPoints(int index, TFloatPoint value);
  virtual void FitToPoints();

  float GetFontHeight() const override;
  void SetFontHeight(float v) override;
  void TransformText(TFixed width, TFixed height) override;
  void SetValueByName(const std::string& propName, const std::string& valueText) override;
  // Four point handles on the corners and the rotation mark beside the right edge.
  void UpdateHandles() override;
  // A dragged corner goes through SetPoints; other handles resize or turn as usual.
  void ApplyTracking() override;
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

protected:
  void DoSetSize(float width, float height) override;

private:
  // The box, the four points and the stored font height as one text: the undo value
  // of a corner step.
  std::string CornerState() const;
  void RestoreCornerState(const std::string& text);

  std::array<TFloatPoint, 4> FPoints{};
};

}  // namespace orv
