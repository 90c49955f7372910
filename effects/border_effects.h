// Two decorations of a picture's edge with the same properties: the vignette covers
// the picture with a colour outside a centred, soft-edged rounded window; the image
// border blurs the picture's outer band and draws a coloured ring inside it.
#pragma once

#include "effects/effect.h"
#include "effects/effect_defaults.h"
#include "platform/ui/color.h"

namespace orv {

// The properties and setters both share; each kind keeps its own start values.
class TdtpEdgeEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }

  float Blur() const { return FBlur; }  // softness: blur radius / 5, screen pixels
  int32_t Rounded() const { return FRounded; }
  int32_t Coverage() const { return FCoverage; }
  int32_t XOffset() const { return FXOffset; }
  int32_t YOffset() const { return FYOffset; }
  int32_t Intensity() const { return FIntensity; }  // the overlay's master alpha
  TColor BorderColor() const { return FBorderColor; }

  void SetBlur(float value);
  void SetRounded(int32_t value);
  void SetCoverage(int32_t value);
  void SetXOffset(int32_t value);
  void SetYOffset(int32_t value);
  void SetIntensity(int32_t value);
  void SetBorderColor(TColor value);

protected:
  explicit TdtpEdgeEffect(TBorderStartValues& start);
  // The bounds of the blurs: the shape's own rectangle through the pass's paint
  // transform, or the whole bitmap without a shape.
  TRect BlurBounds(const TBitmap32& bitmap, const TDeviceContext& device) const;

  TBorderStartValues& FStart;
  float FBlur;
  int32_t FRounded;
  int32_t FCoverage;
  int32_t FXOffset;
  int32_t FYOffset;
  int32_t FIntensity;
  TColor FBorderColor;
};

class TdtpVignetteEffect : public TdtpEdgeEffect {
public:
  TdtpVignetteEffect();
  std::string ClassName() const override { return "TdtpVignetteEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;

  // The window on a w x h picture, right and bottom exclusive, and its corner ellipse.
  static TRect Window(int32_t w, int32_t h, int32_t coverage, int32_t xOffset, int32_t yOffset);
  static void CornerEllipse(const TRect& window, int32_t rounded, int32_t& rx, int32_t& ry);
};

class TdtpImageBorderEffect : public TdtpEdgeEffect {
public:
  TdtpImageBorderEffect();
  std::string ClassName() const override { return "TdtpImageBorderEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
};

}  // namespace orv
