// The colour effects: brightness and contrast through lookup tables, shifts of hue,
// saturation and lightness, a sepia tone, and a colour accent that turns everything
// grey but one band of hues. Each changes visible pixels one by one on the row
// workers (alpha is never touched), and the automatic levels command measures a
// shape's rendering and puts a brightness/contrast effect in front of its chain.
#pragma once

#include <array>
#include <cstdint>

#include "effects/effect.h"
#include "effects/pixel_rows.h"

namespace orv {

class TdtpEffectShape;

// Three 256-entry tables, red, green and blue; identity at creation. Apply runs them
// through TChannelTables, in vector lanes where the processor has them.
class TdtpColorLUTEffect : public TdtpEffect {
public:
  TdtpColorLUTEffect();
  std::string ClassName() const override { return "TdtpColorLUTEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;

  std::array<uint8_t, 256> RedTable, GreenTable, BlueTable;
};

class TdtpBrightContrEffect : public TdtpColorLUTEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpBrightContrEffect();  // the last values set, and tables to match
  std::string ClassName() const override { return "TdtpBrightContrEffect"; }
  // v = (i - 127) x Contrast + 127 + Brightness, rounded (halves to even), 0..255.
  void Prepare() override;
  void ReadEffectXml(TXmlNode node) override;

  float Brightness() const { return FBrightness; }
  float Contrast() const { return FContrast; }
  void SetBrightness(float value);
  void SetContrast(float value);

private:
  float FBrightness = 0;
  float FContrast = 1;
};

// The base of the effects that compute each pixel: Apply runs ApplyToRect over the
// whole bitmap.
class TdtpColorFunctionEffect : public TdtpEffect {
public:
  std::string ClassName() const override { return "TdtpColorFunctionEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  virtual void ApplyToRect(TBitmap32& /*bitmap*/, const TRect& /*rect*/) {}
};

// Hue turns by Hue (a fraction of the circle, wrapped); saturation and lightness move
// by theirs, each limited to 0..1.
class TdtpHSLAdjustEffect : public TdtpColorFunctionEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpHSLAdjustEffect();
  std::string ClassName() const override { return "TdtpHSLAdjustEffect"; }
  using TdtpColorFunctionEffect::ApplyToRect;
  void ApplyToRect(TBitmap32& bitmap, const TRect& rect) override;

  float Hue() const { return FHue; }
  float Saturation() const { return FSaturation; }
  float Lightness() const { return FLightness; }
  void SetHue(float value);
  void SetSaturation(float value);
  void SetLightness(float value);

private:
  float FHue = 0, FSaturation = 0, FLightness = 0;
};

// y = (61 R + 174 G + 21 B) / 256; red y + 2 Depth, green y + Depth, blue y, each
// limited to 0..255 (a negative Depth darkens the warm channels down to 0).
class TdtpSepiaEffect : public TdtpColorFunctionEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpSepiaEffect();
  std::string ClassName() const override { return "TdtpSepiaEffect"; }
  using TdtpColorFunctionEffect::ApplyToRect;
  void ApplyToRect(TBitmap32& bitmap, const TRect& rect) override;

  int32_t Depth() const { return FDepth; }
  void SetDepth(int32_t value);

private:
  int32_t FDepth = 35;
};

// Keeps the colour of hues within Range / 2 degrees of SelColor's hue (strictly inside
// the band); every other pixel becomes the grey of its HSV value. SelColor is a window
// colour: red in the lowest byte.
class TdtpAccentEffect : public TdtpColorFunctionEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpAccentEffect();
  std::string ClassName() const override { return "TdtpAccentEffect"; }
  using TdtpColorFunctionEffect::ApplyToRect;
  void ApplyToRect(TBitmap32& bitmap, const TRect& rect) override;

  float Range() const { return FRange; }
  uint32_t SelColor() const { return FSelColor; }
  void SetRange(float value);
  void SetSelColor(uint32_t value);

private:
  float FRange = 50;
  uint32_t FSelColor = 0xFF0000FF;
};

// Brightness and contrast that stretch a weighted histogram so that its 2 % and 98 %
// points move 15 % of the way towards 2 % and 98 % of the range; a point the count
// never reaches stays at its end of the range (0, 255), so a histogram without weight
// gives contrast 0.966, brightness 0.017. Only coinciding points (all weight in one
// entry) give the identity: brightness 0, contrast 1.
void LevelsFromHistogram(const std::array<uint32_t, 256>& histogram, float& brightness, float& contrast);

// Replaces the shape's brightness/contrast effects (each removal recorded) by one at
// index 0 made from its rendering at 2 pixels a millimetre; a shape too small to
// render has a histogram without weight. Nothing for nullptr.
void AutoLevels(TdtpEffectShape* shape);

}  // namespace orv
