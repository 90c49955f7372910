#include "platform/text/font_match.h"

#include <atomic>
#include <mutex>
#include <string>

#include "platform/text/glyph_outline.h"

namespace orv {

namespace {

// The configuration lookups use; nullptr is fontconfig's current one.
std::mutex ConfigLock;
FcConfig* ConfiguredFonts = nullptr;
std::atomic<uint32_t> ConfigGeneration{0};

const FcChar8* Text(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); }

bool FamilyInstalled(FcConfig* config, const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  bool installed = false;
  if (pattern && objects) {
    FcPatternAddString(pattern, FC_FAMILY, Text(family));
    if (FcFontSet* fonts = FcFontList(config, pattern, objects)) {
      installed = fonts->nfont > 0;
      FcFontSetDestroy(fonts);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return installed;
}

// "Family [foundry]", as a font list names a family that two foundries install, when
// no family of that whole name is installed: the family, and the foundry apart.
bool SplitFoundryTag(FcConfig* config, const std::string& name, std::string& family, std::string& foundry) {
  const size_t open = name.rfind(" [");
  if (name.size() < 4 || name.back() != ']' || open == std::string::npos || open == 0) return false;
  family = name.substr(0, open);
  foundry = name.substr(open + 2, name.size() - open - 3);
  if (foundry.empty() || foundry.find_first_of("[]") != std::string::npos) return false;
  return !FamilyInstalled(config, name);
}

// The family the pattern asks for first, as its first FC_FAMILY value.
std::string FirstFamily(FcPattern* pattern) {
  FcChar8* value = nullptr;
  return FcPatternGetString(pattern, FC_FAMILY, 0, &value) == FcResultMatch ? reinterpret_cast<const char*>(value) : "";
}

// Whether a face found is of the family, under any of its names.
bool HasFamily(FcPattern* face, const std::string& family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(value, Text(family)) == 0) return true;
  return false;
}

// The first family asked for in place of the one there, the others left behind it.
void ReplaceFirstFamily(FcPattern* pattern, const std::string& family) {
  FcPatternRemove(pattern, FC_FAMILY, 0);
  FcValue value;
  value.type = FcTypeString;
  value.u.s = Text(family);
  FcPatternAdd(pattern, FC_FAMILY, value, FcFalse);
}

// The best scalable face for the pattern; with family, only a face of that family.
bool MatchPattern(FcConfig* config, FcPattern* pattern, bool bold, bool italic, TFaceMatch& out,
                  const std::string* family = nullptr) {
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
      (FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) != FcResultMatch || scalable) &&
      (!family || HasFamily(match, *family))) {
    out = TFaceMatch{};
    out.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &out.Index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &out.Weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &out.Slant);
    found = true;
  }
  if (match) FcPatternDestroy(match);
  return found;
}

}  // namespace

bool MatchScalableFace(FcConfig* config, const std::string& family, bool parseName, bool bold, bool italic,
                       TFaceMatch& out) {
  FcPattern* pattern = parseName ? FcNameParse(Text(family)) : FcPatternCreate();
  if (!pattern) return false;
  if (!parseName) FcPatternAddString(pattern, FC_FAMILY, Text(family));
  std::string plain, foundry;
  if (SplitFoundryTag(config, FirstFamily(pattern), plain, foundry)) {
    ReplaceFirstFamily(pattern, plain);
    // The foundry weighs more than the family in fontconfig's matching: the pair is
    // tried first and kept only when it gives that family, else the family alone.
    if (FcPattern* tagged = FcPatternDuplicate(pattern)) {
      FcPatternAddString(tagged, FC_FOUNDRY, Text(foundry));
      const bool kept = MatchPattern(config, tagged, bold, italic, out, &plain);
      FcPatternDestroy(tagged);
      if (kept) {
        FcPatternDestroy(pattern);
        return true;
      }
    }
  }
  const bool found = MatchPattern(config, pattern, bold, italic, out);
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
