/*
 * Keeps a scroll origin, an area size and the window's two scroll bars in agreement. Callers move
 * the origin through SetScrollArea and ScrollBy, the user through Scroll and ScrollTo; each stores
 * the new origin before it notifies, so a listener reads the new position, and moves window pixels
 * or bars after that. A changed area, client size or host window ends in UpdateScrollBars, which
 * derives the bar scale, clamps the origin and sets the bars. Paint fills what the area leaves
 * uncovered.
 */
#include "engine/control/scroll_box.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"

namespace orv {

namespace {

// Scroll bar ranges stay within this, so that the 16-bit thumb positions hold.
constexpr int32_t kMaxBarRange = 30000;

}  // namespace

TsdVirtualScrollBox::TsdVirtualScrollBox() {
  SetColor(clAppWorkSpace);
  SetBounds(Left(), Top(), 150, 250);
}

// Worked in 64 bits, so that extreme positions cannot overflow. With size 1000 and client 300,
// position 900 becomes 700, the last one that fills the client. With size 100 and client 300, 200
// pixels are free and every position gives -100, the centred origin. An empty area gives 0.
int32_t TsdVirtualScrollBox::ClampScroll(int32_t pos, int32_t size, int32_t client) {
  const int64_t free = int64_t(client) - size;
  const int64_t m = size != 0 && free > 0 ? free : 0;
  const int64_t r = std::max<int64_t>(std::min<int64_t>(pos, int64_t(size) - client), -(m / 2));
  return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

// The flag is put back by a destructor, so it is right again after a listener throws, and a
// notification nested in another restores the outer one's value.
void TsdVirtualScrollBox::NotifyScroll(bool movesPixels) {
  const bool keep = FMovingPixels;
  FMovingPixels = movesPixels;
  struct TRestore {
    bool& flag;
    bool value;
    ~TRestore() { flag = value; }
  } restore{FMovingPixels, keep};
  UpdateScrollPosition();
}

void TsdVirtualScrollBox::UpdateScrollPosition() {
  if (OnScroll) OnScroll(this);
}

void TsdVirtualScrollBox::SetAutoScroll(bool value) {
  if (value == FAutoScroll) return;
  FAutoScroll = value;
  if (value) {
    UpdateScrollBars();
  } else {
    HideScrollBars();
    // Shown from the top-left at once, without a notification or a repaint.
    FScrollX = 0;
    FScrollY = 0;
  }
}

void TsdVirtualScrollBox::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  BorderChanged();
}

void TsdVirtualScrollBox::HideScrollBars() {
  if (!HandleAllocated()) return;
  SetScrollInfo(sbHorizontal, 0, 0, 0, 0);
  SetScrollInfo(sbVertical, 0, 0, 0, 0);
}

// The origin is taken as given and clamped only by UpdateScrollBars, once the new size is stored;
// a position outside the area therefore notifies a second time.
void TsdVirtualScrollBox::SetScrollArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (x == FScrollX && y == FScrollY && width == FScrollWidth && height == FScrollHeight) return;
  if (x != FScrollX || y != FScrollY) {
    FScrollX = x;
    FScrollY = y;
    // False because no window pixels are shifted here, so a descendant must not count on painting
    // uncovered strips alone.
    NotifyScroll(false);
  }
  FScrollWidth = width;
  FScrollHeight = height;
  UpdateScrollBars();
}

void TsdVirtualScrollBox::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  // Setting a bar may show or hide it, which changes the client size and brings the
  // size handling back here: that pass is run once this one is done, with the sizes
  // as they then are.
  if (FUpdatingBars) {
    FBarsAgain = true;
    return;
  }
  FUpdatingBars = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{FUpdatingBars};
  // The limit ends the case where showing a bar shrinks the client and hiding it grows it again,
  // which could otherwise alternate for ever.
  for (int pass = 0; pass < 4; ++pass) {
    FBarsAgain = false;
    const int32_t m = std::max(FScrollWidth, FScrollHeight);
    // Both axes share the scale of the longer one: an area of 60000 by 1000 pixels gets 0.5, so
    // its bars range over 30000 and 500.
    FScrollScale = m <= kMaxBarRange ? 1.0f : static_cast<float>(kMaxBarRange) / static_cast<float>(m);

    const int32_t x = ClampScroll(FScrollX, FScrollWidth, ClientWidth());
    const int32_t y = ClampScroll(FScrollY, FScrollHeight, ClientHeight());
    if (x != FScrollX || y != FScrollY) {
      FScrollX = x;
      FScrollY = y;
      NotifyScroll(false);
      // The origin moved without its pixels, so the whole window has to be painted again.
      Invalidate();
    }
    if (FAutoScroll) {
      const double s = FScrollScale;
      SetScrollInfo(sbHorizontal, 0, RoundPixel(FScrollWidth * s), RoundPixel(ClientWidth() * s), RoundPixel(FScrollX * s));
      SetScrollInfo(sbVertical, 0, RoundPixel(FScrollHeight * s), RoundPixel(ClientHeight() * s), RoundPixel(FScrollY * s));
    }
    if (!FBarsAgain) break;
  }
}

void TsdVirtualScrollBox::ScrollBy(int32_t dx, int32_t dy) {
  // The sum is made in 64 bits and then cut to 32, so a huge delta ends at the area's edge instead
  // of wrapping round.
  const int32_t x = ClampScroll(static_cast<int32_t>(std::clamp<int64_t>(int64_t(FScrollX) + dx, INT32_MIN, INT32_MAX)),
                                FScrollWidth, ClientWidth());
  const int32_t y = ClampScroll(static_cast<int32_t>(std::clamp<int64_t>(int64_t(FScrollY) + dy, INT32_MIN, INT32_MAX)),
                                FScrollHeight, ClientHeight());
  if (x == FScrollX && y == FScrollY) return;
  // The pixels go against the origin: from 100 to 130 the content moves by -30, to the left.
  const int32_t moveX = FScrollX - x, moveY = FScrollY - y;
  FScrollX = x;
  FScrollY = y;
  NotifyScroll(true);
  ScrollWindow(moveX, moveY);
  const double s = FScrollScale;
  const int32_t barX = RoundPixel(x * s), barY = RoundPixel(y * s);
  if (GetScrollInfo(sbHorizontal).Pos != barX) SetScrollPos(sbHorizontal, barX);
  if (GetScrollInfo(sbVertical).Pos != barY) SetScrollPos(sbVertical, barY);
}

void TsdVirtualScrollBox::Scroll(TScrollBarKind bar, TScrollCode code, int32_t pos) {
  if (!FAutoScroll) return;
  const bool horizontal = bar == sbHorizontal;
  const int32_t client = horizontal ? ClientWidth() : ClientHeight();
  const int32_t size = horizontal ? FScrollWidth : FScrollHeight;
  const int32_t origin = horizontal ? FScrollX : FScrollY;
  // A double holds the origin plus or minus a step or page without integer overflow; ScrollTo does
  // the clamping.
  double target;
  switch (code) {
    case scLineUp: target = double(origin) - FLineStep; break;
    case scLineDown: target = double(origin) + FLineStep; break;
    case scPageUp: target = double(origin) - client; break;
    case scPageDown: target = double(origin) + client; break;
    // Bar units go back to pixels: at a scale of 0.5, thumb position 15000 is pixel 30000.
    case scPosition: target = pos / double(FScrollScale); break;
    case scTrack:
      // With tracking off the content stays put during the drag and moves on scPosition.
      if (!FThumbTracking) return;
      target = pos / double(FScrollScale);
      break;
    case scTop: target = 0; break;
    case scBottom: target = double(size) - client; break;
    default: return;
  }
  ScrollTo(bar, target);
}

void TsdVirtualScrollBox::ScrollTo(TScrollBarKind bar, double requested) {
  const bool horizontal = bar == sbHorizontal;
  const int32_t client = horizontal ? ClientWidth() : ClientHeight();
  const int32_t size = horizontal ? FScrollWidth : FScrollHeight;
  int32_t& origin = horizontal ? FScrollX : FScrollY;
  // No centring here: the thumb reaches from the start to the end of the area.
  const double t = std::clamp(requested, 0.0, std::max(double(size) - client, 0.0));
  const int32_t diff = RoundPixel(t - origin);
  if (diff == 0) return;
  origin = RoundPixel(t);
  NotifyScroll(true);
  if (horizontal) ScrollWindow(-diff, 0);
  else ScrollWindow(0, -diff);
  const int32_t barPos = RoundPixel(requested * FScrollScale);  // the host holds it to the range
  if (GetScrollInfo(bar).Pos != barPos) SetScrollPos(bar, barPos);
}

void TsdVirtualScrollBox::Paint(TCanvas& canvas, const TRect& clip) {
  if (OnPaintArea) OnPaintArea(this, canvas);
  // 64 bits, because negating the lowest origin or adding the size to it may leave the 32-bit
  // range.
  const int64_t l = -int64_t(FScrollX), t = -int64_t(FScrollY);
  const int64_t r = l + FScrollWidth, b = t + FScrollHeight;
  auto edge = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  canvas.Brush().SetColor(Color());
  // Only bands that hold pixels: the canvas would turn an inverted rectangle round.
  auto fill = [&canvas](const TRect& band) {
    if (!band.IsEmpty()) canvas.FillRect(band);
  };
  fill({clip.Left, clip.Top, clip.Right, std::min(clip.Bottom, edge(t))});  // above
  fill({clip.Left, std::max(clip.Top, edge(b)), clip.Right, clip.Bottom});  // below
  // The side bands reach only from the area's top to its bottom, since the bands above and below
  // already took the full clip width; no pixel is filled twice.
  const int32_t top = std::max(clip.Top, edge(t)), bottom = std::min(clip.Bottom, edge(b));
  fill({clip.Left, top, std::min(clip.Right, edge(l)), bottom});            // left
  fill({std::max(clip.Left, edge(r)), top, clip.Right, bottom});            // right
}

void TsdVirtualScrollBox::Resize() {
  // The bars come first, so that the resize handler finds the origin already clamped to the new
  // client size.
  UpdateScrollBars();
  TControl::Resize();
}

void TsdVirtualScrollBox::HostChanged() { UpdateScrollBars(); }

TsdBufferScrollbox::TsdBufferScrollbox() {
  FBuffer.SetCombineMode(cmMerge);
  FBuffer.SetDrawMode(dmBlend);
}

}  // namespace orv
