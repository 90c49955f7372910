// The page's part in a rendering: the paper, the drawing aids and the guides behind
// the shapes, the shading and the grid over them, the guides in front, and the cached
// thumbnail built from a preview rendering.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/device_context.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/row_workers.h"
#include "platform/ui/canvas.h"

namespace orv {

namespace {

constexpr TColor32 kCheckerGrey = 0xFFB0B0B0;
constexpr TColor32 kCheckerWhite = 0xFFFFFFFF;
constexpr int32_t kCheckerCell = 8;
constexpr TColor32 kOutsideShade = 0xDF494949;
constexpr TColor32 kStippleLight = 0x99FFFFFF;
constexpr TColor32 kStippleDark = 0x99000000;
constexpr int32_t kStippleStep = 3;  // pixels of each stipple colour before the other
constexpr float kThumbnailDpm = float(Dpm150);

// The number of grid steps that fit into a page side, Trunc(side / step); 0 without a
// grid. A double, as a tiny step from a damaged file gives counts past any integer.
double StepCount(float side, float step) {
  if (!(step > 0)) return 0;
  const float n = std::trunc(side / step);
  return n > 0 ? n : 0;
}

// The first and the last pixel of a line that runs from edge + delta to the far edge +
// delta (inclusive), within a bitmap side of size pixels; computed wide, so that edges
// far outside (a deep zoom) do not overflow.
int32_t LineFirst(int32_t edge, int32_t delta, int32_t size) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t(edge) + delta, 0, size));
}
int32_t LineLast(int32_t edge, int32_t delta, int32_t size) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t(edge) + delta, -1, int64_t(size) - 1));
}

// One axis of the paint mapping, pixel = Round(scale * mm + offset).
struct TAxis {
  double Scale, Offset;
};

// The sorted pixel positions in [lo, hi) hit by the grid positions step * c for the
// whole numbers c = first .. last; map gives the pixel of c. Only the indexes that can
// land in the range are visited, and when the steps are closer than half a pixel every
// pixel between two hits is hit too, so a dense grid costs what the bitmap costs.
template <class Map>
std::vector<int32_t> GridPixels(const TAxis& axis, float step, double first, double last, int32_t lo, int32_t hi,
                                Map map) {
  std::vector<int32_t> out;
  if (!(first <= last) || lo >= hi) return out;
  const double pixelStep = axis.Scale * step;
  if (pixelStep != 0 && std::isfinite(pixelStep)) {
    // c whose unrounded pixel lies in [lo - 2, hi + 2]
    double c0 = (lo - 2 - axis.Offset) / pixelStep, c1 = (hi + 2 - axis.Offset) / pixelStep;
    if (c0 > c1) std::swap(c0, c1);
    first = std::max(first, std::floor(c0));
    last = std::min(last, std::ceil(c1));
  }
  if (!(first <= last) || !std::isfinite(last)) return out;
  if (!(std::fabs(pixelStep) >= 0.5)) {
    const int32_t a = map(first), b = map(last);
    for (int32_t p = std::max(std::min(a, b), lo); p <= std::min(std::max(a, b), hi - 1); ++p) out.push_back(p);
    return out;
  }
  // Here the range holds a few indexes per pixel of the bitmap at most; past 2^52 the
  // indexes are no longer whole numbers apart, and such a grid is nowhere near a bitmap.
  if (last > 4.5e15) return out;
  for (double c = first; c <= last; ++c) {
    const int32_t p = map(c);
    if (p >= lo && p < hi && (out.empty() || out.back() != p)) out.push_back(p);
  }
  if (pixelStep < 0) std::reverse(out.begin(), out.end());
  return out;
}

// f blended onto every pixel of r: the same result as BlendColor32, with the constant
// share of f worked out once.
void BlendRect(TBitmap32& bitmap, const TRect& rect, TColor32 f) {
  const TRect r = IntersectOf(rect, bitmap.BoundsRect());
  if (r.IsEmpty()) return;
  const uint32_t fa = AlphaComponent(f), ia = 255 - fa;
  const uint32_t fr = MulDiv255(RedComponent(f), fa), fg = MulDiv255(GreenComponent(f), fa),
                 fb = MulDiv255(BlueComponent(f), fa);
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    TColor32* p = bitmap.ScanLine(y) + r.Left;
    for (int32_t n = r.Width(); n > 0; --n, ++p) {
      const TColor32 b = *p;
      *p = (b & 0xFF000000) | ((fr + MulDiv255(RedComponent(b), ia)) << 16) |
           ((fg + MulDiv255(GreenComponent(b), ia)) << 8) | (fb + MulDiv255(BlueComponent(b), ia));
    }
  }
  bitmap.Changed();
}

}  // namespace

TRect TdtpPage::PaintPageRect(const TDeviceContext& device, float width, float height) const {
  const TPoint a = device.MapToPaint({0, 0});
  const TPoint b = device.MapToPaint({width, height});
  return {a.X, a.Y, b.X, b.Y};
}

void TdtpPage::Paint(TBitmap32& bitmap, TDeviceContext& device) {
  TdtpShape::Paint(bitmap, device);
  const TRect p = PaintPageRect(device, PageWidth(), PageHeight());
  const TRect bounds = bitmap.BoundsRect();
  const bool screen = device.DeviceType == dtScreen;
  const TdtpHelperMethodType helper = HelperMethod();

  // The paper.
  if (screen && helper == hmPattern) {
    const TRect r = IntersectOf(p, bounds);
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
      TColor32* row = bitmap.ScanLine(y);
      const int64_t rowCell = (int64_t(y) - p.Top) / kCheckerCell;
      for (int32_t x = r.Left; x < r.Right; ++x)
        row[x] = ((int64_t(x) - p.Left) / kCheckerCell + rowCell) % 2 == 0 ? kCheckerGrey : kCheckerWhite;
    }
    bitmap.Changed();
  } else if (device.DeviceType != dtTransparent) {
    // Row by row on the workers: the paper is most of a screen's pixels. A paper whose
    // four bytes are alike (white, black) is a memset a row, quicker than the store
    // loop and, in the sanitizer builds, one check a row rather than one a pixel.
    const TRect r = IntersectOf(p, IntersectOf(bounds, bitmap.ClipRect()));
    const TColor32 paper = ColorToColor32(PageColor());
    const bool bytesAlike = paper == (paper & 0xFFu) * 0x01010101u;
    if (!r.IsEmpty())
      ParallelRows(r.Top, r.Bottom, [&bitmap, &r, paper, bytesAlike](int32_t y) {
        TColor32* row = bitmap.ScanLine(y);
        if (bytesAlike) std::memset(row + r.Left, int(paper & 0xFFu), size_t(r.Width()) * sizeof(TColor32));
        else std::fill(row + r.Left, row + r.Right, paper);
      });
    bitmap.Changed();
  }

  TdtpDocument* doc = Document();
  std::unique_ptr<TCanvas> canvas;
  auto bitmapCanvas = [&]() -> TCanvas& {
    if (!canvas) canvas = std::make_unique<TCanvas>(bitmap);
    return *canvas;
  };
  if (doc && doc->HasPaintBackground()) doc->DoPaintBackground(&bitmapCanvas(), device, p);
  if (!screen) return;

  const float g = GridSize();
  if (g > 0 && (helper == hmGrid || helper == hmDots)) {
    const TdtpTransform& m = device.PaintTransform;
    const TAxis ax{m.m00, m.tx}, ay{m.m11, m.ty};
    auto mapX = [&](double c) { return device.MapToPaint({g * static_cast<float>(c), 0}).X; };
    auto mapY = [&](double c) { return device.MapToPaint({0, g * static_cast<float>(c)}).Y; };
    const TColor32 color = ColorToColor32(GridColor());
    if (helper == hmGrid) {
      // Lines between the page edges only: the last step, on the far edge, is left out.
      const std::vector<int32_t> xs = GridPixels(ax, g, 1, StepCount(PageWidth(), g) - 1, 0, bounds.Right, mapX);
      const std::vector<int32_t> ys = GridPixels(ay, g, 1, StepCount(PageHeight(), g) - 1, 0, bounds.Bottom, mapY);
      const int32_t y0 = LineFirst(p.Top, 1, bounds.Bottom), y1 = LineLast(p.Bottom, -2, bounds.Bottom);
      for (int32_t y = y0; y <= y1; ++y) {
        TColor32* row = bitmap.ScanLine(y);
        for (int32_t x : xs) row[x] = color;
      }
      const int32_t x0 = LineFirst(p.Left, 1, bounds.Right), x1 = LineLast(p.Right, -2, bounds.Right);
      for (int32_t y : ys)
        if (x0 <= x1) std::fill(bitmap.ScanLine(y) + x0, bitmap.ScanLine(y) + x1 + 1, color);
    } else {
      const std::vector<int32_t> xs = GridPixels(ax, g, 1, StepCount(PageWidth(), g), 0, bounds.Right, mapX);
      const std::vector<int32_t> ys = GridPixels(ay, g, 1, StepCount(PageHeight(), g), 0, bounds.Bottom, mapY);
      for (int32_t y : ys) {
        TColor32* row = bitmap.ScanLine(y);
        for (int32_t x : xs) row[x] = color;
      }
    }
    bitmap.Changed();
  }

  if (doc && doc->GuidesVisible() && !doc->GuidesToFront()) {
    EndGuideDrag(false);  // a repaint of the guides ends a drag
    FGuides->Paint(bitmapCanvas(), device.PaintTransform);
  }
}

void TdtpPage::PaintAfterChildren(TBitmap32& bitmap, TDeviceContext& device) {
  TdtpDocument* doc = Document();
  if (!doc || !doc->HasPaintForeground()) return;
  // A hair inside the far edges, so that the last paper pixel stays unshaded.
  const TRect p = PaintPageRect(device, PageWidth() - 0.1f, PageHeight() - 0.1f);
  if (device.DeviceType == dtScreen) {
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    const int32_t top = std::clamp(p.Top, 0, h), bottom = std::clamp(p.Bottom, top, h);
    BlendRect(bitmap, {0, 0, w, top}, kOutsideShade);
    BlendRect(bitmap, {0, bottom, w, h}, kOutsideShade);
    BlendRect(bitmap, {0, top, std::min(p.Left, w), bottom}, kOutsideShade);
    BlendRect(bitmap, {std::max(p.Right, 0), top, w, bottom}, kOutsideShade);

    const float g = GridSize();
    if (g > 0 && HelperMethod() == hmGrid) {
      const TdtpTransform& m = device.PaintTransform;
      const TAxis ax{m.m00, m.tx}, ay{m.m11, m.ty};
      auto mapX = [&](double c) { return device.MapToPaint({g * static_cast<float>(c), 0}).X; };
      auto mapY = [&](double c) { return device.MapToPaint({0, g * static_cast<float>(c)}).Y; };
      const std::vector<int32_t> xs = GridPixels(ax, g, 1, StepCount(PageWidth(), g), 0, w, mapX);
      const std::vector<int32_t> ys = GridPixels(ay, g, 1, StepCount(PageHeight(), g), 0, h, mapY);
      // The stipple runs along each line from its start pixel, whatever the clip.
      auto stipple = [](int64_t i) { return (i / kStippleStep) % 2 == 0 ? kStippleLight : kStippleDark; };
      const int64_t ys0 = int64_t(p.Top) + 1;
      for (int32_t y = LineFirst(p.Top, 1, h); y <= LineLast(p.Bottom, -2, h); ++y) {
        TColor32* row = bitmap.ScanLine(y);
        const TColor32 c = stipple(y - ys0);
        for (int32_t x : xs) row[x] = BlendColor32(c, row[x]);
      }
      const int64_t xs0 = int64_t(p.Left) + 1;
      const int32_t x0 = LineFirst(p.Left, 1, w), x1 = LineLast(p.Right, -2, w);
      for (int32_t y : ys) {
        TColor32* row = bitmap.ScanLine(y);
        for (int32_t x = x0; x <= x1; ++x) row[x] = BlendColor32(stipple(x - xs0), row[x]);
      }
      bitmap.Changed();
    }
  }
  TCanvas canvas(bitmap);
  doc->DoPaintForeground(&canvas, device, p);
}

void TdtpPage::PaintTo(TBitmap32& bitmap, const TFloatRect& rect, TDeviceContext& device) {
  TdtpShape::PaintTo(bitmap, rect, device);
  TdtpDocument* doc = Document();
  if (doc && doc->GuidesVisible() && doc->GuidesToFront()) {
    // A repaint of the window ends a drag; a thumbnail or a print of the page is none.
    if (device.DeviceType == dtScreen) EndGuideDrag(false);
    TCanvas canvas(bitmap);
    FGuides->Paint(canvas, device.PaintTransform);
  }
}

// ---- the thumbnail ---------------------------------------------------------------------

TBitmap32* TdtpPage::GetThumbnail() {
  if (!FThumbnailDirty && FThumbnail) return FThumbnail.get();
  FThumbnail.reset();
  if (!FDocument) return nullptr;
  CheckLoaded();
  const int32_t width = FDocument->ThumbnailWidth(), height = FDocument->ThumbnailHeight();
  // A size from a damaged or hand-edited index gives no thumbnail, not a failure.
  if (width <= 0 || height <= 0 || int64_t(width) * height > TBitmap32::MaxPixels) return nullptr;
  auto picture = std::make_unique<TBitmap32>(width, height);
  picture->Clear(ColorToColor32(FDocument->Color()));
  const float pw = PageWidth(), ph = PageHeight();
  // A page with a zero side shows only the ground: there is nothing to fit or frame.
  if (pw > 0 && ph > 0) {
    TCanvas canvas(*picture);
    if (width > 2 && height > 2) PaintPreview(canvas, {1, 1, width - 1, height - 1}, kThumbnailDpm, true, true);
    const float s = std::min(width / pw, height / ph);
    // Held to the picture: for sides too small for a float scale s is infinite.
    const int32_t w = std::min(RoundPixel(s * pw), width), h = std::min(RoundPixel(s * ph), height);
    const int32_t l = (width - w) / 2, t = (height - h) / 2;
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetMode(pmCopy);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(l, t, l + w, t + h);
  }
  // The picture has no alpha of its own, whatever the preview left there.
  for (int64_t i = 0; i < picture->PixelCount(); ++i) picture->Bits()[i] |= 0xFF000000;
  FThumbnail = std::move(picture);
  FThumbnailDirty = false;
  return FThumbnail.get();
}

void TdtpPage::SetThumbnail(const TBitmap32* picture) {
  FThumbnail.reset();
  if (picture) {
    FThumbnail = std::make_unique<TBitmap32>();
    FThumbnail->Assign(*picture);
    for (int64_t i = 0; i < FThumbnail->PixelCount(); ++i) FThumbnail->Bits()[i] |= 0xFF000000;
  }
  FThumbnailDirty = false;
}

void TdtpPage::UpdateThumbnail() {
  GetThumbnail();
  if (FDocument) FDocument->DoPageChanged(this);
}

}  // namespace orv
