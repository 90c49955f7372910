// Lines of text in the system's fonts: the family looked up through fontconfig (its
// bold and italic faces where it has them, else synthesised), each line put into
// display order (FriBidi) and shaped run by run (HarfBuzz, kerning off), so that an
// Arabic line joins and measures as it draws. Glyphs are rendered anti-aliased by
// FreeType and blended onto a 32-bit bitmap, upright or turned a quarter either way.
// Widths are sums of advances rounded to whole pixels, the same in measuring and in
// drawing, so that a line measured to fit a box draws within it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"

namespace orv {

struct TTextStyle {
  std::string Family = "Sans";
  // The em in pixels; ignored when CellPixels is above 0.
  int32_t EmPixels = 11;
  // The height of the character cell (ascent plus descent) in pixels; the em follows
  // from the face: cell x units per em / (Windows ascent + Windows descent).
  int32_t CellPixels = 0;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  // Tenths of a degree counter-clockwise: 0, 900 (running upward) or 2700 (downward);
  // 1800 turns it upside down. Other values draw upright.
  int32_t Orientation = 0;
};

struct TTextExtent {
  int32_t Width = 0;   // along the text: the sum of the rounded advances
  int32_t Height = 0;  // across it: ascent plus descent of the face at that em
  friend bool operator==(const TTextExtent&, const TTextExtent&) = default;
};

class TTextRasterizer {
public:
  TTextRasterizer();
  ~TTextRasterizer();
  TTextRasterizer(const TTextRasterizer&) = delete;
  TTextRasterizer& operator=(const TTextRasterizer&) = delete;

  // One for the process; safe to call from any thread.
  static TTextRasterizer& Shared();

  // False when fontconfig knows no font at all (a bare container): then nothing is
  // drawn and extents are zero.
  bool Available();
  // The file the family resolves to, for messages and tests; empty without one.
  std::string FontFile(const TTextStyle& style);

  TTextExtent Measure(const TTextStyle& style, const std::u16string& text);
  // The width of the first i UTF-16 units for i = 0 .. length: what Measure gives for
  // each prefix, found from one shaping where the line's glyphs map one to one onto
  // its characters from left to right.
  std::vector<int32_t> PrefixWidths(const TTextStyle& style, const std::u16string& text);
  // The cell's top-left corner in the text's own frame at (x, y); at 900 the text runs
  // upward from (x, y) over (x, y - width)..(x + height, y), at 2700 downward over
  // (x - height, y)..(x, y + width). Only pixels inside clip change.
  void Draw(TBitmap32& target, const TRect& clip, int32_t x, int32_t y, const TTextStyle& style,
            const std::u16string& text, TColor32 color);

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace orv
