#include <cmath>

#include "engine/document.h"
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

TDeviceContext TdtpDocument::ScreenDeviceContext() const {
  TDeviceContext dc;
  dc.DeviceType = dtScreen;
  const TdtpPage* page = CurrentPage();
  dc.BackColor = page ? ColorToColor32(page->PageColor()) : 0xFFFFFFFFu;
  dc.Dpm = dc.OutputDpm = FScreenDpm;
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
  TDeviceContext dc = ScreenDeviceContext();
  {
    canvas.Lock();
    TBitmap32& buffer = Buffer();
    struct TRelease {  // no full-size buffer stays allocated between paints, whatever happens
      TBitmap32& buffer;
      TCanvas& canvas;
      TDrawMode mode;
      ~TRelease() {
        buffer.SetSize(0, 0);
        buffer.SetDrawMode(mode);
        canvas.Unlock();
      }
    } release{buffer, canvas, buffer.DrawMode()};
    buffer.Lock();
    struct TUnlock {
      TBitmap32& buffer;
      ~TUnlock() { buffer.Unlock(); }
    } unlock{buffer};
    buffer.SetSize(clip.Width(), clip.Height());
    buffer.Clear(ground);
    const TFloatPoint tl = ScreenToDoc({static_cast<float>(clip.Left), static_cast<float>(clip.Top)});
    const TFloatPoint br = ScreenToDoc({static_cast<float>(clip.Right), static_cast<float>(clip.Bottom)});
    page->Render(buffer, {tl.X, tl.Y, br.X, br.Y}, dc, false);
    buffer.SetDrawMode(dmOpaque);  // every pixel of the clip is the page's
    canvas.Draw(clip.Left, clip.Top, buffer);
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
  if (FEditedShape && !FEditedShape->Selected()) FEditedShape->PaintHandles(canvas);
}

}  // namespace orv
