// Draws the program's icon, the pictures the desktop shows in its menus, task bars and
// file managers: three photos fanned out as they lie on a page, the front one a small
// landscape, each with its white border and a soft shadow. Every size is drawn at its
// own pixels rather than scaled down from the largest, so that the small ones keep
// whole-pixel borders. Usage: icon_content <output folder> writes orvelle-N.png for
// N = 16, 24, 32, 48, 64, 128 and 256.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/raster/contours.h"
#include "engine/raster/transform.h"
#include "platform/gfx/blur.h"
#include "platform/gfx/rasterizer.h"
#include "tools/content/content_kit.h"

namespace orv {
namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// One photo on the 256-unit grid of the icon: its centre, its turn, and what it shows.
struct TPhoto {
  double CentreX, CentreY, Angle;
  TColor32 Picture;      // the picture's colour, or the sky of the landscape
  bool Landscape;
};

constexpr TPhoto kPhotos[] = {
  {98, 126, 16, 0xFFE08E2B, false},
  {160, 122, -13, 0xFF5BA64F, false},
  {128, 140, 3, 0xFF5AA9DD, true},
};
constexpr double kPhotoWidth = 124, kPhotoHeight = 150;

class TIcon {
public:
  explicit TIcon(int size) : FSize(size), FUnit(size / 256.0) {
    FPicture.SetSize(size, size);
    FPicture.Clear(0);
    FPicture.SetCombineMode(cmMerge);  // fills onto a clear picture keep their own alpha
  }

  TBitmap32& Draw() {
    for (const TPhoto& photo : kPhotos) {
      Shadow(photo);
      Photo(photo);
    }
    return FPicture;
  }

private:
  // Photo-local units (0..kPhotoWidth, 0..kPhotoHeight) to the icon's pixels.
  TdtpTransform Placement(const TPhoto& photo) const {
    TdtpTransform m;
    m.Translate(-kPhotoWidth / 2, -kPhotoHeight / 2);
    m.Rotate(photo.Angle);
    m.Translate(photo.CentreX, photo.CentreY);
    m.Scale(FUnit, FUnit);
    return m;
  }

  static TArrayOfArrayOfFloatPoint Placed(TArrayOfArrayOfFloatPoint contours, const TdtpTransform& m) {
    for (auto& contour : contours) m.TransformPoints(contour.data(), int(contour.size()));
    return contours;
  }

  void Fill(TBitmap32& target, const TArrayOfArrayOfFloatPoint& local, const TPhoto& photo, TColor32 color) const {
    FillPolyPolygon(target, Placed(local, Placement(photo)), color, pfWinding);
  }

  TArrayOfArrayOfFloatPoint Card() const {
    TArrayOfArrayOfFloatPoint c;
    AddRoundRectPoints(c, 0, 0, kPhotoWidth, kPhotoHeight, 6, 6, float(FUnit));
    return c;
  }

  // The picture inside the border: a border of at least a pixel at every size.
  TFloatRect Window() const {
    const double border = std::max(9.0, 1.0 / FUnit);
    return {float(border), float(border), float(kPhotoWidth - border), float(kPhotoHeight - border * 2.2)};
  }

  void Shadow(const TPhoto& photo) {
    TBitmap32 shadow(FSize, FSize);
    shadow.Clear(0);
    shadow.SetCombineMode(cmMerge);
    TPhoto offset = photo;
    offset.CentreX += 3;
    offset.CentreY += 6;
    // Lighter and tighter on the small sizes, where a wide shadow only muddies the edges.
    const bool small = FSize < 32;
    Fill(shadow, Card(), offset, small ? 0x48000000 : 0x70000000);
    if (!small) GaussianBlur32(shadow, float(7 * FUnit));
    shadow.SetDrawMode(dmBlend);
    shadow.SetCombineMode(cmMerge);
    FPicture.Draw(0, 0, shadow);
  }

  void Photo(const TPhoto& photo) {
    // The edge of the paper, from 32 pixels up: below, a pixel of it would take half the
    // white border.
    const double edge = FSize < 32 ? 0 : std::max(1.0, FUnit) / FUnit;
    if (edge > 0) Fill(FPicture, Card(), photo, 0xFFB9B2A6);
    TArrayOfArrayOfFloatPoint paper;
    AddRoundRectPoints(paper, float(edge), float(edge), float(kPhotoWidth - 2 * edge), float(kPhotoHeight - 2 * edge),
                       5, 5, float(FUnit));
    Fill(FPicture, paper, photo, 0xFFFFFFFF);
    const TFloatRect w = Window();
    TArrayOfArrayOfFloatPoint picture;
    AddRectPoints(picture, float(w.Left), float(w.Top), float(w.Right - w.Left), float(w.Bottom - w.Top));
    Fill(FPicture, picture, photo, photo.Picture);
    if (photo.Landscape) Landscape(photo, w);
    else Glow(photo, w);
  }

  // A lighter corner, as light falls on a print.
  void Glow(const TPhoto& photo, const TFloatRect& w) {
    TArrayOfArrayOfFloatPoint light(1);
    light[0] = {{float(w.Left), float(w.Top)}, {float(w.Right), float(w.Top)}, {float(w.Left), float(w.Bottom)}};
    Fill(FPicture, light, photo, 0x38FFFFFF);
  }

  // A sun over two hills.
  void Landscape(const TPhoto& photo, const TFloatRect& w) {
    const double width = w.Right - w.Left, height = w.Bottom - w.Top;
    TArrayOfArrayOfFloatPoint sun;
    const double r = width * 0.13;
    AddRoundRectPoints(sun, float(w.Left + width * 0.68 - r), float(w.Top + height * 0.26 - r), float(2 * r), float(2 * r),
                       float(r), float(r), float(FUnit));
    Fill(FPicture, sun, photo, 0xFFFFD25A);
    auto hill = [&](double peakX, double peakY, TColor32 color) {
      TArrayOfArrayOfFloatPoint c(1);
      const int steps = 24;
      for (int i = 0; i <= steps; ++i) {
        const double x = w.Left + width * i / steps;
        const double t = (x - (w.Left + width * peakX)) / width;
        c[0].push_back({float(x), float(w.Top + height * (peakY + 1.6 * t * t))});
      }
      c[0].push_back({float(w.Right), float(w.Bottom)});
      c[0].push_back({float(w.Left), float(w.Bottom)});
      for (auto& p : c[0]) p.Y = std::min(p.Y, float(w.Bottom));
      Fill(FPicture, c, photo, color);
    };
    hill(0.25, 0.55, 0xFF7DBE5A);
    hill(0.8, 0.68, 0xFF4E9A3F);
  }

  int FSize;
  double FUnit;  // pixels per unit of the 256-unit grid
  TBitmap32 FPicture;
};

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  std::vector<std::string> names;
  for (const int size : orv::kSizes) names.push_back("orvelle-" + std::to_string(size) + ".png");
  orv::content::TPictureTable pictures;
  for (size_t i = 0; i < names.size(); ++i)
    pictures.emplace_back(names[i].c_str(), [size = orv::kSizes[i]](orv::TBitmap32& b) { b.Assign(orv::TIcon(size).Draw()); });
  return orv::content::WritePictures(argc, argv, pictures);
}
