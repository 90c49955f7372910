#include "effects/reflection_effect.h"

#include "effects/effect_shape.h"
#include "effects/effect_values.h"
#include "effects/pixel_ops.h"
#include "engine/raster/bitmap_utils.h"

namespace orv {

TdtpReflectionEffect::TdtpReflectionEffect() { SetCategory("Dekor"); }

void TdtpReflectionEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  if (bitmap.Empty()) return;
  const double k = ScreenScale(device);
  TBitmap32 mirror;
  CopyPixels(mirror, bitmap);
  BuildReflection(&mirror, RoundPixels(FDeltaX * k), RoundPixels(FDeltaZ * k));
  // The shape over its reflection (and over its own unmirrored copy where nothing was
  // mirrored, which makes a half-transparent pixel more opaque).
  BlendBitmapOver(bitmap, mirror, 255);
}

void TdtpReflectionEffect::ExpandMargins(float&, float&, float&, float& bottom) const {
  bottom += FDeltaY + (Shape() ? Shape()->DocHeight() : 0.0f);
}

void TdtpReflectionEffect::SetValueByName(const std::string& name, const std::string& value) {
  if (name == "DeltaX") SetDeltaX(static_cast<int32_t>(StrToInt(value)));
  else if (name == "DeltaZ") SetDeltaZ(static_cast<int32_t>(StrToInt(value)));
  else if (name == "DeltaY") SetDeltaY(static_cast<float>(StrToFloat(value)));
  else TdtpEffect::SetValueByName(name, value);
}

void TdtpReflectionEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  FDeltaX = node.ReadInteger("DeltaX", 0);
  FDeltaZ = node.ReadInteger("DeltaZ", 0);
  FDeltaY = ReadMillimetres(node, "DeltaY", 0);
}

void TdtpReflectionEffect::WriteEffectXml(TXmlNode node) {
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  node.WriteInteger("DeltaX", FDeltaX);
  node.WriteInteger("DeltaZ", FDeltaZ);
  node.WriteFloat("DeltaY", FDeltaY);
}

}  // namespace orv
