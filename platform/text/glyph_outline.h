// Glyph outlines of the system's scalable fonts for the outline text kinds: a face found
// by family, weight and slant through fontconfig, read unhinted by FreeType at an em of
// 1000 units. Contours come flattened to 16.16 fixed-point font units with y pointing
// down (baseline at 0, ascenders negative), the metrics rounded to whole units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/rasterizer.h"

namespace orv {

// What the glyph cache keeps of one character, in font units.
struct TGlyphMetrics {
  int32_t AdvanceX = 0, AdvanceY = 0;
  int32_t OriginX = 0, OriginY = 0;      // top-left of the black box from the pen, y up
  int32_t BlackBoxX = 1, BlackBoxY = 1;  // an empty glyph has a box of one unit
  friend bool operator==(const TGlyphMetrics&, const TGlyphMetrics&) = default;
};

// Flatness of the curve pieces: a piece whose control polygon strays less than this
// (sum of |dx| + |dy|, 16.16 font units) from a straight line is kept as it is.
constexpr int32_t GlyphFlatness = 0x140000;  // 20 units

class TOutlineFace {
public:
  ~TOutlineFace();
  TOutlineFace(const TOutlineFace&) = delete;
  TOutlineFace& operator=(const TOutlineFace&) = delete;

  // The best scalable face for the family; bold and italic are synthesised when the
  // family has no such face. nullptr when fontconfig offers no scalable face at all.
  static std::unique_ptr<TOutlineFace> Open(const std::string& family, bool bold, bool italic);

  // From the face's OS/2 table (its Windows ascent and descent), else from hhea.
  int32_t Ascent() const { return FAscent; }
  int32_t Descent() const { return FDescent; }
  // The underline and the strike-out as the face places them: the middle of each stroke
  // below (underline) or above (strike-out) the baseline, and its thickness.
  int32_t UnderlinePosition() const { return FUnderlinePosition; }
  int32_t UnderlineThickness() const { return FUnderlineThickness; }
  int32_t StrikeOutPosition() const { return FStrikeOutPosition; }
  int32_t StrikeOutThickness() const { return FStrikeOutThickness; }
  const std::string& File() const { return FFile; }

  // A character the face lacks gives its missing glyph. Contours are closed (the last
  // point repeats the first); a glyph without outline (a space) gives none. False when
  // even the missing glyph cannot be read: then the metrics are those of an empty glyph.
  bool LoadGlyph(char16_t character, TGlyphMetrics& metrics, TArrayOfArrayOfFixedPoint& contours);
  // The same by the glyph's number in the face (as text laid out for this face gives
  // it); a number past the face's glyphs gives the missing glyph.
  bool LoadGlyphNumber(uint32_t glyph, TGlyphMetrics& metrics, TArrayOfArrayOfFixedPoint& contours);
  // The number of the character's glyph in the face; 0 (the missing glyph) when it lacks it.
  uint32_t GlyphNumber(char16_t character) const;

private:
  TOutlineFace() = default;
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  int32_t FAscent = 0, FDescent = 0;
  int32_t FUnderlinePosition = 0, FUnderlineThickness = 0, FStrikeOutPosition = 0, FStrikeOutThickness = 0;
  std::string FFile;
};

// The font configuration the outline faces and the raster text are looked up in: an
// empty name means the system's; otherwise the given fontconfig file alone (the tests
// use their own). Outline faces opened before keep their file; the raster text looks
// its faces up again.
bool SetOutlineFontConfig(const std::string& configFile);  // false: the file did not load (the system's is used)
// Adds a folder of font files to the configuration in use until the next
// SetOutlineFontConfig.
void AddOutlineFontFolder(const std::string& folder);

// Flattening of one quadratic piece from p0 through control c to p2 (16.16), appending
// the points after p0: the half-way control points and the curve points.
void SplitQuadraticCurve(TArrayOfFixedPoint& out, TFixedPoint p0, TFixedPoint c, TFixedPoint p2);

}  // namespace orv
