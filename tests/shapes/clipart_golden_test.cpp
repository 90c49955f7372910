// The shipped cliparts: the files under data/cliparts are what their generator writes,
// and each one, as EMF and as WMF, plays in a clipart shape at 300 dpi the way the
// stored pictures show it, once as drawn and once with the override pen and brush.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/device_context.h"
#include "platform/rtl/stream.h"
#include "shapes/metafile_shape.h"
#include "tests/support/cliparts.h"
#include "tests/support/files.h"
#include "tests/support/golden.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

using namespace test;

const std::filesystem::path kCliparts = std::filesystem::path(ORVELLE_GOLDEN) / ".." / ".." / "data" / "cliparts";
constexpr float kDpm = 11.81f;       // 300 dots per inch
constexpr float kAround = 2;         // mm shown around each shape: its pen's overhang
constexpr int kGoldenTolerance = 6;  // another compiler's rounding, far below a moved edge

TEST(Cliparts, ShippedFilesAreWhatTheGeneratorWrites) {
  for (const TClipart& c : Cliparts()) {
    EXPECT_EQ(ReadFile((kCliparts / (c.Name + ".emf")).string()), c.Emf()) << c.Name << ".emf";
    EXPECT_EQ(ReadFile((kCliparts / (c.Name + ".wmf")).string()), c.Wmf()) << c.Name << ".wmf";
  }
}

// One clipart in a shape of its own size, on white with kAround mm about it.
std::unique_ptr<TBitmap32> Played(const TClipart& c, const std::string& ext, bool overridden) {
  TdtpExposedMetafile shape;
  shape.SetDocBounds(0, 0, c.Width, c.Height);
  TMemoryStream bytes(ReadFile((kCliparts / (c.Name + ext)).string()));
  shape.Resource().LoadFromStream(&bytes, ext, 0);
  if (overridden) {
    TPen pen;
    pen.SetColor(TColorFromBits(0x206020));  // dark green, 0.4 mm in the cliparts' units
    pen.SetWidth(4);
    shape.SetPen(pen);
    TBrush brush;
    brush.SetColor(TColorFromBits(0xF0C080));  // light blue
    shape.SetBrush(brush);
    shape.SetOverridePen(true);
    shape.SetOverrideBrush(true);
  }
  auto out = std::make_unique<TBitmap32>(int32_t(std::lround((c.Width + 2 * kAround) * kDpm)),
                                         int32_t(std::lround((c.Height + 2 * kAround) * kDpm)));
  out->Clear(clWhite32);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = kDpm;
  shape.Render(*out, {-kAround, -kAround, c.Width + kAround, c.Height + kAround}, device, true);
  return out;
}

TEST(Cliparts, PlayAsTheGoldenPicturesShow) {
  UseTestFonts();
  for (const char* ext : {".emf", ".wmf"}) {
    for (const TClipart& c : Cliparts()) {
      // The plain picture above the overridden one.
      const auto plain = Played(c, ext, false), overridden = Played(c, ext, true);
      TBitmap32 sheet(plain->Width(), plain->Height() * 2);
      for (int32_t y = 0; y < plain->Height(); ++y)
        for (int32_t x = 0; x < plain->Width(); ++x) {
          sheet.SetPixel(x, y, plain->Pixel(x, y));
          sheet.SetPixel(x, y + plain->Height(), overridden->Pixel(x, y));
        }
      const std::string name = "shapes/clipart_" + c.Name + "_" + std::string(ext + 1);
      const TGoldenResult r = CompareWithGolden(sheet, name, kGoldenTolerance);
      EXPECT_TRUE(r.Matches) << r.Message;
    }
  }
}

}  // namespace
}  // namespace orv
