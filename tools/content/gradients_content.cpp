// Writes the shipped gradient presets through the program's own preset writer: each a
// ".vlg" with its ".jpg" thumbnail under gradients/. Two-colour gradients in several
// directions, some of the named palettes, and stop gradients with opacity.
// Usage: gradients_content <data folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "effects/effect_defaults.h"
#include "effects/gradient_effect.h"
#include "panels/io/gradient_presets.h"
#include "shapes/shape_kinds.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// An opacity stop: the grey whose red byte is 255 - opacity x 2.55.
TColor32 Opacity(int percent) {
  // The scale is inverted, so full opacity is black: 100 gives grey 0, 0 gives 255 and 60 gives
  // 102. In the default rounding mode, nearbyint sends ties to the even number, so 30 percent
  // (76.5) becomes 76 and grey 179, while 90 percent (229.5) becomes 230 and grey 25. A percent
  // outside 0..100 would wrap in the cast to a byte.
  const auto grey = static_cast<uint8_t>(255 - std::nearbyint(percent * 255 / 100.0));
  return Color32(grey, grey, grey);
}

// Turns a name and a callback into one saved preset. Each call to Write builds a fresh effect, so
// no setting carries over from one preset to the next through the effect object.
class TPresetWriter {
public:
  // The directory is made from the member because the parameter has already been moved from.
  // Missing parent folders are created too, and an existing folder is accepted.
  explicit TPresetWriter(fs::path folder) : FFolder(std::move(folder)) { fs::create_directories(FFolder); }

  void Write(const std::string& name, const std::function<void(TdtpGradientEffect&)>& make) {
    SetDefaultValues();  // every preset starts from the effect's own values
    TdtpGradientEffect effect;
    make(effect);
    // The name is used directly as the file name, so each preset needs its own: a repeated one
    // would lead to the same path.
    const fs::path file = FFolder / (name + ".vlg");
    SaveGradientPresetFiles(effect, file.string());
    // file_size throws when the file does not exist, so a preset that was not written ends the run
    // here. The cast to uintmax_t matches the %ju in the format.
    std::printf("%s: %ju bytes\n", file.string().c_str(), uintmax_t(fs::file_size(file)));
  }

private:
  fs::path FFolder;
};

// Leaves the palette method alone, so the two colours rely on the one a new effect starts with.
void TwoColors(TdtpGradientEffect& e, TColor32 c1, TColor32 c2, int direction, int fill = 0) {
  e.SetColor1(c1);
  e.SetColor2(c2);
  e.SetDirection(direction);
  e.SetFillMethod(fill);
}

// The palette is picked by number, which takes effect through the switch to pmPreset; the effect's
// own two colours are not touched.
void Named(TdtpGradientEffect& e, int preset, int direction) {
  e.SetPaletteMethod(pmPreset);
  e.SetPreset(preset);
  e.SetDirection(direction);
}

void WritePresets(TPresetWriter& w) {
  // Two colours.
  w.Write("Clear sky", [](TdtpGradientEffect& e) { TwoColors(e, Color32(0x2A, 0x6F, 0xC8), Color32(0xE8, 0xF4, 0xFF), 1); });
  w.Write("Warm corner", [](TdtpGradientEffect& e) {
    TwoColors(e, Color32(0xF0, 0x7A, 0x1E), Color32(0xFF, 0xE6, 0x8A), 6);
  });
  w.Write("Deep lagoon", [](TdtpGradientEffect& e) { TwoColors(e, Color32(0x12, 0x9A, 0x94), Color32(0x10, 0x22, 0x5C), 3); });
  w.Write("Rose glow", [](TdtpGradientEffect& e) { TwoColors(e, Color32(0xFF, 0xD6, 0xE4), Color32(0x9C, 0x2A, 0x78), 8); });
  w.Write("Green band", [](TdtpGradientEffect& e) {
    TwoColors(e, Color32(0xB8, 0xE0, 0x7A), Color32(0x2E, 0x6B, 0x24), 0, 2);
  });
  // Named palettes.
  w.Write("Early sunset", [](TdtpGradientEffect& e) { Named(e, 0, 1); });
  w.Write("Ocean", [](TdtpGradientEffect& e) { Named(e, 6, 2); });
  w.Write("Gold", [](TdtpGradientEffect& e) { Named(e, 17, 0); });
  w.Write("Rainbow", [](TdtpGradientEffect& e) { Named(e, gpRainbow, 0); });
  // Colour and opacity stops.
  w.Write("Fade to clear", [](TdtpGradientEffect& e) {
    e.SetPaletteMethod(pmStops);
    // Both colour stops are the same, so only the opacity changes along the gradient.
    e.ColorStops().AddStop(Color32(0x20, 0x20, 0x28), 0);
    e.ColorStops().AddStop(Color32(0x20, 0x20, 0x28), 1);
    e.AlphaStops().AddStop(Opacity(100), 0);
    e.AlphaStops().AddStop(Opacity(0), 1);
  });
  w.Write("Soft vignette", [](TdtpGradientEffect& e) {
    e.SetPaletteMethod(pmStops);
    e.SetDirection(8);
    e.ColorStops().AddStop(Color32(0xFF, 0xF8, 0xE0), 0);
    e.ColorStops().AddStop(Color32(0x40, 0x30, 0x20), 1);
    // Opacity climbs by 30 points over the first half and by 60 over the second, so the far end
    // closes in faster.
    e.AlphaStops().AddStop(Opacity(0), 0);
    e.AlphaStops().AddStop(Opacity(30), 0.5);
    e.AlphaStops().AddStop(Opacity(90), 1);
  });
  w.Write("Candy stripes", [](TdtpGradientEffect& e) {
    e.SetPaletteMethod(pmStops);
    e.SetDirection(2);
    // The five stops sit a quarter apart and mirror each other around 0.5, so the gradient ends on
    // the colour it began with.
    e.ColorStops().AddStop(Color32(0xFF, 0x5C, 0x8A), 0);
    e.ColorStops().AddStop(Color32(0xFF, 0xF0, 0xF4), 0.25);
    e.ColorStops().AddStop(Color32(0x6C, 0xC8, 0xF0), 0.5);
    e.ColorStops().AddStop(Color32(0xFF, 0xF0, 0xF4), 0.75);
    e.ColorStops().AddStop(Color32(0xFF, 0x5C, 0x8A), 1);
    e.AlphaStops().AddStop(Opacity(100), 0);
    e.AlphaStops().AddStop(Opacity(60), 1);
  });
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  // Exactly one argument is accepted; otherwise the program exits with 2 before it creates a
  // folder or file.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  orv::RegisterShapeKinds();
  orv::TPresetWriter writer(std::filesystem::path(argv[1]) / "gradients");
  orv::WritePresets(writer);
  return 0;
}
