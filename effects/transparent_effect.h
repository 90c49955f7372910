// The transparent colour effect: keys out a plain background. Every visible pixel whose
// red, green and blue each lie within Tolerance of the chosen colour's becomes
// transparent white; the rows are split over the row workers.
#pragma once

#include <cstdint>

#include "effects/effect.h"
#include "effects/pixel_rows.h"
#include "platform/ui/color.h"

namespace orv {

class TdtpTransparentEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpTransparentEffect();
  std::string ClassName() const override { return "TdtpTransparentEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;

  int32_t Tolerance() const { return FTolerance; }
  void SetTolerance(int32_t value);
  TColor TransColor() const { return FTransColor; }  // a window colour, system colours allowed
  void SetTransColor(TColor value);

private:
  int32_t FTolerance = 50;
  TColor FTransColor = 0;
};

}  // namespace orv
