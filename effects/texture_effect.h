// The texture: a picture (paper, fabric, a pattern) laid over the shape wherever the
// source says so, repeated at its physical size or stretched once over the shape.
#pragma once

#include "effects/effect_picture.h"
#include "effects/gradient_effect.h"
#include "engine/device_context.h"

namespace orv {

// 150 dots per inch: what a texture picture is taken to be drawn at until told.
constexpr float DefaultTextureDpm = float(Dpm150);

class TdtpTextureEffect : public TdtpReplacementEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpTextureEffect();
  ~TdtpTextureEffect() override;
  std::string ClassName() const override { return "TdtpTextureEffect"; }

  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  void GetArchiveNames(std::vector<std::string>& names) const override;
  void ReadEffectXml(TXmlNode node) override;
  void WriteEffectXml(TXmlNode node) override;

  float OffsetX() const { return FOffsetX; }  // mm, tiled only
  float OffsetY() const { return FOffsetY; }
  float RenderDpm() const { return FRenderDpm; }  // the picture's pixels per mm
  bool Tiled() const { return FTiled; }
  TdtpBitmapResource& Texture() { return FTexture.Resource(); }

  void SetOffsetX(float value) { SetProperty(FOffsetX, value); }
  void SetOffsetY(float value) { SetProperty(FOffsetY, value); }
  void SetRenderDpm(float value) { SetProperty(FRenderDpm, value); }
  void SetTiled(bool value) { SetProperty(FTiled, value); }

private:
  float FOffsetX = 0;
  float FOffsetY = 0;
  float FRenderDpm = DefaultTextureDpm;
  TEffectPicture FTexture;
  bool FTiled = true;
};

}  // namespace orv
