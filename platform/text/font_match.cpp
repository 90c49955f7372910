#include "platform/text/font_match.h"

#include <atomic>
#include <mutex>

#include "platform/text/glyph_outline.h"

namespace orv {

namespace {

// The configuration lookups use; nullptr is fontconfig's current one.
std::mutex ConfigLock;
FcConfig* ConfiguredFonts = nullptr;
std::atomic<uint32_t> ConfigGeneration{0};

}  // namespace

bool MatchScalableFace(FcConfig* config, const std::string& family, bool parseName, bool bold, bool italic,
                       TFaceMatch& out) {
  FcPattern* pattern = parseName ? FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str())) : FcPatternCreate();
  if (!pattern) return false;
  if (!parseName) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcChar8* file = nullptr;
  FcBool scalable = FcTrue;
  bool found = false;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      (FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) != FcResultMatch || scalable)) {
    out = TFaceMatch{};
    out.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &out.Index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &out.Weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &out.Slant);
    found = true;
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace orv

namespace orv {

bool MatchConfiguredFace(const std::string& family, bool parseName, bool bold, bool italic, TFaceMatch& match) {
  std::lock_guard<std::mutex> guard(ConfigLock);
  return FcInit() == FcTrue && MatchScalableFace(ConfiguredFonts, family, parseName, bold, italic, match);
}

uint32_t FontConfigGeneration() { return ConfigGeneration.load(std::memory_order_acquire); }

bool SetOutlineFontConfig(const std::string& configFile) {
  std::lock_guard<std::mutex> guard(ConfigLock);
  FcConfig* config = nullptr;
  bool loaded = configFile.empty();
  if (!configFile.empty()) {
    config = FcConfigCreate();
    if (config && (FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(configFile.c_str()), FcTrue) != FcTrue ||
                   FcConfigBuildFonts(config) != FcTrue)) {
      FcConfigDestroy(config);
      config = nullptr;
    }
    loaded = config != nullptr;
  }
  if (ConfiguredFonts) FcConfigDestroy(ConfiguredFonts);
  ConfiguredFonts = config;
  ConfigGeneration.fetch_add(1, std::memory_order_acq_rel);
  return loaded;
}

void AddOutlineFontFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(ConfigLock);
  FcConfigAppFontAddDir(ConfiguredFonts, reinterpret_cast<const FcChar8*>(folder.c_str()));
  ConfigGeneration.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace orv
