// The drop shadow: the shape's own alpha, moved in a direction by a distance, blurred
// and coloured, with the shape drawn over it. The direction is edited as an angle and
// kept as a vector on the edge of the square from -1 to 1; documents of old kept only
// the offset, and are converted when read.
#pragma once

#include "effects/effect.h"
#include "platform/ui/color.h"

namespace orv {

class TdtpShadowEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpShadowEffect();
  std::string ClassName() const override { return "TdtpShadowEffect"; }

  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  void ExpandMargins(float& left, float& top, float& right, float& bottom) const override;
  void ReadEffectXml(TXmlNode node) override;

  float DeltaS() const { return FDeltaS; }  // distance, mm
  int32_t DeltaA() const { return FDeltaA; }  // degrees: 0 up, 90 right, -90 left
  float DeltaX() const { return FDeltaX; }
  float DeltaY() const { return FDeltaY; }
  float Intensity() const { return FIntensity; }
  float Blur() const { return FBlur; }  // mm
  TColor Color() const { return FColor; }

  void SetDeltaS(float value);
  void SetDeltaA(int32_t value);
  void SetIntensity(float value);
  void SetBlur(float value);
  void SetColor(TColor value);
  // Remembered for the next shadow, never recorded: the direction follows the angle.
  void SetDeltaX(float value);
  void SetDeltaY(float value);

  // The direction vector of an angle: (0, -1) at 0 degrees, (1, 0) at 90, (1, 1) at 135.
  static void DirectionOf(int32_t angle, float& dx, float& dy);

private:
  void UpdateShadowDirection();
  // The angle and distance of an old offset (DeltaX, DeltaY as millimetres).
  void ConvertLegacyOffset();

  float FDeltaS;
  int32_t FDeltaA;
  float FDeltaX;
  float FDeltaY;
  float FIntensity;
  float FBlur;
  TColor FColor;
};

}  // namespace orv
