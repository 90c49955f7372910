// Gradient presets: a gradient effect's own elements under a nameless root (".vlg"),
// each beside a thumbnail of the same name ending ".jpg".
#pragma once

#include <string>

namespace orv {

class TdtpGradientEffect;

// The preset of a thumbnail: its name with the last four characters replaced by ".vlg".
std::string GradientPresetForThumbnail(const std::string& thumbnail);

// Writes every element of the effect; false when the file cannot be written.
bool SaveGradientPreset(const TdtpGradientEffect& effect, const std::string& fileName);

// Reads a preset into the effect, matching elements by name and leaving the others.
// A missing or broken file leaves the effect as it was and gives false.
bool LoadGradientPreset(const std::string& fileName, TdtpGradientEffect& effect);

}  // namespace orv
