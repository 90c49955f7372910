#include "effects/filter_effects.h"

#include <algorithm>

#include "effects/effect_defaults.h"
#include "effects/effect_shape.h"
#include "effects/effect_values.h"
#include "engine/raster/bitmap_utils.h"
#include "engine/raster/graphics.h"
#include "platform/gfx/blur.h"
#include "platform/imaging/sharpen.h"
#include "platform/imaging/white_balance.h"

namespace orv {

namespace {

TEffectStartValues& Start() { return EffectStartValues(); }

// Angles and blur widths read from a file are held to what any picture could use.
constexpr double MaxFilterFloat = 1e6;

}  // namespace

// ---- blur --------------------------------------------------------------------------

TdtpBlurEffect::TdtpBlurEffect() : FBlur(Start().Blur.Blur) { SetCategory("Efekt"); }

void TdtpBlurEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  FastBlur(bitmap, static_cast<float>(FBlur * ScreenScale(device)), bitmap.ClipRect());
}

void TdtpBlurEffect::ExpandMargins(float& left, float& top, float& right, float& bottom) const {
  const float m = std::max(FBlur * 1.5f, 0.0f);
  left += m, top += m, right += m, bottom += m;
}

void TdtpBlurEffect::SetBlur(int32_t value) { SetProperty(FBlur, value, "Blur", spUndo | spWidens, &Start().Blur.Blur); }

void TdtpBlurEffect::SetValueByName(const std::string& name, const std::string& value) {
  if (name == "Blur") SetBlur(static_cast<int32_t>(StrToInt(value)));
  else TdtpEffect::SetValueByName(name, value);
}

void TdtpBlurEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  FBlur = node.ReadInteger("Blur", 0);
}

void TdtpBlurEffect::WriteEffectXml(TXmlNode node) {
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  node.WriteInteger("Blur", FBlur);
}

// ---- sharpen -----------------------------------------------------------------------

TdtpSharpenEffect::TdtpSharpenEffect() : FSharpen(Start().Sharpen.Sharpen) { SetCategory("Efekt"); }

void TdtpSharpenEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  orv::Sharpen(bitmap, 8, RoundPixels(FSharpen * ScreenScale(device) * 5));
}

void TdtpSharpenEffect::SetSharpen(int32_t value) {
  SetProperty(FSharpen, value, "Sharpen", spUndo | spWidens, &Start().Sharpen.Sharpen);
}

void TdtpSharpenEffect::SetValueByName(const std::string& name, const std::string& value) {
  if (name == "Sharpen") SetSharpen(static_cast<int32_t>(StrToInt(value)));
  else TdtpEffect::SetValueByName(name, value);
}

void TdtpSharpenEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  FSharpen = node.ReadInteger("Sharpen", 0);
}

void TdtpSharpenEffect::WriteEffectXml(TXmlNode node) {
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  node.WriteInteger("Sharpen", FSharpen);
}

// ---- bevel -------------------------------------------------------------------------

TdtpBevelEffect::TdtpBevelEffect()
    : FChannel(Start().Bevel.Channel),
      FEmbossP(Start().Bevel.EmbossP),
      FAzimuth(Start().Bevel.Azimuth),
      FElevation(Start().Bevel.Elevation),
      FDepth(Start().Bevel.Depth),
      FBlur(Start().Bevel.Blur) {
  SetCategory("Efekt");
}

void TdtpBevelEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  if (bitmap.Empty()) return;
  const double k = ScreenScale(device);
  const float depth = static_cast<float>(FDepth * k), amount = static_cast<float>(FBlur * k);
  const float postBlur = static_cast<float>(FElevation * k);
  if (Shape() && Shape()->IsTextShape()) {
    // Letters keep their own soft edges: the relief's blur must not spread them.
    TBitmap32 letters;
    CopyPixels(letters, bitmap);
    letters.SetOuterColor(0x00FFFFFF);
    BevelFromAlpha(bitmap, FAzimuth, postBlur, depth, amount);
    ApplyAlphaMask(bitmap, letters);
  } else if (FElevation == 0) {
    BevelFromAlpha(bitmap, FAzimuth, 0, depth, amount);
  } else {
    // A photo keeps its inside as it was: only a border as wide as the relief is lit.
    TBitmap32 inside;
    CopyPixels(inside, bitmap);
    BevelFromAlpha(bitmap, FAzimuth, postBlur, depth, amount);
    const int64_t r = std::max<int64_t>(RoundPixels(amount), 0);
    const int64_t w = bitmap.Width(), h = bitmap.Height();
    if (w - 2 * r > 0 && h - 2 * r > 0)
      for (int64_t y = r; y < h - r; ++y)
        std::copy_n(inside.ScanLine(int32_t(y)) + r, w - 2 * r, bitmap.ScanLine(int32_t(y)) + r);
    bitmap.Changed();
  }
}

void TdtpBevelEffect::SetChannel(int32_t value) { SetProperty(FChannel, value, "Channel", spUndo, &Start().Bevel.Channel); }
void TdtpBevelEffect::SetEmbossP(int32_t value) { SetProperty(FEmbossP, value, "EmbossP", spUndo, &Start().Bevel.EmbossP); }
void TdtpBevelEffect::SetAzimuth(float value) {
  SetProperty(FAzimuth, value, "Azimuth", spUndo | spWidens, &Start().Bevel.Azimuth);
}
void TdtpBevelEffect::SetElevation(float value) {
  SetProperty(FElevation, value, "Elevation", spUndo | spWidens, &Start().Bevel.Elevation);
}
void TdtpBevelEffect::SetDepth(int32_t value) { SetProperty(FDepth, value, "Depth", spUndo, &Start().Bevel.Depth); }
void TdtpBevelEffect::SetPreview(bool value) { SetProperty(FPreview, value, "Preview", spUndo); }
void TdtpBevelEffect::SetBlur(int32_t value) { SetProperty(FBlur, value, "Blur", spUndo | spWidens, &Start().Bevel.Blur); }

void TdtpBevelEffect::SetValueByName(const std::string& name, const std::string& value) {
  if (name == "Channel") SetChannel(static_cast<int32_t>(StrToInt(value)));
  else if (name == "EmbossP") SetEmbossP(static_cast<int32_t>(StrToInt(value)));
  else if (name == "Azimuth") SetAzimuth(static_cast<float>(StrToFloat(value)));
  else if (name == "Elevation") SetElevation(static_cast<float>(StrToFloat(value)));
  else if (name == "Depth") SetDepth(static_cast<int32_t>(StrToInt(value)));
  else if (name == "Preview") SetPreview(value == "True");
  else if (name == "Blur") SetBlur(static_cast<int32_t>(StrToInt(value)));
  else TdtpEffect::SetValueByName(name, value);
}

void TdtpBevelEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  FChannel = node.ReadInteger("Channel", 0);
  FEmbossP = node.ReadInteger("EmbossP", 0);
  FAzimuth = ReadBoundedFloat(node, "Azimuth", 0, -MaxFilterFloat, MaxFilterFloat);
  FBlur = node.ReadInteger("Blur", 0);
  FElevation = ReadBoundedFloat(node, "Elevation", 0, -MaxFilterFloat, MaxFilterFloat);
  FDepth = node.ReadInteger("Depth", 0);
  FPreview = node.ReadBool("Preview", false);
}

void TdtpBevelEffect::WriteEffectXml(TXmlNode node) {
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  node.WriteInteger("Channel", FChannel);
  node.WriteInteger("EmbossP", FEmbossP);
  node.WriteFloat("Azimuth", FAzimuth);
  node.WriteInteger("Blur", FBlur);
  node.WriteFloat("Elevation", FElevation);
  node.WriteInteger("Depth", FDepth);
  node.WriteBool("Preview", FPreview);
}

// ---- white balance -----------------------------------------------------------------

TdtpWhiteBalanceEffect::TdtpWhiteBalanceEffect()
    : FColor(static_cast<TColor>(Start().WhiteBalance.Color)), FBlur(Start().WhiteBalance.Blur) {
  SetCategory("Kolor");
}

void TdtpWhiteBalanceEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  if (FBlur == 1) {
    const TColor32 white = WinColorToColor32(FColor);
    WhiteBalanceToColor(bitmap, RedComponent(white), GreenComponent(white), BlueComponent(white));
  } else {
    AutoWhiteBalance(bitmap);
  }
}

void TdtpWhiteBalanceEffect::SetColor(TColor value) {
  if (SetProperty(FColor, value, "Color", spUndo)) Start().WhiteBalance.Color = static_cast<uint32_t>(value);
}
void TdtpWhiteBalanceEffect::SetBlur(int32_t value) {
  SetProperty(FBlur, value, "Blur", spUndo, &Start().WhiteBalance.Blur);
}

void TdtpWhiteBalanceEffect::SetValueByName(const std::string& name, const std::string& value) {
  if (name == "Color") SetColor(static_cast<TColor>(StrToInt(value)));
  else if (name == "Blur") SetBlur(static_cast<int32_t>(StrToInt(value)));
  else TdtpEffect::SetValueByName(name, value);
}

void TdtpWhiteBalanceEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  FBlur = node.ReadInteger("Blur", 0);
  FColor = static_cast<TColor>(node.ReadColor("Color", 0));
}

void TdtpWhiteBalanceEffect::WriteEffectXml(TXmlNode node) {
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  node.WriteInteger("Blur", FBlur);
  node.WriteColor("Color", ColorToRGB(FColor));
}

// ---- noise -------------------------------------------------------------------------

TdtpNoiseEffect::TdtpNoiseEffect() : FAmount(Start().Noise.Amount), FTypeNoise(Start().Noise.TypeNoise) {
  SetCategory("Efekt");
}

void TdtpNoiseEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  if (FTypeNoise == 1) AddColorNoise(bitmap, FAmount);
  else AddMonoNoise(bitmap, FAmount);
}

void TdtpNoiseEffect::SetAmount(int32_t value) { SetProperty(FAmount, value, "Amount", spUndo, &Start().Noise.Amount); }
void TdtpNoiseEffect::SetTypeNoise(int32_t value) {
  SetProperty(FTypeNoise, value, "TypeNoise", spUndo, &Start().Noise.TypeNoise);
}

void TdtpNoiseEffect::SetValueByName(const std::string& name, const std::string& value) {
  if (name == "Amount") SetAmount(static_cast<int32_t>(StrToInt(value)));
  else if (name == "TypeNoise") SetTypeNoise(static_cast<int32_t>(StrToInt(value)));
  else TdtpEffect::SetValueByName(name, value);
}

void TdtpNoiseEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  FTypeNoise = node.ReadInteger("TypeNoise", 0);
  FAmount = node.ReadInteger("Amount", 0);
}

void TdtpNoiseEffect::WriteEffectXml(TXmlNode node) {
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  node.WriteInteger("TypeNoise", FTypeNoise);
  node.WriteInteger("Amount", FAmount);
}

// ---- motion blur -------------------------------------------------------------------

TdtpMotionBlurEffect::TdtpMotionBlurEffect()
    : FBlur(Start().MotionBlur.Blur), FAzimuth(Start().MotionBlur.Azimuth), FAzimuthK(Start().MotionBlur.AzimuthK) {
  SetCategory("Efekt");
}

void TdtpMotionBlurEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  // The margins round the shape stay as they are.
  const TRect bounds = Shape() ? Shape()->GetPaintRect(device) : bitmap.BoundsRect();
  MotionBlur(bitmap, static_cast<float>(FBlur * ScreenScale(device) * 2), static_cast<float>(FAzimuth), bounds, true);
}

void TdtpMotionBlurEffect::SetBlur(int32_t value) {
  SetProperty(FBlur, value, "Blur", spUndo, &Start().MotionBlur.Blur);
}
void TdtpMotionBlurEffect::SetAzimuth(int32_t value) {
  SetProperty(FAzimuth, value, "Azimuth", spUndo, &Start().MotionBlur.Azimuth);
}
void TdtpMotionBlurEffect::SetAzimuthK(int32_t value) {
  SetProperty(FAzimuthK, value, "AzimuthK", spUndo, &Start().MotionBlur.AzimuthK);
}

void TdtpMotionBlurEffect::SetValueByName(const std::string& name, const std::string& value) {
  if (name == "Blur") SetBlur(static_cast<int32_t>(StrToInt(value)));
  else if (name == "Azimuth") SetAzimuth(static_cast<int32_t>(StrToInt(value)));
  else if (name == "AzimuthK") SetAzimuthK(static_cast<int32_t>(StrToInt(value)));
  else TdtpEffect::SetValueByName(name, value);
}

void TdtpMotionBlurEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  FBlur = node.ReadInteger("Blur", 0);
  FAzimuth = node.ReadInteger("Azimuth", 0);
  FAzimuthK = node.ReadInteger("AzimuthK", 0);
}

void TdtpMotionBlurEffect::WriteEffectXml(TXmlNode node) {
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  node.WriteInteger("Blur", FBlur);
  node.WriteInteger("Azimuth", FAzimuth);
  node.WriteInteger("AzimuthK", FAzimuthK);
}

// ---- pencil ------------------------------------------------------------------------

TdtpPencilEffect::TdtpPencilEffect() : FPencil(Start().Pencil.Pencil) { SetCategory("Efekt"); }

int32_t TdtpPencilEffect::StrokeWidth(int32_t pencil, double k) { return RoundClamp(1, 20, pencil * k); }

void TdtpPencilEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  if (bitmap.Empty()) return;
  const int32_t w = StrokeWidth(FPencil, ScreenScale(device));
  TBitmap32 negative;
  CopyPixels(negative, bitmap);
  ConvertToGrayscale(negative);
  CopyPixels(bitmap, negative);
  InvertRGB(negative);
  FastBlur(negative, static_cast<float>(w), bitmap.ClipRect());
  // Colour dodge of the grey picture by its blurred negative: flat areas go white,
  // edges stay as dark as the picture.
  const int32_t width = bitmap.Width();
  EffectRows(0, bitmap.Height(), [&](int32_t y) {
    const TColor32* b = negative.ScanLine(y);
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      TColor32 out = p[x] & 0xFF000000;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t bc = (b[x] >> shift) & 0xFF, pc = (p[x] >> shift) & 0xFF;
        const uint32_t v = bc < 255 ? std::min<uint32_t>(255, pc * 255 / (255 - bc)) : pc;
        out |= v << shift;
      }
      p[x] = out;
    }
  });
  bitmap.Changed();
}

void TdtpPencilEffect::SetPencil(int32_t value) { SetProperty(FPencil, value, "Pencil", spUndo, &Start().Pencil.Pencil); }

void TdtpPencilEffect::SetValueByName(const std::string& name, const std::string& value) {
  if (name == "Pencil") SetPencil(static_cast<int32_t>(StrToInt(value)));
  else TdtpEffect::SetValueByName(name, value);
}

void TdtpPencilEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  FPencil = node.ReadInteger("Pencil", 0);
}

void TdtpPencilEffect::WriteEffectXml(TXmlNode node) {
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  node.WriteInteger("Pencil", FPencil);
}

}  // namespace orv
