// The frame round a shape: a drawn frame (a filled, optionally rounded rectangle
// behind the shape with a thin outline, deeper at the bottom), or a picture frame (a
// picture from the frame library stretched over the shape and drawn on top), which
// also makes the rest of the chain draw on the chain's layer.
#pragma once

#include "effects/effect.h"
#include "effects/effect_picture.h"
#include "platform/ui/color.h"

namespace orv {

// FillMethod values.
constexpr int32_t fmDrawnFrame = 0;
constexpr int32_t fmPictureFrame = 1;

class TdtpFrameEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpFrameEffect();
  ~TdtpFrameEffect() override;
  std::string ClassName() const override { return "TdtpFrameEffect"; }

  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  void ExpandMargins(float& left, float& top, float& right, float& bottom) const override;
  void GetArchiveNames(std::vector<std::string>& names) const override;
  void ReadEffectXml(TXmlNode node) override;
  void WriteEffectXml(TXmlNode node) override;
  bool IsPictureFrame() const override { return FFillMethod == fmPictureFrame; }

  int32_t FillAlpha() const { return FFillAlpha; }
  TColor FillColor() const { return FFillColor; }
  float FrameWidth() const { return FFrameWidth; }    // mm below the shape
  float FrameRadius() const { return FFrameRadius; }  // mm
  float FrameSpacing() const { return FFrameSpacing; }  // mm left, top and right
  TColor FrameColor() const { return FFrameColor; }
  int32_t FillMethod() const { return FFillMethod; }
  // The picture of a picture frame.
  TdtpBitmapResource& Frame() { return FFrame.Resource(); }

  void SetFillMethod(int32_t value);
  void SetFillAlpha(int32_t value);
  void SetFillColor(TColor value);
  void SetFrameColor(TColor value);
  void SetFrameRadius(float value);
  void SetFrameSpacing(float value);
  void SetFrameWidth(float value);

  // The corner radius a drawn frame gets on the owner shape: FrameRadius, at most half
  // the shape's shorter side; 0 without an owner.
  float CornerRadius() const;

private:
  void DrawFrame(TBitmap32& bitmap, const TdtpTransform& paint);
  void DrawPicture(TBitmap32& bitmap, const TDeviceContext& device);

  int32_t FFillAlpha;
  TColor FFillColor;
  float FFrameWidth;
  float FFrameRadius;
  float FFrameSpacing;
  TColor FFrameColor;
  TEffectPicture FFrame;
  int32_t FFillMethod;
};

}  // namespace orv
