// The templates of data/new/, which the design wizard starts from: a greeting card
// (152.4 x 101.6 mm, a "tlo" background under two "Photo" placeholders), a square frame
// (200 x 200 mm, one placeholder) and an A4 collage (an "obwd" outline, then four
// placeholders). Each is written by the program's own project writer with its "thumb"
// and without paper keys, so that it keeps its own size. `templates_content <data folder>`.
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/io/project_file.h"
#include "engine/document.h"
#include "engine/page.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "tools/content/content_kit.h"

using namespace orv;
using namespace orv::content;

namespace {

// TColor is $00BBGGRR.
constexpr TColor Bgr(int r, int g, int b) { return TColor((b << 16) | (g << 8) | r); }

template <class T> T* Place(TdtpDocument& doc, const char* name, float left, float top, float width, float height) {
  auto owned = std::make_unique<T>();
  owned->SetName(name);
  owned->SetDocBounds(left, top, width, height);
  T* shape = owned.get();
  doc.ShapeAdd(std::move(owned));
  return shape;
}

void Photo(TdtpDocument& doc, float left, float top, float width, float height) {
  Place<TdtpCropBitmap>(doc, "Photo", left, top, width, height);
}

// Warm paper with a soft diagonal wash and a few pale blossoms, 150 dpi of the card.
void CardPaper(TBitmap32& b) {
  const int32_t w = 900, h = 600;
  b.SetSize(w, h);
  const auto grain = Octaves(4, 4, 77);
  const struct {
    double X, Y, R;
  } blossoms[] = {{0.08, 0.12, 0.07}, {0.93, 0.85, 0.09}, {0.88, 0.1, 0.05}, {0.12, 0.9, 0.05}};
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = b.ScanLine(y);
    const double v = y / double(h);
    for (int32_t x = 0; x < w; ++x) {
      const double u = x / double(w);
      const double t = 0.5 + 0.5 * std::sin((u + v) * 2.2);
      double r = 250 - 14 * t, g = 238 - 20 * t, bl = 222 - 30 * t;
      for (const auto& f : blossoms) {
        const double d = std::hypot((u - f.X) * 1.5, v - f.Y) / f.R;
        const double petal = std::exp(-d * d * 2) * (0.6 + 0.4 * std::cos(std::atan2(v - f.Y, u - f.X) * 5));
        r += (236 - r) * petal;
        g += (150 - g) * petal;
        bl += (160 - bl) * petal;
      }
      const double n = (Turbulence(grain, u, v) - 0.5) * 10;
      row[x] = Color32(Byte(r + n), Byte(g + n), Byte(bl + n));
    }
  }
}

void Save(TdtpDocument& doc, const std::filesystem::path& file) {
  SaveProjectFile(doc, file.string());
  std::printf("%s\n", file.string().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = OutputFolder(argc, argv, "new");
  RegisterShapeKinds();

  {
    TdtpDocument doc;
    doc.DisableUndo();
    doc.SetPageWidth(152.4f);
    doc.SetPageHeight(101.6f);
    TBitmap32 paper;
    CardPaper(paper);
    auto* tlo = Place<TdtpBitmapShape>(doc, "tlo", 0, 0, 152.4f, 101.6f);
    tlo->Resource().LoadFromBitmap(&paper, ".jpg");
    tlo->SetDocBounds(0, 0, 152.4f, 101.6f);
    Photo(doc, 10, 12, 64, 77.6f);
    Photo(doc, 80, 12, 62.4f, 77.6f);
    Save(doc, folder / "card.ort");
  }
  {
    TdtpDocument doc;
    doc.DisableUndo();
    doc.SetPageWidth(200);
    doc.SetPageHeight(200);
    auto* mat = Place<TdtpRectangleShape>(doc, "tlo", 0, 0, 200, 200);
    mat->SetFillColor(Bgr(46, 64, 84));
    mat->SetUseOutline(false);
    auto* border = Place<TdtpRectangleShape>(doc, "Border", 14, 14, 172, 172);
    border->SetFillColor(Bgr(236, 228, 210));
    border->SetUseOutline(false);
    Photo(doc, 24, 24, 152, 152);
    Save(doc, folder / "frame.ort");
  }
  {
    TdtpDocument doc;
    doc.DisableUndo();
    doc.SetPageWidth(210);
    doc.SetPageHeight(297);
    auto* outline = Place<TdtpRectangleShape>(doc, "obwd", 8, 8, 194, 281);
    outline->SetFillColor(Bgr(255, 255, 255));
    outline->SetOutlineColor(Bgr(160, 160, 160));
    outline->SetOutlineWidth(0.5f);
    Photo(doc, 14, 14, 88, 130);
    Photo(doc, 108, 14, 88, 130);
    Photo(doc, 14, 153, 88, 130);
    Photo(doc, 108, 153, 88, 130);
    Save(doc, folder / "collage.ort");
  }
  return 0;
}
