#include "panels/io/gradient_presets.h"

namespace orv {

std::string GradientPresetForThumbnail(const std::string& thumbnail) {
  if (thumbnail.size() < 4) return thumbnail + ".vlg";
  return thumbnail.substr(0, thumbnail.size() - 4) + ".vlg";
}

bool SaveGradientPreset(const TdtpGradientEffect&, const std::string&) { return false; }

bool LoadGradientPreset(const std::string&, TdtpGradientEffect&) { return false; }

}  // namespace orv
