// Text to glyph polygons: the contours of a string of one cached font, placed at a size,
// a baseline position and a scale, as 16.16 fixed-point points; with the measuring that
// the outline text kinds lay their lines out by.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/font_manager.h"
#include "platform/gfx/geometry.h"

namespace orv {

// Where one character of a rendered string went (16.16 output units).
struct TdtpGlyphPlacement {
  int32_t Left = 0;          // the pen at the glyph
  int32_t Right = 0;         // Left + the black box width
  int32_t FirstContour = 0;  // its first contour in the output polygon
  int32_t ContourCount = 0;  // its contours, and one per underline or strike-out bar
};
using TdtpGlyphPlacementList = std::vector<TdtpGlyphPlacement>;

// A value x 65,536 rounded to 16.16; out-of-range values stop at the ends of the range
// and NaN gives 0, so that a wild value from a file cannot wrap a coordinate.
inline TFixed FixedFromDouble(double v) {
  const double f = std::nearbyint(v * 65536.0);
  if (!(f == f)) return 0;
  if (f >= 2147483647.0) return INT32_MAX;
  if (f <= -2147483648.0) return INT32_MIN;
  return static_cast<TFixed>(f);
}
// The same for a value already in 16.16 units.
inline TFixed RoundFixed(double v) { return FixedFromDouble(v / 65536.0); }

class TdtpFontRenderer {
public:
  // The outline points one text may have: its glyphs' own points, not counting what
  // subdivision adds (bounded apart). Two million points is a hundred pages of body text
  // in a detailed face, far more than any text on a page draws, and about 100 MB to fill
  // at the rasteriser's 16 bytes a point, with the copies of a transform beside it.
  static constexpr int64_t MaxTextPoints = int64_t(1) << 21;

  explicit TdtpFontRenderer(TdtpFont* font) : Font(font) {}

  TdtpFont* Font;
  bool UseKerning = false;  // accepted, not used
  bool InkExtents = false;  // measure from the first glyph's ink to the last glyph's ink
  double CharacterSpacing = 0;  // extra advance after each character, in em
  double Size = 0;              // em height in output units (mm)
  double MaxSegment = 0;        // longest outline segment in output units; 0: no subdivision
  TdtpGlyphPlacementList* Placements = nullptr;
  double WordSpacing = 0;  // accepted, not used

  double GetAscent() const { return Font->Ascent * Size / 1000.0; }
  double GetTextHeight() const { return Font->GetLineHeight(Size); }
  // The pen (output units) before each character and after the last: length + 1 values.
  void GetCharPositions(const std::u16string& text, std::vector<double>& positions);
  void MeasureString(const std::u16string& text, double& width, double& height);
  // The outline points the shaped text's glyphs have.
  int64_t CountTextPoints(const std::u16string& text);
  // EFontError "The text has too many outline points to draw (more than %d)" when
  // CountTextPoints(text) is over MaxTextPoints.
  void CheckTextPoints(const std::u16string& text);
  // Appends the contours of the shaped text with its baseline starting at (x, y) output
  // units; scale multiplies output units (pixels per mm for a bitmap, 1 for mm). The
  // renderer's calls together add glyphs only while their points fit MaxTextPoints: a
  // text that was never checked draws its first glyphs, never unbounded memory.
  void RenderTextToPolygon(const std::u16string& text, TArrayOfArrayOfFixedPoint& polygon, double x, double y,
                           double scale);

private:
  int64_t FPointsLeft = MaxTextPoints;
  int64_t FSubdivisionLeft = -1;  // set on the first rendering
};

}  // namespace orv
