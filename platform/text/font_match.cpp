#include "platform/text/font_match.h"

namespace orv {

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
