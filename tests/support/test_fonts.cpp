/*
 * Loads the font configuration that the ORVELLE_TEST_FONTS macro names, throwing if it does not
 * load, and gives one font's path.
 */
#include "tests/support/test_fonts.h"

#include <stdexcept>

#include "platform/text/glyph_outline.h"

namespace orv::test {

void UseTestFonts() {
  if (!SetOutlineFontConfig(ORVELLE_TEST_FONTS))
    throw std::runtime_error(std::string("cannot load the test font configuration ") + ORVELLE_TEST_FONTS);
}

std::string LiberationMonoFile() { return "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"; }

}  // namespace orv::test
