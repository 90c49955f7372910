// Scroll boxes: a control that scrolls over a virtual area of any size without child
// controls. It keeps the scroll origin and the area's size in pixels, drives the
// window's two scroll bars, moves the pixels already painted when it scrolls and leaves
// all drawing to its descendant; the buffered one adds a back buffer for that drawing.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gfx/bitmap32.h"
#include "platform/ui/control.h"

namespace orv {

class TsdVirtualScrollBox : public TControl {
public:
  TsdVirtualScrollBox();

  // Scroll bars are shown and scrolling works.
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool value);
  // bsSingle draws a sunken two-pixel edge inside the bounds.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  int32_t BorderWidth() const override { return FBorderStyle == bsSingle ? 2 : 0; }

  // The area position shown at the client's top-left (negative while a smaller area is
  // centred), the area's size, and the scroll bar units per pixel (ranges stay within
  // 30000, the 16-bit thumb positions of the scroll messages).
  int32_t ScrollX() const { return FScrollX; }
  int32_t ScrollY() const { return FScrollY; }
  int32_t ScrollWidth() const { return FScrollWidth; }
  int32_t ScrollHeight() const { return FScrollHeight; }
  float ScrollScale() const { return FScrollScale; }
  bool ThumbTracking() const { return FThumbTracking; }
  void SetThumbTracking(bool v) { FThumbTracking = v; }
  int32_t LineStep() const { return FLineStep; }
  void SetLineStep(int32_t v) { FLineStep = v; }

  // The origin changed; the base raises OnScroll.
  virtual void UpdateScrollPosition();
  // Scrolls by a pixel delta, within the area (a smaller area stays centred).
  virtual void ScrollBy(int32_t dx, int32_t dy);
  // Origin and size in one step.
  virtual void SetScrollArea(int32_t x, int32_t y, int32_t width, int32_t height);
  // Both bars get an all-zero range, which hides them.
  void HideScrollBars();
  // The scale, the clamped origin and both bars from the area and the client size.
  void UpdateScrollBars();

  // The origin on one axis: Pos held within 0 .. Size - Client, and a Size smaller than
  // Client centred at minus half the free space.
  static int32_t ClampScroll(int32_t pos, int32_t size, int32_t client);

  // Raises OnPaintArea, then fills the parts of the clip outside the area with Color.
  void Paint(TCanvas& canvas, const TRect& clip) override;
  // The window's size changed: the bars follow, then OnResize.
  void Resize() override;
  // A scroll bar was used (arrow, page, thumb, ends).
  void Scroll(TScrollBarKind bar, TScrollCode code, int32_t pos) override;
  void HostChanged() override;

  std::function<void(TControl* sender)> OnScroll;
  std::function<void(TControl* sender, TCanvas& canvas)> OnPaintArea;

protected:
  // True while UpdateScrollPosition runs for a scroll that moves the window's pixels
  // itself; a descendant then has only the uncovered strips to paint.
  bool ScrollMovesPixels() const { return FMovingPixels; }

private:
  void ScrollTo(TScrollBarKind bar, double target);
  void NotifyScroll(bool movesPixels);

  bool FAutoScroll = true;
  TBorderStyle FBorderStyle = bsSingle;
  int32_t FScrollX = 0, FScrollY = 0;
  int32_t FScrollWidth = 0, FScrollHeight = 0;
  float FScrollScale = 1;
  bool FThumbTracking = true;
  int32_t FLineStep = 9;
  bool FMovingPixels = false;
  bool FUpdatingBars = false, FBarsAgain = false;
};

// A scroll box with one 32-bit back buffer for the descendant's double-buffered painting.
class TsdBufferScrollbox : public TsdVirtualScrollBox {
public:
  TsdBufferScrollbox();
  TBitmap32& Buffer() { return FBuffer; }
  const TBitmap32& Buffer() const { return FBuffer; }

private:
  TBitmap32 FBuffer;
};

}  // namespace orv
