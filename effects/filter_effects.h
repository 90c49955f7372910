// The filter effects that change a shape's pixels in place: blur, sharpen, a bevel
// lit from the shape's own alpha relief, white balance, noise, motion blur and a
// pencil sketch. Sizes are entered at screen resolution and scaled with the output's.
#pragma once

#include "effects/effect.h"
#include "platform/ui/color.h"

namespace orv {

class TdtpBlurEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpBlurEffect();
  std::string ClassName() const override { return "TdtpBlurEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  // The blur reaches 1.5 x its radius (mm) beyond the shape on every side.
  void ExpandMargins(float& left, float& top, float& right, float& bottom) const override;

  int32_t Blur() const { return FBlur; }
  void SetBlur(int32_t value);

private:
  int32_t FBlur;
};

class TdtpSharpenEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpSharpenEffect();
  std::string ClassName() const override { return "TdtpSharpenEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;

  int32_t Sharpen() const { return FSharpen; }
  void SetSharpen(int32_t value);

private:
  int32_t FSharpen;
};

// Channel, EmbossP and Preview are kept for the editor; they do not change the picture.
class TdtpBevelEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpBevelEffect();
  std::string ClassName() const override { return "TdtpBevelEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;

  int32_t Channel() const { return FChannel; }
  int32_t EmbossP() const { return FEmbossP; }
  float Azimuth() const { return FAzimuth; }      // degrees the light comes from
  float Elevation() const { return FElevation; }  // the final blur; 0 bevels everything unblurred
  int32_t Depth() const { return FDepth; }
  bool Preview() const { return FPreview; }
  int32_t Blur() const { return FBlur; }  // the width of the relief

  void SetChannel(int32_t value);
  void SetEmbossP(int32_t value);
  void SetAzimuth(float value);
  void SetElevation(float value);
  void SetDepth(int32_t value);
  void SetPreview(bool value);
  void SetBlur(int32_t value);

private:
  int32_t FChannel;
  int32_t FEmbossP;
  float FAzimuth;
  float FElevation;
  int32_t FDepth;
  bool FPreview = true;
  int32_t FBlur;
};

// Blur 1 balances towards Color as white; any other value balances automatically.
class TdtpWhiteBalanceEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpWhiteBalanceEffect();
  std::string ClassName() const override { return "TdtpWhiteBalanceEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;

  TColor Color() const { return FColor; }
  int32_t Blur() const { return FBlur; }
  void SetColor(TColor value);
  void SetBlur(int32_t value);

private:
  TColor FColor;
  int32_t FBlur;
};

// TypeNoise 1 draws colour noise, any other value grey noise; Amount is not scaled.
class TdtpNoiseEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpNoiseEffect();
  std::string ClassName() const override { return "TdtpNoiseEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;

  int32_t Amount() const { return FAmount; }
  int32_t TypeNoise() const { return FTypeNoise; }
  void SetAmount(int32_t value);
  void SetTypeNoise(int32_t value);

private:
  int32_t FAmount;
  int32_t FTypeNoise;
};

// Smears along Azimuth both ways, inside the shape's own rectangle only. AzimuthK is
// kept for the editor.
class TdtpMotionBlurEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpMotionBlurEffect();
  std::string ClassName() const override { return "TdtpMotionBlurEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;

  int32_t Blur() const { return FBlur; }
  int32_t Azimuth() const { return FAzimuth; }
  int32_t AzimuthK() const { return FAzimuthK; }
  void SetBlur(int32_t value);
  void SetAzimuth(int32_t value);
  void SetAzimuthK(int32_t value);

private:
  int32_t FBlur;
  int32_t FAzimuth;
  int32_t FAzimuthK;
};

// A grey picture colour-dodged with its own blurred negative: the lines of a sketch.
class TdtpPencilEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpPencilEffect();
  std::string ClassName() const override { return "TdtpPencilEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;

  int32_t Pencil() const { return FPencil; }
  void SetPencil(int32_t value);
  // The stroke width in pixels at the scale k: round(Pencil x k) held to 1..20.
  static int32_t StrokeWidth(int32_t pencil, double k);

private:
  int32_t FPencil;
};

}  // namespace orv
