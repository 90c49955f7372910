#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "platform/gfx/row_workers.h"
#include "platform/ui/canvas.h"
#include "platform/ui/cursors.h"

namespace orv {

TFloatPoint TdtpDocument::DocToScreen(TFloatPoint p) const {
  return {(p.X - FWindowLeft) * FScreenDpm, (p.Y - FWindowTop) * FScreenDpm};
}

TFloatPoint TdtpDocument::ScreenToDoc(TFloatPoint p) const {
  return {p.X / FScreenDpm + FWindowLeft, p.Y / FScreenDpm + FWindowTop};
}

TRect TdtpDocument::DocRectToScreen(TFloatPoint topLeft, TFloatPoint size) const {
  const TFloatPoint a = DocToScreen(topLeft);
  const TFloatPoint b = DocToScreen({topLeft.X + size.X, topLeft.Y + size.Y});
  return {RoundPixel(a.X), RoundPixel(a.Y), RoundPixel(b.X), RoundPixel(b.Y)};
}

void TdtpDocument::InvalidateShape(TdtpShape* shape) {
  if (!shape || FSilentUpdate || !Host() || IsPrinting()) return;
  InvalidateRect(shape->GetHandlesRect());
}

TDeviceContext TdtpDocument::ScreenDeviceContext(double pixelRatio) const {
  TDeviceContext dc;
  dc.DeviceType = dtScreen;
  const TdtpPage* page = CurrentPage();
  dc.BackColor = page ? ColorToColor32(page->PageColor()) : 0xFFFFFFFFu;
  dc.Dpm = dc.OutputDpm = pixelRatio == 1 ? FScreenDpm : static_cast<float>(FScreenDpm * pixelRatio);
  dc.Quality = FQuality;
  dc.FreeCacheAfter = false;
  dc.ExactResolution = true;  // a zoom change makes every cache again at the new scale
  return dc;
}

void TdtpDocument::Paint(TCanvas& canvas, const TRect& clip) {
  if (!FPagesVisible || IsPrinting() || !Visible()) return;
  PaintBuffered(canvas, clip);
  PaintHandles(canvas);
}

void TdtpDocument::PaintBuffered(TCanvas& canvas, const TRect& clip) {
  if (clip.IsEmpty()) return;
  const TColor32 ground = ColorToColor32(Color());
  TdtpPage* page = CurrentPage();
  if (!page) {
    canvas.Brush().SetColor(Color());
    canvas.FillRect(clip);
    return;
  }
  // On a screen of more device pixels than logical ones the page is rendered at the zoom
  // times the ratio, onto the device pixels of the clip; everything else of the view
  // (scroll position, hit tests, the zoom figure) stays in logical pixels.
  const double ratio = canvas.PixelRatio();
  TCanvas& out = canvas.DeviceCanvas();
  const TRect area = ratio == 1 ? clip : out.ClipRect();
  if (area.IsEmpty()) return;
  const auto logical = [ratio](int32_t v) { return ratio == 1 ? static_cast<float>(v) : static_cast<float>(v / ratio); };
  const auto device = [ratio](float v) { return ratio == 1 ? v : static_cast<float>(v * ratio); };
  TDeviceContext dc = ScreenDeviceContext(ratio);
  const TFloatPoint tl = ScreenToDoc({logical(area.Left), logical(area.Top)});
  const TFloatPoint br = ScreenToDoc({logical(area.Right), logical(area.Bottom)});
  // The ground where the page leaves it: the paper covers its own rectangle whole on the
  // screen, so that part (less a pixel of rounding all round) is left to it.
  const TFloatPoint p0 = page->LocalToScreen({0, 0}), p1 = page->LocalToScreen({page->PageWidth(), page->PageHeight()});
  TRect paper{RoundPixel(device(std::min(p0.X, p1.X))) + 2 - area.Left, RoundPixel(device(std::min(p0.Y, p1.Y))) + 2 - area.Top,
              RoundPixel(device(std::max(p0.X, p1.X))) - 2 - area.Left, RoundPixel(device(std::max(p0.Y, p1.Y))) - 2 - area.Top};
  if (page->DocAngle() != 0 || paper.IsEmpty()) paper = {};
  auto render = [&](TBitmap32& target) {
    ParallelRows(0, target.Height(), [&target, ground, paper](int32_t y) {
      TColor32* row = target.ScanLine(y);
      const int32_t w = target.Width();
      if (y < paper.Top || y >= paper.Bottom) return void(std::fill_n(row, w, ground));
      const int32_t a = std::clamp(paper.Left, 0, w), b = std::clamp(paper.Right, a, w);
      std::fill(row, row + a, ground);
      std::fill(row + b, row + w, ground);
    });
    const TFloatRect area{tl.X, tl.Y, br.X, br.Y};
    const TFloatRect extent = page->GetBoundsRect(true);
    if (extent.Right > area.Left && area.Right > extent.Left && extent.Bottom > area.Top && area.Bottom > extent.Top) {
      page->Render(target, area, dc, false);
    } else {
      // Wholly beside the page, where its rendering would pass: the page still shades
      // the desk here as it does around itself in a larger part (a frame's margins ask
      // for such strips above the paper).
      const TFloatPoint a = page->ParentToLocal({area.Left, area.Top}), b = page->ParentToLocal({area.Right, area.Bottom});
      page->PaintTo(target, {a.X, a.Y, b.X, b.Y}, dc);
    }
  };
  out.Lock();
  struct TUnlock {
    TCanvas& canvas;
    ~TUnlock() { canvas.Unlock(); }
  } unlockCanvas{out};
  TBitmap32* window = out.Bitmap();
  if (window && area == window->BoundsRect() && out.ClipRect() == area && window->ClipRect() == area) {
    // The clip is the canvas's whole bitmap: the page goes straight into it, with the
    // same pixels a back buffer would bring and neither its memory nor its copy.
    struct TKeep {
      TBitmap32& b;
      TColor32 outer = b.OuterColor();
      TDrawMode draw = b.DrawMode();
      TCombineMode combine = b.CombineMode();
      uint32_t alpha = b.MasterAlpha();
      ~TKeep() {
        b.SetOuterColor(outer);
        b.SetDrawMode(draw);
        b.SetCombineMode(combine);
        b.SetMasterAlpha(alpha);
      }
    } keep{*window};
    render(*window);
  } else {
    TBitmap32& buffer = Buffer();
    struct TRelease {  // no full-size buffer stays allocated between paints, whatever happens
      TBitmap32& buffer;
      ~TRelease() {
        buffer.SetSize(0, 0);
        buffer.Unlock();
      }
    } release{buffer};
    buffer.Lock();
    buffer.SetSize(area.Width(), area.Height());
    render(buffer);
    // Every pixel of the clip is the page's: the rows go over as they are.
    out.StretchCopy(area, buffer);
  }
  // A page read during this paint may have left the loading cursor showing.
  if (ScreenCursor() == crAppStart) ChangeScreenCursor(Cursor());
}

void TdtpDocument::PaintHandles(TCanvas& canvas) {
  if (FReadOnly) return;
  TdtpPage* page = CurrentPage();
  if (!page) return;
  for (int i = 0; i < page->GetShapeCount(); ++i) {
    TdtpShape* s = page->GetShapes(i);
    if (s->Selected() && s->AllowSelect()) s->PaintHandles(canvas);
  }
  // The shape being edited in place shows its handles even when it is not selected.
  TdtpShape* edited = EditedShape();
  if (edited && !edited->Selected()) edited->PaintHandles(canvas);
}

}  // namespace orv
