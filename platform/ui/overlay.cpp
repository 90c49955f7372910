/*
 * Keeps a window's painted pixels and its XOR marks in separate bitmaps and combines them into a
 * third only while marks exist. Drawing marks runs from BeginMarks to EndMarks on a canvas that
 * records the box each primitive may touch; that box then limits the clean-up, the growth of
 * FMarkBounds and the refresh. Paint and Scroll change the painted pixels and call Show to rebuild
 * what is seen. FMarkBounds must enclose every mark, because Show and MarksEmpty look nowhere
 * else.
 */
#include "platform/ui/overlay.h"

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

TRect Normalized(const TRect& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

// Grows a rectangle by n pixels on every side without overflowing.
TRect Grown(const TRect& r, int32_t n) {
  // The sum is made in 64 bits and clamped: a left edge at INT32_MIN stays there instead of
  // wrapping round to a large positive value.
  auto add = [](int32_t v, int64_t d) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
  };
  return {add(r.Left, -n), add(r.Top, -n), add(r.Right, n), add(r.Bottom, n)};
}

// An empty rectangle counts as no area at all, so its coordinates never stretch the result.
TRect UnionNonEmpty(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return UnionOf(a, b);
}

}  // namespace

// ---- TTrackingCanvas ----------------------------------------------------------------

void TTrackingCanvas::Touch(const TRect& r) { FTouched = UnionNonEmpty(FTouched, IntersectOf(Normalized(r), ClipRect())); }

void TTrackingCanvas::LineTo(int32_t x, int32_t y) {
  // The start point has to be read before the base call draws the line and moves the pen. From
  // (10, 5) to (4, 5) with a pen of width 1, the box is (4, 5, 11, 6), grown to (3, 4, 12, 7).
  const TPoint p = PenPos();
  Touch(Grown({std::min(p.X, x), std::min(p.Y, y), std::max(p.X, x) + 1, std::max(p.Y, y) + 1}, Pen().Width()));
  TCanvas::LineTo(x, y);
}

void TTrackingCanvas::TouchPoints(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  // Each point counts as a one-pixel box, since right and bottom are exclusive; a flat line would
  // otherwise give an empty box and go unrecorded.
  TRect r{points[0].X, points[0].Y, points[0].X + 1, points[0].Y + 1};
  for (const TPoint& p : points) r = UnionOf(r, {p.X, p.Y, p.X + 1, p.Y + 1});
  Touch(Grown(r, Pen().Width()));
}

void TTrackingCanvas::Polyline(const std::vector<TPoint>& points) {
  TouchPoints(points);
  TCanvas::Polyline(points);
}

void TTrackingCanvas::Polygon(const std::vector<TPoint>& points) {
  TouchPoints(points);
  TCanvas::Polygon(points);
}

void TTrackingCanvas::Rectangle(const TRect& r) {
  Touch(r);
  TCanvas::Rectangle(r);
}

void TTrackingCanvas::Ellipse(const TRect& r) {
  Touch(r);
  TCanvas::Ellipse(r);
}

void TTrackingCanvas::FillRect(const TRect& r) {
  Touch(r);
  TCanvas::FillRect(r);
}

void TTrackingCanvas::FrameRect(const TRect& r) {
  Touch(r);
  TCanvas::FrameRect(r);
}

void TTrackingCanvas::InvertRect(const TRect& r) {
  Touch(r);
  TCanvas::InvertRect(r);
}

void TTrackingCanvas::DrawEdge(const TRect& r, bool raised) {
  Touch(r);
  TCanvas::DrawEdge(r, raised);
}

void TTrackingCanvas::Draw(int32_t x, int32_t y, const TBitmap32& source) {
  Touch({x, y, x + source.Width(), y + source.Height()});
  TCanvas::Draw(x, y, source);
}

void TTrackingCanvas::StretchDraw(const TRect& dest, const TBitmap32& source) {
  Touch(dest);
  TCanvas::StretchDraw(dest, source);
}

void TTrackingCanvas::StretchCopy(const TRect& dest, const TBitmap32& source) {
  Touch(dest);
  TCanvas::StretchCopy(dest, source);
}

void TTrackingCanvas::TextOut(int32_t x, int32_t y, const std::u16string& text) {
  // Measured with the font and orientation set at this moment, the same ones the base call draws
  // with.
  Touch(TextCellRect(x, y, TextExtent(text), Font().Orientation()));
  TCanvas::TextOut(x, y, text);
}

// ---- TWindowPixels --------------------------------------------------------------------

void TWindowPixels::SetSize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width() && height == Height()) return;
  for (TBitmap32* b : {&FVisible, &FPainted, &FMarks}) {
    // Without marks FVisible is left empty; Composite gives it the current size when it is needed.
    if (b == &FVisible && !FComposite) continue;
    TBitmap32 old;
    old.Assign(*b);
    b->SetSize(width, height);
    // The mask's alpha is kept at zero, so a copy that blended by alpha would lose the marks.
    b->SetDrawMode(dmOpaque);
    old.SetDrawMode(dmOpaque);
    b->Draw(0, 0, old);
  }
  FMarkBounds = IntersectOf(FMarkBounds, FMarks.BoundsRect());
}

void TWindowPixels::Composite(bool on) {
  if (on == FComposite) return;
  // Set before Show, which does nothing while the flag is false.
  FComposite = on;
  if (on) {
    FVisible.SetSize(FPainted.Width(), FPainted.Height());
    Show(FPainted.BoundsRect());
  } else {
    FVisible.SetSize(0, 0);
  }
}

// The callback gets the clip cut to the window and is not called when nothing remains. It draws on
// the painted pixels alone, so marks cannot be damaged by a repaint.
void TWindowPixels::Paint(const TRect& clip, const std::function<void(TCanvas& canvas, const TRect& clip)>& paint) {
  const TRect c = IntersectOf(clip, FPainted.BoundsRect());
  if (c.IsEmpty()) return;
  {
    TCanvas canvas(FPainted);
    canvas.SetClipRect(c);
    paint(canvas, c);
  }
  Show(c);
}

// The returned reference is valid until EndMarks, which destroys the canvas, or until the next
// BeginMarks, which replaces it.
TCanvas& TWindowPixels::BeginMarks() {
  FMarkCanvas = std::make_unique<TTrackingCanvas>(FMarks);
  FDrawingMarks = true;
  return *FMarkCanvas;
}

TRect TWindowPixels::EndMarks() {
  FDrawingMarks = false;
  if (!FMarkCanvas) return {};
  const TRect touched = FMarkCanvas->Touched();
  FMarkCanvas.reset();
  if (touched.IsEmpty()) return {};
  // The alpha of the mask means nothing; keep it clear, so that an empty mask is all zero.
  for (int32_t y = touched.Top; y < touched.Bottom; ++y) {
    TColor32* m = FMarks.ScanLine(y) + touched.Left;
    for (int32_t i = 0; i < touched.Width(); ++i) m[i] &= 0x00FFFFFFu;
  }
  // Widened before anything is shown, because Show applies marks only inside these bounds. They
  // shrink back to nothing only once the whole mask is zero: inverting a pixel twice takes it from
  // 0 to FFFFFF and back to 0.
  FMarkBounds = UnionNonEmpty(FMarkBounds, touched);
  if (MarksEmpty()) {
    FMarkBounds = {};
    Composite(false);
  } else if (FComposite) {
    Show(touched);
  } else {
    Composite(true);
  }
  return touched;
}

void TWindowPixels::Scroll(int32_t dx, int32_t dy) {
  const int32_t w = Width(), h = Height();
  if (w == 0 || h == 0 || (dx == 0 && dy == 0)) return;
  // Compared in 64 bits, so that INT32_MIN has an absolute value; past this check w + dx and h +
  // dy cannot overflow.
  if (std::abs(int64_t(dx)) >= w || std::abs(int64_t(dy)) >= h) return;  // nothing stays on the window
  // Rows are moved in the order that never reads a row already written.
  const int32_t x0 = std::max(0, dx), x1 = std::min(w, w + dx);  // destination columns
  const size_t bytes = size_t(x1 - x0) * sizeof(TColor32);
  auto move = [&](TBitmap32& b) {
    // Moving down goes from the bottom row up, moving up from the top row down. With dy = 0 source
    // and destination share a row and may overlap, which memmove allows.
    if (dy > 0) {
      for (int32_t y = h - 1; y >= dy; --y) std::memmove(b.ScanLine(y) + x0, b.ScanLine(y - dy) + (x0 - dx), bytes);
    } else {
      for (int32_t y = 0; y < h + dy; ++y) std::memmove(b.ScanLine(y) + x0, b.ScanLine(y - dy) + (x0 - dx), bytes);
    }
  };
  move(FPainted);
  if (!FComposite) return;
  // The marks stay on the window: where they lie (before and after the move), the
  // visible pixels are made afresh.
  const TRect before = FMarkBounds;
  // This carries the marks along with the picture, so two places need rebuilding: the old one,
  // where marks belong, and the shifted one, where a displaced copy now lies.
  move(FVisible);
  Show(before);
  Show(IntersectOf({before.Left + dx, before.Top + dy, before.Right + dx, before.Bottom + dy}, FVisible.BoundsRect()));
}

bool TWindowPixels::MarksEmpty() const {
  const TRect r = IntersectOf(FMarkBounds, FMarks.BoundsRect());
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    const TColor32* m = FMarks.ScanLine(y) + r.Left;
    for (int32_t i = 0; i < r.Width(); ++i)
      if (m[i] & 0x00FFFFFFu) return false;
  }
  return true;
}

void TWindowPixels::ClearMarks() {
  FMarks.Clear(0);
  FMarkBounds = {};
  // No Show is needed: dropping the composite makes the painted pixels the visible ones.
  Composite(false);
}

// Each row is copied afresh from the painted pixels before the marks are XORed in, so repeated
// calls give the same result. Painted FF336699 under a mark of FFFFFF shows as FFCC9966, its alpha
// unchanged.
void TWindowPixels::Show(const TRect& rect) {
  if (!FComposite) return;  // the painted pixels are what shows
  const TRect r = IntersectOf(rect, FVisible.BoundsRect());
  if (r.IsEmpty()) return;
  const TRect m = IntersectOf(r, FMarkBounds);
  const size_t bytes = size_t(r.Width()) * sizeof(TColor32);
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    TColor32* v = FVisible.ScanLine(y);
    std::memcpy(v + r.Left, FPainted.ScanLine(y) + r.Left, bytes);
    if (y < m.Top || y >= m.Bottom || m.IsEmpty()) continue;
    const TColor32* k = FMarks.ScanLine(y);
    for (int32_t x = m.Left; x < m.Right; ++x) v[x] ^= k[x] & 0x00FFFFFFu;
  }
  FVisible.Changed();
}

}  // namespace orv
