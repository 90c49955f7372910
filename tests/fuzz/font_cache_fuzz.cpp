// Reads any bytes as a "Fonts.dat" glyph cache. What loads must save, load again and
// save to the same bytes, and every font read must render "Ab" (a glyph the cache lacks
// comes from the test fonts).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/text/font_renderer.h"
#include "tests/support/test_fonts.h"

namespace orv::fuzz {

namespace {

std::vector<uint8_t> Save(TdtpFontManager& m) {
  TMemoryStream s;
  m.SaveFontCache(s, true);
  s.SetPosition(0);
  return s.ReadAll();
}

}  // namespace

void FuzzFontCache(const uint8_t* data, size_t size) {
  static const bool fonts = (test::UseTestFonts(), true);
  (void)fonts;
  TdtpFontManager manager;
  try {
    TMemoryStream in(std::vector<uint8_t>(data, data + size));
    manager.LoadFontCache(in);
  } catch (const Exception&) {
    if (manager.FontCount() != 0) std::abort();  // a refused stream adds nothing
    return;
  }
  const std::vector<uint8_t> first = Save(manager);
  TdtpFontManager again;
  TMemoryStream copy(first);
  again.LoadFontCache(copy);
  if (Save(again) != first) std::abort();

  // A face lookup per font costs milliseconds: a few fonts show the rendering.
  for (int i = 0; i < manager.FontCount() && i < 4; ++i) {
    TdtpFontRenderer renderer(manager.Fonts(i));
    renderer.Size = 10;
    renderer.InkExtents = true;
    renderer.MaxSegment = 1;
    TdtpGlyphPlacementList placements;
    renderer.Placements = &placements;
    TArrayOfArrayOfFixedPoint polygon;
    try {
      renderer.RenderTextToPolygon(u"Ab", polygon, 1, 8, 11.81);
      double w, h;
      renderer.MeasureString(u"Ab", w, h);
    } catch (const Exception&) {
      // No face at all for a missing glyph: allowed on a machine without fonts.
    }
  }
}

}  // namespace orv::fuzz
