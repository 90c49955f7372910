// The editors of sliders, spin edits, check boxes and colour panels, one table each:
// brightness and contrast, HSL, sepia, reflection, mask, blur, white balance, noise,
// sharpen, vignette, accent, image border and pencil. Each is an InlayEditor made
// from its table; the registry knows them by their class names.
#pragma once

#include <span>
#include <string>

#include "panels/effects/inlay_editor.h"

namespace orv {

std::span<const TInlayTable> SliderInlayTables();
// The table of an editor class; nullptr for a class not among them.
const TInlayTable* FindSliderInlayTable(const std::string& className);

// The conversions of the tables: brightness = pos / 1000 x 200, contrast =
// (pos / 1000 + 1) squared, an HSL shift = pos / 1000, and back, rounded halves to even.
double BrightnessOfPos(int32_t pos);
int32_t PosOfBrightness(double value);
double ContrastOfPos(int32_t pos);
int32_t PosOfContrast(double value);  // a negative contrast reads as 0
double HslOfPos(int32_t pos);
int32_t PosOfHsl(double value);

}  // namespace orv
