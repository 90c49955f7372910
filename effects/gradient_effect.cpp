/*
 * Repaints the pixels of a shape that a source picture selects, with colours from a 1024-entry
 * palette laid across the bitmap. The first render after a change builds the palette from two
 * colours, a preset or stops, or keeps a stored table. Apply samples it into a direction table,
 * one entry for each position along the gradient, and each selected pixel finds its colour there
 * through its index. The source pixel's weights decide how strongly that colour goes in. Renders
 * may share the palette, so a flag and a lock guard its building. Property tables supply start
 * values and most of the XML.
 */
#include "effects/gradient_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/effect_properties.h"
#include "effects/effect_values.h"
#include "engine/raster/bitmap_utils.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/row_workers.h"
#include "platform/rtl/numtext.h"

namespace orv {

// ---- replacement -------------------------------------------------------------------

void TdtpReplacementEffect::GetReplaceWeights(uint8_t mode, TColor32 s, uint32_t& coverage, uint32_t& amount) {
  // Coverage scales the new colour's opacity, amount mixes it with the old colour. A source pixel
  // with alpha 128 and red 64 gives 128 and 64 under rmRed, but 128 and 255 under rmAlpha: the old
  // colour goes completely while a soft edge stays soft.
  const uint32_t a = s >> 24;
  switch (mode) {
    case rmRed: coverage = a, amount = RedComponent(s); break;
    case rmGreen: coverage = a, amount = GreenComponent(s); break;
    case rmBlue: coverage = a, amount = BlueComponent(s); break;
    case rmAlpha: coverage = a, amount = a != 0 ? 255 : 0; break;
    // Coverage is full as well, so even a pixel of alpha 1 becomes as opaque as the new colour,
    // where rmAlpha would keep it faint.
    case rmAny: coverage = amount = a != 0 ? 255 : 0; break;
    default: coverage = amount = 0; break;  // no mode: nothing is replaced
  }
}

TColor32 TdtpReplacementEffect::ReplacePixel(TColor32 g, TColor32 p, uint32_t coverage, uint32_t amount) {
  // The result's alpha comes from the new colour and the coverage, not from p: alpha 128 with
  // coverage 128 gives 128 * 128 / 255 = 64. That is why the alpha left by the mixing below is
  // masked off.
  const TColor32 alpha = ((g >> 24) * coverage / 255) << 24;
  if (amount == 255) return (g & 0x00FFFFFF) | alpha;
  return (MergeColorWithAlpha(g, p, static_cast<int32_t>(amount)) & 0x00FFFFFF) | alpha;
}

// ---- names and presets -------------------------------------------------------------

const char* const GradientDirectionNames[GradientDirectionCount] = {
    "Horizontal",     "Vertical",          "DiagonalUp",         "DiagonalDown", "FromLeftTop",
    "FromRightTop",   "FromLeftBottom",    "FromRightBottom",    "FromCenter"};
// The position of a name is the FillMethod value that BuildPalette switches on, and the names
// themselves go into the XML, so neither order nor spelling can change without changing what saved
// files mean.
const char* const GradientFillMethodNames[GradientFillMethodCount] = {"Col1 to Col2", "Col2 to Col1", "Col1-Col2-Col1",
                                                                      "Col2-Col1-Col2"};
// The order must match the stop lists in PresetStops, and "Rainbow" must stay at index 15, the
// value of gpRainbow.
const char* const GradientPresetNames[GradientPresetCount] = {
    "EarlySunset", "LateSunset", "Nightfall", "Daybreak", "Horizon",   "Desert",  "Ocean",  "CalmWater",
    "Fire",        "Fog",        "Moss",      "Peacock",  "Wheat",     "Parchment", "Mahogany", "Rainbow",
    "RainbowII",   "Gold",       "Gold2",     "Brass",    "Chrome",    "ChromeII", "Silver", "Sapphire"};

namespace {

struct TPresetStop {
  float Position;
  uint8_t R, G, B;
};

// The stops of each preset; Rainbow has none (it is the spectrum).
const std::vector<TPresetStop>& PresetStops(int preset) {
  // Built once, at the first call. In each list that has stops the positions rise from 0 to 1, so
  // the whole palette is covered.
  static const std::vector<TPresetStop> presets[GradientPresetCount] = {
      {{0, 0, 0, 130}, {0.34f, 122, 0, 133}, {0.6f, 170, 0, 110}, {0.87f, 255, 0, 0}, {1, 255, 126, 0}},
      {{0, 0, 0, 0}, {0.2f, 26, 0, 64}, {0.45f, 42, 0, 64}, {0.74f, 118, 0, 64}, {0.82f, 190, 55, 34}, {1, 255, 191, 0}},
      {{0, 0, 0, 0}, {0.5f, 16, 22, 166}, {0.7f, 16, 22, 166}, {0.86f, 110, 6, 212}, {1, 139, 60, 147}},
      {{0, 94, 158, 255}, {0.5f, 152, 200, 249}, {1, 255, 235, 250}},
      {{0, 218, 234, 244}, {0.13f, 118, 144, 185}, {0.18f, 131, 166, 194}, {0.52f, 255, 255, 255},
       {0.58f, 129, 49, 46}, {0.71f, 187, 79, 76}, {0.94f, 233, 216, 210}, {1, 88, 42, 32}},
      {{0, 252, 159, 201}, {0.13f, 248, 176, 73}, {0.19f, 248, 176, 73}, {0.63f, 254, 230, 241},
       {0.69f, 198, 10, 75}, {0.81f, 183, 68, 130}, {1, 248, 176, 73}},
      {{0, 3, 212, 168}, {0.25f, 31, 214, 220}, {1, 0, 92, 191}},
      {{0, 204, 204, 255}, {0.17f, 154, 204, 255}, {0.36f, 153, 102, 255}, {0.59f, 203, 154, 255},
       {0.81f, 164, 204, 255}, {1, 204, 204, 255}},
      {{0, 255, 242, 0}, {0.72f, 243, 3, 1}, {1, 79, 8, 8}},
      {{0, 132, 136, 196}, {0.53f, 212, 222, 255}, {0.83f, 212, 222, 255}, {1, 150, 171, 148}},
      {{0, 221, 235, 207}, {0.5f, 162, 188, 118}, {1, 21, 107, 19}},
      {{0, 51, 153, 255}, {0.16f, 0, 204, 204}, {0.46f, 150, 154, 254}, {0.59f, 51, 105, 151}, {0.7f, 50, 61, 193},
       {0.81f, 17, 112, 254}, {1, 0, 102, 153}},
      {{0, 251, 234, 199}, {0.16f, 254, 231, 241}, {0.37f, 250, 199, 125}, {0.61f, 251, 171, 127},
       {0.81f, 251, 213, 163}, {1, 254, 230, 239}},
      {{0, 255, 239, 209}, {0.55f, 243, 236, 212}, {0.75f, 230, 222, 196}, {1, 209, 195, 159}},
      {{0, 214, 178, 156}, {0.5f, 190, 124, 76}, {0.75f, 146, 75, 33}, {1, 104, 49, 19}},
      {},
      {{0, 255, 51, 153}, {0.23f, 255, 102, 51}, {0.48f, 255, 248, 2}, {0.8f, 4, 163, 150}, {1, 51, 102, 255}},
      {{0, 230, 220, 172}, {0.12f, 230, 214, 136}, {0.3f, 200, 173, 78}, {0.45f, 229, 214, 136},
       {0.77f, 200, 174, 80}, {1, 229, 219, 170}},
      {{0, 250, 227, 172}, {0.13f, 190, 147, 43}, {0.63f, 250, 227, 173}, {0.67f, 189, 146, 45}, {0.69f, 132, 95, 24},
       {0.79f, 151, 122, 55}, {1, 250, 227, 183}},
      {{0, 132, 87, 0}, {0.14f, 253, 166, 0}, {0.28f, 132, 87, 0}, {0.42f, 253, 166, 0}, {0.58f, 132, 87, 0},
       {0.72f, 253, 166, 0}, {0.87f, 132, 87, 0}, {1, 253, 166, 0}},
      {{0, 254, 254, 254}, {0.16f, 38, 38, 38}, {0.18f, 253, 253, 253}, {0.42f, 101, 101, 101},
       {0.54f, 207, 207, 207}, {0.66f, 203, 203, 203}, {0.76f, 37, 37, 37}, {0.79f, 253, 253, 253},
       {1, 129, 129, 129}},
      {{0, 203, 203, 203}, {0.13f, 95, 95, 95}, {0.21f, 95, 95, 95}, {0.61f, 255, 255, 255}, {0.63f, 239, 239, 239},
       {0.69f, 43, 43, 43}, {1, 234, 234, 234}},
      {{0, 255, 255, 255}, {0.32f, 126, 133, 151}, {0.47f, 228, 228, 228}, {0.85f, 126, 133, 150},
       {1, 228, 228, 228}},
      {{0, 0, 1, 131}, {0.14f, 0, 70, 254}, {0.28f, 0, 1, 131}, {0.42f, 0, 70, 254}, {0.56f, 0, 1, 131},
       {0.7f, 0, 70, 254}, {0.84f, 0, 1, 131}, {1, 0, 70, 254}},
  };
  // The index is not checked here; BuildPalette compares FPreset with 0 and GradientPresetCount
  // before it calls.
  return presets[preset];
}

// Directions 2 to 8 spread the longer side over both axes: xs[x] is the start of span
// x when that length is split into w spans, ys[y] the same for h.
struct TDirectionPlan {
  int32_t Direction, W, H, Entries = 1;
  std::vector<int32_t> Xs, Ys;

  TDirectionPlan(int32_t direction, int32_t w, int32_t h) : Direction(direction), W(w), H(h) {
    const int32_t s = std::max(w, h);
    // For a 4 x 2 bitmap s is 4, so Xs is 0, 1, 2, 3 and Ys is 0, 2: a step down counts as much as
    // two steps across, and the gradient reaches both sides evenly. The span sizes are not needed,
    // just the starts.
    if (direction >= 2 && direction <= 8) {
      std::vector<int32_t> sizes;
      DistributeSpans(s, w, Xs, sizes);
      DistributeSpans(s, h, Ys, sizes);
    }
    switch (direction) {
      case 0: Entries = w; break;
      case 1: Entries = h; break;
      // The index is a sum of two starts, each below s, so it stays below 2 * s.
      case 2: case 3: Entries = 2 * s; break;
      case 4: case 5: case 6: case 7: Entries = s; break;
      // Distances are measured from the middle and reach half the longer side: with s = 4 they are
      // 0, 1 and 2, hence three entries.
      case 8: Entries = s / 2 + 1; break;
      default: Entries = 1; break;
    }
  }

  // The row's part of the index: what every pixel of row y shares.
  int32_t Index(int32_t x, int32_t y) const {
    int32_t i = 0;
    switch (Direction) {
      case 0: i = x; break;
      case 1: i = y; break;
      case 2: i = Xs[size_t(x)] + Ys[size_t(y)]; break;
      // W - 1 - x mirrors the columns, so this is direction 2 seen from the other side. Directions
      // 5 to 7 mirror direction 4 the same way.
      case 3: i = Xs[size_t(W - 1 - x)] + Ys[size_t(y)]; break;
      // Taking the larger of the two starts makes lines of equal colour run as right angles round
      // the corner, where the sum in direction 2 gives slanted lines.
      case 4: i = std::max(Xs[size_t(x)], Ys[size_t(y)]); break;
      case 5: i = std::max(Xs[size_t(W - 1 - x)], Ys[size_t(y)]); break;
      case 6: i = std::max(Xs[size_t(x)], Ys[size_t(H - 1 - y)]); break;
      case 7: i = std::max(Xs[size_t(W - 1 - x)], Ys[size_t(H - 1 - y)]); break;
      case 8: i = std::max(Xs[size_t(std::abs(x - W / 2))], Ys[size_t(std::abs(y - H / 2))]); break;
      default: i = 0; break;
    }
    // Keeps the lookup inside the direction table however the span starts were rounded.
    return std::min(i, Entries - 1);
  }
};

}  // namespace

// Gives the same indexes that Apply computes on the fly, stored for the whole bitmap. An empty
// size returns one entry and no indexes.
TGradientIndexMap GradientIndexMap(int32_t direction, int32_t w, int32_t h) {
  TGradientIndexMap map;
  if (w <= 0 || h <= 0) return map;
  const TDirectionPlan plan(direction, w, h);
  map.Entries = plan.Entries;
  map.Index.resize(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) map.Index[size_t(y) * size_t(w) + size_t(x)] = plan.Index(x, y);
  return map;
}

// ---- gradient ----------------------------------------------------------------------

TdtpGradientEffect::TdtpGradientEffect() {
  // The colours, direction, methods and preset have no initialisers in the class, so their first
  // values must come from the property table. A new field needs a row there or an initialiser of
  // its own.
  ApplyStartValues(Table(), *this);
  SetCategory("Dekor");
}

// None of these setters clears FPaletteBuilt itself; Prepare and ReadEffectXml do, and the next
// render then rebuilds.
void TdtpGradientEffect::SetColor1(TColor32 value) { SetProperty(FColor1, value); }
void TdtpGradientEffect::SetColor2(TColor32 value) { SetProperty(FColor2, value); }
void TdtpGradientEffect::SetDirection(int32_t value) { SetProperty(FDirection, value); }
void TdtpGradientEffect::SetFillMethod(int32_t value) {
  SetProperty(FFillMethod, value);
}
void TdtpGradientEffect::SetPaletteMethod(uint8_t value) {
  SetProperty(FPaletteMethod, value);
}
void TdtpGradientEffect::SetPreset(int32_t value) { SetProperty(FPreset, value); }

// Fills a work table first and then copies it into FPalette in the order the fill method asks for.
// It takes no lock: EnsurePalette holds it, and another caller must make sure that no render is
// reading the palette.
void TdtpGradientEffect::BuildPalette() {
  const float step = 1.0f / 1023.0f;
  auto twoColors = [&](TGradientTable& t) {
    for (int i = 0; i < GradientTableSize; ++i) t[size_t(i)] = LerpColor32(FColor1, FColor2, float(i) * step);
  };
  // A stored palette is used exactly as it was read. The fill method is not applied to it either,
  // since reordering FPalette in place would change it again at each build.
  if (FPaletteMethod != pmStored) {
    TGradientTable work{};
    switch (FPaletteMethod) {
      case pmPreset:
        // The preset's stops take the place of the list's former contents, and clearing first
        // keeps repeated builds from piling them up. Rainbow leaves the list empty.
        FColorStops.Clear();
        if (FPreset == gpRainbow) {
          // The step is 400 / 1024, so the argument runs from 380 to just under 780.
          for (int i = 0; i < GradientTableSize; ++i) work[size_t(i)] = SpectrumColor(380 + i * 0.390625);
        } else if (FPreset >= 0 && FPreset < GradientPresetCount) {
          for (const TPresetStop& s : PresetStops(FPreset)) FColorStops.AddStop(Color32(s.R, s.G, s.B), s.Position);
          FColorStops.BuildColorTable(work);
        } else {
          twoColors(work);
        }
        break;
      case pmStops:
        // Too few colour stops to run between: the two colours, as the editor starts.
        if (FColorStops.Count() < 2) twoColors(work);
        else FColorStops.BuildColorTable(work);
        // Comes after the colours because it works on the same table, which must already hold
        // them.
        FAlphaStops.BuildAlphaTable(work);
        break;
      default:
        twoColors(work);
        break;
    }
    // Entry i takes work entry k. Method 2 goes there and back at double speed: i = 0 reads 0, i =
    // 511 and 512 both read 1022, i = 1023 reads 0 again. Method 3 is its mirror, reading 1023, 1,
    // 1 and 1023 at the same places.
    for (int i = 0; i < GradientTableSize; ++i) {
      int k = i;
      switch (FFillMethod) {
        case 1: k = 1023 - i; break;
        case 2: k = 1023 - std::abs(1023 - 2 * i); break;
        case 3: k = std::abs(1023 - 2 * i); break;
        default: break;
      }
      FPalette[size_t(i)] = work[size_t(k)];
    }
  }
  // The release store pairs with the acquire load in EnsurePalette: a render that sees true also
  // sees the finished palette. It must therefore stay the last step.
  FPaletteBuilt.store(true, std::memory_order_release);
}

void TdtpGradientEffect::EnsurePalette() {
  if (FPaletteBuilt.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(FPaletteLock);
  // Asked again under the lock, because another render may have built the palette while this one
  // waited. The mutex already orders the memory, so a relaxed load is enough.
  if (!FPaletteBuilt.load(std::memory_order_relaxed)) BuildPalette();
}

void TdtpGradientEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  EnsurePalette();
  const TBitmap32* source = GetSourceBitmap(bitmap);
  // ReplaceOver reads the source at the bitmap's own coordinates, so a source of another size
  // cannot be used and the bitmap is left alone.
  if (!source || bitmap.Empty() || source->Width() != bitmap.Width() || source->Height() != bitmap.Height()) return;
  const TDirectionPlan plan(FDirection, bitmap.Width(), bitmap.Height());
  // The direction table samples the palette evenly; a run of one pixel takes its start.
  std::vector<TColor32> table(size_t(plan.Entries));
  // The cases with one entry come first because the sampling below divides by Entries - 1. An
  // unknown direction also has one entry, but paints flat in Color1. With 5 entries the samples
  // fall at 0, 255.75, 511.5, 767.25 and 1023 before rounding, so both palette ends are used.
  if (plan.Entries == 1 && FDirection >= 0 && FDirection <= 8) table[0] = FPalette[0];
  else if (plan.Entries == 1) table[0] = FColor1;
  else
    for (int32_t i = 0; i < plan.Entries; ++i)
      table[size_t(i)] = FPalette[size_t(RoundPixels(double(i) * 1023 / (plan.Entries - 1)))];
  ReplaceOver(bitmap, *source, [&](int32_t x, int32_t y) { return table[size_t(plan.Index(x, y))]; });
}

void TdtpGradientEffect::ReadEffectXml(TXmlNode node) {
  // Must run first: it reads PaletteMethod, which decides which of the parts below are looked for.
  TdtpReplacementEffect::ReadEffectXml(node);
  if (!node) return;
  // The preset's name, the stops and a stored palette are there only for the palette
  // method that uses them.
  const TEffectRow& preset = *Table().FindField(*this, &FPreset);
  if (FPaletteMethod == pmPreset) preset.Store(*this, ReadPropertyXml(preset, node, preset.Get(*this)));
  if (FPaletteMethod == pmStops) {
    FColorStops.ReadStopsXml(node.NodeByName("ColorStops"));
    FAlphaStops.ReadStopsXml(node.NodeByName("AlphaStops"));
  }
  if (FPaletteMethod == pmStored) {
    if (TXmlNode palette = node.NodeByName("Palette")) {
      // Entries the file does not hold are left empty, not kept from before.
      FPalette.fill(0);
      size_t i = 0;
      for (TXmlNode c : palette.NodesByName("C")) {
        if (i == FPalette.size()) break;
        const auto v = TryStrToInt(c.ValueAsString());
        // The range admits the signed form of a colour too: -1 becomes 0xFFFFFFFF. Text that is no
        // number, or one out of range, gives 0 and still uses up its place, so later entries do
        // not shift.
        FPalette[i++] = v && *v >= INT32_MIN && *v <= UINT32_MAX ? static_cast<TColor32>(*v) : 0;
      }
    }
  }
  // Cleared after all parameters are in place. With a stored palette the next build leaves the
  // entries alone and just sets the flag again.
  FPaletteBuilt.store(false, std::memory_order_relaxed);
}

void TdtpGradientEffect::WriteEffectXml(TXmlNode node) {
  TdtpReplacementEffect::WriteEffectXml(node);
  if (!node) return;
  if (FPaletteMethod == pmPreset) WritePropertyXml(*Table().FindField(*this, &FPreset), node, FPreset);
  if (FPaletteMethod == pmStops) {
    FColorStops.WriteStopsXml(node.NodeFindOrCreate("ColorStops"));
    FAlphaStops.WriteStopsXml(node.NodeFindOrCreate("AlphaStops"));
  }
  if (FPaletteMethod == pmStored) {
    TXmlNode palette = node.NodeFindOrCreate("Palette");
    // Each entry is written as a dollar sign and eight hex digits, alpha first, so opaque black is
    // $FF000000.
    for (TColor32 c : FPalette) palette.NodeNew("C").SetValueAsString("$" + IntToHex(c, 8));
  }
}

// ---- alpha to colour ---------------------------------------------------------------

void TdtpAlphaToColorEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  // The pixel's own colour is ignored; its alpha serves as the weight between the two colours.
  const TColor32 opaque = OpaqueColor, clear = TransparentColor;
  EffectRows(0, bitmap.Height(), [&](int32_t y) {
    TColor32* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) p[x] = CombineColor32(opaque, clear, p[x] >> 24);
  });
  bitmap.Changed();
}

// ---- the property tables ------------------------------------------------------------
// Their setters record nothing; set by name they are recorded.

const TEffectTable& TdtpReplacementEffect::Table() {
  using C = TdtpReplacementEffect;
  // Values above rmAny pass the bound but select no mode, and GetReplaceWeights then replaces
  // nothing.
  static const TEffectRow rows[] = {
      EffectRow<&C::FReplace, &C::SetReplace>("Replace", pkInt, 0, pfBounded, 0, 255),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

// The Preset row has to stay in this table: reading and writing the XML find it by the address of
// FPreset and use the result directly.
const TEffectTable& TdtpGradientEffect::Table() {
  using C = TdtpGradientEffect;
  using V = TGradientStartValues;
  using S = TEffectStartValues;
  // A name the file does not know leaves the value as it stands.
  auto named = [](TEffectRow row, std::span<const char* const> names) {
    row.EnumNames = names;
    row.Flags |= pfEnumByName | pfKeepWhenAbsent;
    return row;
  };
  static const TEffectRow rows[] = {
      Remembered<&S::Gradient, &V::Color1>(EffectRow<&C::FColor1, &C::SetColor1>("Color1", pkColour, 0)),
      Remembered<&S::Gradient, &V::Color2>(EffectRow<&C::FColor2, &C::SetColor2>("Color2", pkColour, 0)),
      Remembered<&S::Gradient, &V::Direction>(
          named(EffectRow<&C::FDirection, &C::SetDirection>("Direction", pkEnum, 0), GradientDirectionNames)),
      Remembered<&S::Gradient, &V::FillMethod>(
          named(EffectRow<&C::FFillMethod, &C::SetFillMethod>("FillMethod", pkEnum, 0), GradientFillMethodNames)),
      Remembered<&S::Gradient, &V::PaletteMethod>(
          EffectRow<&C::FPaletteMethod, &C::SetPaletteMethod>("PaletteMethod", pkInt, 0, pfBounded, 0, 255)),
      // Only with the preset palette method: the effect reads and writes it itself.
      Remembered<&S::Gradient, &V::Preset>(
          named(EffectRow<&C::FPreset, &C::SetPreset>("Preset", pkEnum, 0, pfNoXml), GradientPresetNames)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpReplacementEffect::Table(), rows);
  return table;
}

}  // namespace orv
