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

// fontconfig keeps a few hundred bytes of its parser once a second configuration is
// loaded beside the default one, and never frees them: not ours to mend, and not to be
// taken for a leak of the code under test in the programs that load the test fonts.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
