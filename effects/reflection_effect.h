// The reflection: a mirrored copy of the shape below it that fades out towards the far
// end, as on a glossy floor. The room for it is the bottom margin, grown by the shape's
// height and a gap; the mirror line is the bitmap's horizontal centre.
#pragma once

#include "effects/effect.h"

namespace orv {

class TdtpReflectionEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpReflectionEffect();
  std::string ClassName() const override { return "TdtpReflectionEffect"; }

  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  void ExpandMargins(float& left, float& top, float& right, float& bottom) const override;

  int32_t DeltaX() const { return FDeltaX; }  // rows per fade step, scaled
  float DeltaY() const { return FDeltaY; }    // gap below the shape, mm
  int32_t DeltaZ() const { return FDeltaZ; }  // first mirrored row, percent of the height, scaled

  void SetDeltaX(int32_t value) { SetProperty(FDeltaX, value); }
  void SetDeltaY(float value) { SetProperty(FDeltaY, value); }
  void SetDeltaZ(int32_t value) { SetProperty(FDeltaZ, value); }

private:
  int32_t FDeltaX = 2;
  float FDeltaY = 2.0f;
  int32_t FDeltaZ = 2;
};

}  // namespace orv
