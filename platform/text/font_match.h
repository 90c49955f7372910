// The one fontconfig lookup behind the raster text and the glyph outlines: the best
// scalable face for a family at a weight and slant, in the one configuration that both
// look faces up in.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <string>

namespace orv {

struct TFaceMatch {
  std::string File;
  int Index = 0;                     // the face within the file
  int Weight = FC_WEIGHT_REGULAR;    // what the face has, which may differ from what was asked
  int Slant = FC_SLANT_ROMAN;
};

// In config (nullptr: fontconfig's current one). family is a fontconfig name ("Sans:
// bold" parses) when parseName is set, else taken as it stands. A family named
// "Family [foundry]", as font lists tag a family that two foundries install, that is
// no installed family of that whole name, is that family from that foundry (any
// foundry's when that one has none). False when nothing scalable matches.
bool MatchScalableFace(FcConfig* config, const std::string& family, bool parseName, bool bold, bool italic,
                       TFaceMatch& match);

// MatchScalableFace in the configuration set by SetOutlineFontConfig (glyph_outline.h),
// with fontconfig initialised first; false when fontconfig cannot start.
bool MatchConfiguredFace(const std::string& family, bool parseName, bool bold, bool italic, TFaceMatch& match);
// Counts the changes of that configuration, so that a cache of opened faces knows when
// the same family may resolve to another file.
uint32_t FontConfigGeneration();

}  // namespace orv
