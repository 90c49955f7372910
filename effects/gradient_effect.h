// Replacement effects repaint a shape with colours of their own wherever a chosen
// channel of a source picture says so; the gradient effect paints a 1024-entry
// palette across the shape in one of nine directions. The palette comes from two
// colours, one of 24 presets, lists of colour and opacity stops, or a stored table.
// Alpha-to-colour, hidden, turns the alpha channel into an opaque grey picture.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "effects/colour_stops.h"
#include "effects/effect.h"
#include "effects/effect_values.h"

namespace orv {

// Which channel of the source decides, for a source pixel s: the coverage (how opaque
// the new colour becomes) and the amount (how much of it replaces the old colour).
enum : uint8_t {
  rmRed = 0,    // alpha of s, red of s
  rmGreen = 1,  // alpha of s, green of s
  rmBlue = 2,   // alpha of s, blue of s
  rmAlpha = 3,  // alpha of s, all of it where s has any alpha
  rmAny = 4,    // all of it wherever s has any alpha
};

class TdtpReplacementEffect : public TdtpEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpReplacementEffect() = default;
  std::string ClassName() const override { return "TdtpReplacementEffect"; }

  uint8_t Replace() const { return FReplace; }
  void SetReplace(uint8_t value) { SetProperty(FReplace, value); }

  // The picture the effect reads (see Source): nullptr when this pass has none.
  const TBitmap32* GetSourceBitmap(const TBitmap32& bitmap) const { return SourceBitmap(bitmap); }
  static void GetReplaceWeights(uint8_t mode, TColor32 source, uint32_t& coverage, uint32_t& amount);
  // p replaced by the new colour g with the weights (both non-zero).
  static TColor32 ReplacePixel(TColor32 g, TColor32 p, uint32_t coverage, uint32_t amount);

protected:
  // Every pixel of bitmap that the weights of the source pixel at the same place select
  // takes the new colour colourAt(x, y). source may be bitmap itself: each pixel is read
  // before it is written.
  template <class ColourAt>
  void ReplaceOver(TBitmap32& bitmap, const TBitmap32& source, const ColourAt& colourAt) const {
    const uint8_t mode = FReplace;
    const int32_t w = bitmap.Width();
    EffectRows(0, bitmap.Height(), [&](int32_t y) {
      const TColor32* s = source.ScanLine(y);
      TColor32* d = bitmap.ScanLine(y);
      for (int32_t x = 0; x < w; ++x) {
        if ((s[x] >> 24) == 0) continue;  // no mode replaces where the source is empty
        uint32_t coverage, amount;
        GetReplaceWeights(mode, s[x], coverage, amount);
        if (coverage != 0 && amount != 0) d[x] = ReplacePixel(colourAt(x, y), d[x], coverage, amount);
      }
    });
    bitmap.Changed();
  }

private:
  uint8_t FReplace = rmAlpha;
};

constexpr int GradientDirectionCount = 9;
constexpr int GradientFillMethodCount = 4;
constexpr int GradientPresetCount = 24;
extern const char* const GradientDirectionNames[GradientDirectionCount];
extern const char* const GradientFillMethodNames[GradientFillMethodCount];
extern const char* const GradientPresetNames[GradientPresetCount];
constexpr int gpRainbow = 15;

// PaletteMethod values.
enum : uint8_t { pmTwoColors = 0, pmPreset = 1, pmStops = 2, pmStored = 3 };

// Where each pixel of a w x h bitmap reads the direction table: Entries entries,
// pixel (x, y) at Index[y * w + x]. The direction table samples the palette evenly.
struct TGradientIndexMap {
  int32_t Entries = 1;
  std::vector<int32_t> Index;
};
TGradientIndexMap GradientIndexMap(int32_t direction, int32_t w, int32_t h);

class TdtpGradientEffect : public TdtpReplacementEffect {
public:
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  TdtpGradientEffect();
  std::string ClassName() const override { return "TdtpGradientEffect"; }

  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  void Prepare() override { FPaletteBuilt.store(false, std::memory_order_relaxed); }
  void ReadEffectXml(TXmlNode node) override;
  void WriteEffectXml(TXmlNode node) override;

  TColor32 Color1() const { return FColor1; }
  TColor32 Color2() const { return FColor2; }
  int32_t Direction() const { return FDirection; }
  int32_t FillMethod() const { return FFillMethod; }
  uint8_t PaletteMethod() const { return FPaletteMethod; }
  int32_t Preset() const { return FPreset; }
  bool PaletteBuilt() const { return FPaletteBuilt.load(std::memory_order_acquire); }
  const TGradientTable& Palette() const { return FPalette; }
  TdtpColorStopList& ColorStops() { return FColorStops; }
  TdtpColorStopList& AlphaStops() { return FAlphaStops; }

  void SetColor1(TColor32 value);
  void SetColor2(TColor32 value);
  void SetDirection(int32_t value);
  void SetFillMethod(int32_t value);
  void SetPaletteMethod(uint8_t value);
  void SetPreset(int32_t value);

  // The palette from the parameters; the preset method rewrites ColorStops.
  void BuildPalette();

private:
  TColor32 FColor1;
  TColor32 FColor2;
  int32_t FDirection;
  int32_t FFillMethod;
  // The palette is built at the first render after a change. Renders of one document
  // may run at once (the screen and an export): the first builds it under the lock, the
  // others wait for it, and from then on every render only reads it.
  void EnsurePalette();
  std::atomic<bool> FPaletteBuilt = false;
  std::mutex FPaletteLock;
  TGradientTable FPalette{};
  uint8_t FPaletteMethod;
  int32_t FPreset;
  TdtpColorStopList FColorStops;
  TdtpColorStopList FAlphaStops;
};

class TdtpAlphaToColorEffect : public TdtpEffect {
public:
  std::string ClassName() const override { return "TdtpAlphaToColorEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;

  TColor32 OpaqueColor = 0xFF000000;
  TColor32 TransparentColor = 0xFFFFFFFF;
};

}  // namespace orv
