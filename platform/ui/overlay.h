// The pixels of a window that shows one control, with the marks the control draws
// outside a paint (a guide being dragged, the rulers' hair lines, drag outlines) kept
// apart from what its Paint drew. The window shows the painted pixels with the marks
// composited last, as an XOR mask: a mark drawn twice is gone, and a repaint underneath
// neither erases a mark nor leaves a trail of it. Marks are inverting by nature (XOR,
// NOT and NOT-XOR pens, InvertRect); a copying pen has no place among them, since what
// it covered could not be given back. The fake host of the tests and the Qt host both
// keep their window in one of these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/canvas.h"

namespace orv {

// A canvas that remembers the area its primitives may have touched.
class TTrackingCanvas : public TCanvas {
public:
  explicit TTrackingCanvas(TBitmap32& target) : TCanvas(target) {}

  // Within the clip; empty when nothing was drawn.
  TRect Touched() const { return IntersectOf(FTouched, ClipRect()); }
  void ResetTouched() { FTouched = {}; }

  void LineTo(int32_t x, int32_t y) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Rectangle(const TRect& r) override;
  void Ellipse(const TRect& r) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void FillRect(const TRect& r) override;
  void FrameRect(const TRect& r) override;
  void InvertRect(const TRect& r) override;
  void DrawEdge(const TRect& r, bool raised) override;
  void Draw(int32_t x, int32_t y, const TBitmap32& source) override;
  void StretchDraw(const TRect& dest, const TBitmap32& source) override;
  void StretchCopy(const TRect& dest, const TBitmap32& source) override;
  void TextOut(int32_t x, int32_t y, const std::u16string& text) override;
  using TCanvas::Rectangle;
  using TCanvas::TextOut;

private:
  void Touch(const TRect& r);
  void TouchPoints(const std::vector<TPoint>& points);  // their box grown by the pen
  TRect FTouched;
};

class TWindowPixels {
public:
  // Keeps what both sizes share, painted pixels and marks alike; the rest is new.
  void SetSize(int32_t width, int32_t height);
  int32_t Width() const { return FPainted.Width(); }
  int32_t Height() const { return FPainted.Height(); }

  // What the window shows, what the control's paints drew, and the marks (the XOR
  // mask: only its RGB bits count). Without marks the window shows the painted pixels
  // themselves: a repaint then costs no copy.
  TBitmap32& Visible() { return FComposite ? FVisible : FPainted; }
  const TBitmap32& Visible() const { return FComposite ? FVisible : FPainted; }
  TBitmap32& Painted() { return FPainted; }
  const TBitmap32& Marks() const { return FMarks; }

  // The control's paint of clip onto the painted pixels, then the area shown again with
  // the marks over it.
  void Paint(const TRect& clip, const std::function<void(TCanvas& canvas, const TRect& clip)>& paint);

  // Drawing marks: the canvas draws onto the mask; End shows the area it touched again
  // and returns it (empty when nothing changed). One at a time.
  TCanvas& BeginMarks();
  TRect EndMarks();
  bool DrawingMarks() const { return FDrawingMarks; }

  // The painted pixels move by (dx, dy), as a scrolled window's do; the marks stay
  // where they are on the window. The strips uncovered keep stale pixels until painted.
  void Scroll(int32_t dx, int32_t dy);

  // Whether any mark is left; the bounding box of where marks may be.
  bool MarksEmpty() const;
  TRect MarkBounds() const { return FMarkBounds; }
  void ClearMarks();

  // The visible pixels of r worked out again: painted XOR marks.
  void Show(const TRect& r);

private:
  // From here on the window shows painted XOR marks (a copy), or the painted pixels.
  void Composite(bool on);

  TBitmap32 FVisible, FPainted, FMarks;
  std::unique_ptr<TTrackingCanvas> FMarkCanvas;  // a fresh pen, brush and font each time
  TRect FMarkBounds;  // marks lie inside; may be larger than they are
  bool FDrawingMarks = false;
  bool FComposite = false;  // FVisible holds what shows (there are marks)
};

}  // namespace orv
