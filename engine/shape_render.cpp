#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/raster/bitmap_utils.h"
#include "engine/brackets.h"
#include "engine/cache_levels.h"
#include "engine/document.h"
#include "engine/kept_caches.h"
#include "engine/raster/samplers.h"
#include "engine/render_caches.h"
#include "engine/shape.h"
#include "platform/gfx/row_workers.h"

namespace orv {

namespace {

// A pixel count held in the integer range; a size past it still reaches SetSize, which
// refuses it with its own message.
int32_t PixelCount(double v) {
  if (!(v > 0)) return 0;
  return static_cast<int32_t>(std::min<double>(v, std::numeric_limits<int32_t>::max()));
}

// A rectangle that can be stretched over a bitmap: finite with both sides above zero.
bool Drawable(const TFloatRect& r) {
  return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom) &&
         r.Right > r.Left && r.Bottom > r.Top;
}

TColor32 EdgeColor(TColor c) { return WithAlpha(ColorToColor32(c), 0); }

// The caches of the cached levels this thread is drawing into now (a turned group inside
// a translucent group inside ...), and the outermost one's. Every level holds a cache of
// its whole extent while its children draw into it, so nesting alone would multiply the
// memory of one draw. A nested level may take what the outermost takes twice over, and
// at least kNestedCacheRoom; past that it draws at a lower resolution into a cache it
// lets go of once composited. Real pages never nest that deep, so their pixels stay.
thread_local int64_t tCacheBytesHeld = 0;
thread_local int64_t tOutermostCacheBytes = 0;
constexpr int64_t kNestedCacheRoom = int64_t(64) << 20;

// The pixels of a cache at resolution d of a box with these margins (mm).
struct TCacheBox {
  double Left, Top, Right, Bottom;  // pixels out from the origin, rounded up
  int64_t Bytes() const { return int64_t(std::min(Left + Right, 1e9) * std::min(Top + Bottom, 1e9)) * 4; }
};

}  // namespace

// ---- rendering -------------------------------------------------------------------

bool TdtpShape::NeedsCache() const {
  return FAlwaysCache || FDocAngle != 0 || FMasterAlpha != 255 || NeedsBitmapPass();
}

bool TdtpShape::TurnedInPlace() const {
  // Only the turn asks for the cache: no pass works on its picture, no master alpha
  // weighs it as one, nothing asked for it; and the shape paints under a turn.
  if (FAlwaysCache || FMasterAlpha != 255 || NeedsBitmapPass() || !PaintsTurned() || NeedsCanvas()) return false;
  const TCacheLevels& levels = TCacheLevels::OfThisThread();
  return levels.Depth() >= levels.Deepest();
}

void TdtpShape::Render(TBitmap32& bitmap, const TFloatRect& rect, TDeviceContext& device, bool local) {
  // An empty target or rectangle has no pixel scale: nothing to draw.
  if (bitmap.Empty() || !Drawable(rect)) return;
  const TFloatRect extent = local ? GetCurbRect() : GetBoundsRect(true);
  if (!Overlaps(extent, rect) && !IsLineShape()) return;
  TKeptScope kept(*this, device);
  if (NeedsCache()) {
    if (TurnedInPlace()) {
      TdtpTransform toBitmap;
      if (!local) {
        toBitmap.Rotate(-FDocAngle, 0, 0);
        toBitmap.Translate(FDocLeft, FDocTop);
      }
      toBitmap.Append(PaintMap(bitmap, rect));
      PaintMapped(bitmap, toBitmap, device);
      return;
    }
    RenderCached(bitmap, rect, device, local);
    return;
  }
  // An output leaves the shape's own cache to the screen, whose next paint lets it go.
  if (!device.Caches) FreeCache();
  TFloatRect r = rect;
  if (!local) {
    const TFloatPoint a = ParentToLocal({rect.Left, rect.Top});
    const TFloatPoint b = ParentToLocal({rect.Right, rect.Bottom});
    r = {a.X, a.Y, b.X, b.Y};
  }
  PaintTo(bitmap, r, device);
  if (device.DeviceType == dtScreen) PaintOverlay(bitmap, r);
}

void TdtpShape::RenderMapped(TBitmap32& bitmap, const TdtpTransform& toBitmap, TDeviceContext& device) {
  if (bitmap.Empty()) return;
  if (!IsLineShape()) {
    const TFloatRect c = GetCurbRect();
    TFloatPoint p[4] = {{c.Left, c.Top}, {c.Right, c.Top}, {c.Left, c.Bottom}, {c.Right, c.Bottom}};
    toBitmap.TransformPoints(p, 4);
    TFloatRect box{p[0].X, p[0].Y, p[0].X, p[0].Y};
    for (const TFloatPoint& q : p) {
      box.Left = std::min(box.Left, q.X), box.Top = std::min(box.Top, q.Y);
      box.Right = std::max(box.Right, q.X), box.Bottom = std::max(box.Bottom, q.Y);
    }
    if (!Overlaps(box, {0, 0, float(bitmap.Width()), float(bitmap.Height())})) return;
  }
  // Under a map that does not turn, any shape paints as it does into its parent.
  const bool upright = toBitmap.m01 == 0 && toBitmap.m10 == 0 && toBitmap.m00 > 0 && toBitmap.m11 > 0;
  const bool inPlace = NeedsCache() ? TurnedInPlace() : upright || (PaintsTurned() && !NeedsCanvas());
  if (inPlace) {
    PaintMapped(bitmap, toBitmap, device);
    return;
  }
  CompositeCache(bitmap, device, !NeedsCache(), [&toBitmap](TdtpTransform& map) { map.Append(toBitmap); });
}

void TdtpShape::PaintMapped(TBitmap32& bitmap, const TdtpTransform& toBitmap, TDeviceContext& device) {
  // The screen lets go of a cache the shape made when it was drawn through one.
  if (!device.Caches) FreeCache();
  // PaintTo's steps through the map (the overlay, which takes a rectangle of the
  // shape's own, is drawn where the shape has one).
  bitmap.SetOuterColor(EdgeColor(FBHandleEdgeColor));
  device.PaintTransform = toBitmap;
  Paint(bitmap, device);
  if (NeedsCanvas()) {
    TCanvas canvas(bitmap);
    PaintCanvas(canvas, device);
  }
  for (const auto& child : FShapes)
    if (child->DrawnAsChild(device)) {
      TDeviceContext own = device;
      TdtpTransform map;
      map.Rotate(-child->FDocAngle, 0, 0);
      map.Translate(child->FDocLeft, child->FDocTop);
      map.Append(toBitmap);
      child->RenderMapped(bitmap, map, own);
    }
  PaintAfterChildren(bitmap, device);
}

void TdtpShape::RenderCached(TBitmap32& bitmap, const TFloatRect& rect, TDeviceContext& device, bool local) {
  if (bitmap.Empty() || !Drawable(rect)) return;
  TKeptScope kept(*this, device);
  CompositeCache(bitmap, device, false, [&](TdtpTransform& map) {
    if (!local) {
      map.Rotate(-FDocAngle, 0, 0);
      map.Translate(FDocLeft, FDocTop);
    }
    map.Translate(-rect.Left, -rect.Top);
    map.Scale(bitmap.Width() / double(rect.Width()), bitmap.Height() / double(rect.Height()));
  });
}

void TdtpShape::CompositeCache(TBitmap32& bitmap, TDeviceContext& device, bool once,
                               const std::function<void(TdtpTransform&)>& place) {
  // An output keeps its caches in its own store and leaves the shape's, the screen's,
  // alone; only without ExactResolution does it take a valid one of those as it is.
  // A shape holding an editing aid is drawn without it for an output, so the screen's
  // cache of it is neither taken nor replaced by one; without a store of the output's
  // own, the cache is made for this draw alone.
  std::unique_ptr<TBitmap32>* cacheSlot = &FCache;
  float* dpmSlot = &FCacheDPM;
  uint64_t* usedSlot = &FCacheUsed;
  std::unique_ptr<TBitmap32> ownCache;
  float ownDpm = 0;
  uint64_t ownUsed = 0;
  const bool apart = device.DeviceType != dtScreen && ShowsScreenOnlyParts();
  if (once) {
    cacheSlot = &ownCache;
    dpmSlot = &ownDpm;
    usedSlot = &ownUsed;
  } else if (device.Caches && (device.ExactResolution || !CacheValid() || apart)) {
    TRenderCaches::TEntry& entry = device.Caches->Entry(this);
    cacheSlot = &entry.Bitmap;
    dpmSlot = &entry.Dpm;
    usedSlot = &entry.Used;
  } else if (apart) {
    cacheSlot = &ownCache;
    dpmSlot = &ownDpm;
    usedSlot = &ownUsed;
  }
  // Kept under this draw's budget when the cache is of its kind (a valid cache of the
  // screen's that an output reads is the screen's to keep).
  TKeptCaches& keeper = TKeptCaches::OfThisThread();
  // A cache made for this draw alone is no one's to keep.
  const bool budgeted = cacheSlot != &ownCache && (cacheSlot == &FCache) == keeper.Screen();
  if (budgeted) keeper.Take(cacheSlot);
  std::unique_ptr<TBitmap32>& cache = *cacheSlot;
  float& cacheDpm = *dpmSlot;
  auto freeCache = [&] {
    cache.reset();
    cacheDpm = 0;
  };
  const bool stale = !(cache && cacheDpm > 0) || (device.ExactResolution && device.OutputDpm != cacheDpm);
  bool letGo = false;  // a cache over the nesting room is drawn for this once
  if (stale) {
    float d = device.OutputDpm;
    auto box = [&](double dpm) {
      return TCacheBox{std::ceil(double(FCurbLeft) * dpm), std::ceil(double(FCurbTop) * dpm),
                       std::ceil((double(FDocWidth) + FCurbRight) * dpm), std::ceil((double(FDocHeight) + FCurbBottom) * dpm)};
    };
    TCacheBox b = box(d);
    // Without a usable resolution or with a side of no pixels there is nothing to
    // cache; an old bitmap is dropped rather than shown at a size it no longer has.
    if (!(d > 0) || !std::isfinite(d) || !(b.Left + b.Right >= 1) || !(b.Top + b.Bottom >= 1)) {
      freeCache();
      return;
    }
    if (tCacheBytesHeld > 0) {
      const int64_t room = tOutermostCacheBytes + std::max(kNestedCacheRoom, 2 * tOutermostCacheBytes) - tCacheBytesHeld;
      if (b.Bytes() > room) {
        // Half of what is left, so that however deep the nesting goes the levels past
        // the room add up to no more than it.
        const double f = std::sqrt(std::max<double>(double(room) / 2, 64.0) / double(b.Bytes()));
        d = static_cast<float>(d * f);
        b = box(d);
        if (!(d > 0) || !(b.Left + b.Right >= 1) || !(b.Top + b.Bottom >= 1)) {
          freeCache();
          return;
        }
        letGo = true;
      }
    }
    const double ml = b.Left, mt = b.Top, mr = b.Right, mb = b.Bottom;
    cacheDpm = d;
    TScopeFailure unfinished([&cacheDpm] { cacheDpm = 0; });  // a half-drawn cache is never taken for a finished one
    if (!cache) {
      cache = std::make_unique<TBitmap32>();
      cache->SetDrawMode(dmBlend);
      cache->SetCombineMode(cmMerge);
    }
    // An output's own caches go with the output: their pixels come from the scratch
    // arena, faulted in by an earlier output. Every pixel is cleared below.
    if (cacheSlot != &FCache) cache->SetSizeScratch(PixelCount(ml + mr), PixelCount(mt + mb));
    else cache->SetSize(PixelCount(ml + mr), PixelCount(mt + mb));
    const int64_t held = int64_t(cache->Width()) * cache->Height() * 4;
    const bool outermost = tCacheBytesHeld == 0;
    if (outermost) tOutermostCacheBytes = held;
    tCacheBytesHeld += held;
    TScopeExit release([held, outermost] {
      tCacheBytesHeld -= held;
      if (outermost) tOutermostCacheBytes = 0;
    });
    TCacheLevels& levels = TCacheLevels::OfThisThread();
    levels.Enter(int64_t(cache->Width()) * cache->Height());
    TScopeExit leave([&levels] { levels.Leave(); });
    const TColor32 edge = EdgeColor(FBHandleEdgeColor);
    // A print's cache is page-sized and freshly mapped: its pages fault in as it is
    // cleared, so the rows are cleared on the workers.
    TBitmap32& c = *cache;
    ForRows(c.Height(), c.PixelCount(), [&](int32_t y) { std::fill_n(c.ScanLine(y), c.Width(), edge); });
    c.Changed();
    cache->SetOuterColor(edge);
    TDeviceContext copy = device;
    copy.Dpm = d;
    const TFloatRect covered{static_cast<float>(-ml / d), static_cast<float>(-mt / d), static_cast<float>(mr / d),
                             static_cast<float>(mb / d)};
    PaintTo(*cache, covered, copy);  // leaves the shape's paint transform in copy for the pass
    RenderEffects(*cache, copy);
    if (device.DeviceType == dtScreen) PaintOverlay(*cache, covered);
  }

  const double dpm = cacheDpm;
  TdtpTransform map;
  map.Translate(-std::ceil(FCurbLeft * dpm), -std::ceil(FCurbTop * dpm));
  map.Scale(1 / dpm, 1 / dpm);
  place(map);

  // The cache is composited with the shape's master alpha, given to the sampler rather
  // than set on the cache, which another pass may be reading.
  TDeviceContext composite = device;
  composite.MasterAlpha = std::clamp(FMasterAlpha, 0, 255);
  TdtpMapSampler sampler;
  sampler.SetOversampling(CacheOversampling());
  sampler.SetDestination(&bitmap);
  sampler.SetSource(cache.get());
  sampler.SetMasterAlpha(static_cast<uint32_t>(composite.MasterAlpha));
  sampler.SetTransform(&map);  // a map without an inverse draws nothing
  const TRect clip = cache->ClipRect();
  sampler.Render({float(clip.Left), float(clip.Top), float(clip.Right), float(clip.Bottom)});

  if (device.FreeCacheAfter || letGo)
    freeCache();
  else if (budgeted)
    keeper.Keep(cacheSlot, dpmSlot, usedSlot);
}

void TdtpShape::RenderEffects(TBitmap32& bitmap, TDeviceContext&) {
  if (FMirrored) FlipHorizontal(bitmap);
  if (FFlipped) FlipVertical(bitmap);
}

TdtpTransform TdtpShape::PaintMap(const TBitmap32& bitmap, const TFloatRect& rect) {
  TdtpTransform m;
  m.Translate(-rect.Left, -rect.Top);
  m.Scale(bitmap.Width() / double(rect.Width()), bitmap.Height() / double(rect.Height()));
  return m;
}

void TdtpShape::PaintTo(TBitmap32& bitmap, const TFloatRect& rect, TDeviceContext& device) {
  if (bitmap.Empty() || !Drawable(rect)) return;
  bitmap.SetOuterColor(EdgeColor(FBHandleEdgeColor));
  device.PaintTransform = PaintMap(bitmap, rect);
  Paint(bitmap, device);
  if (NeedsCanvas()) {
    // The canvas keeps alpha meaningful itself (its copy mode writes opaque pixels).
    TCanvas canvas(bitmap);
    PaintCanvas(canvas, device);
  }
  for (const auto& child : FShapes)
    if (child->DrawnAsChild(device)) {
      TDeviceContext own = device;  // the child's paint transform is its own
      child->Render(bitmap, rect, own, false);
    }
  PaintAfterChildren(bitmap, device);
}

bool TdtpShape::DrawnAsChild(const TDeviceContext& device) const {
  return Visible() && (!ScreenOnly || device.DeviceType == dtScreen) && DocWidth() != 0 &&
         (DocHeight() != 0 || IsLineShape());
}

bool TdtpShape::ShowsScreenOnlyParts() const {
  if (ScreenOnly) return true;
  for (const auto& child : FShapes)
    if (child->Visible() && child->ShowsScreenOnlyParts()) return true;
  return false;
}

// ---- paint mapping -----------------------------------------------------------------

TRect TdtpShape::GetPaintRect(const TDeviceContext& device) const {
  const TPoint a = device.MapToPaint({0, 0}), b = device.MapToPaint({FDocWidth, FDocHeight});
  auto grow = [](int32_t v, int32_t by) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(v) + by, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  };
  return {grow(std::min(a.X, b.X), -1), grow(std::min(a.Y, b.Y), -1), grow(std::max(a.X, b.X), 1),
          grow(std::max(a.Y, b.Y), 1)};
}

// ---- cache -------------------------------------------------------------------------

void TdtpShape::FreeCache() {
  if (TKeptCaches::ActiveOnThisThread()) TKeptCaches::OfThisThread().Take(&FCache);
  FCache.reset();
  FCacheDPM = 0;
}

int64_t TdtpShape::CacheBytesKept() { return TKeptCaches::OfThisThread().KeptAfter(); }

int64_t TdtpShape::CachePixelsMade() { return TCacheLevels::PixelsMade(); }

TFloatPoint TdtpShape::LocalToCache(TFloatPoint p) const {
  if (!CacheValid()) return {-1, -1};
  const double d = FCacheDPM;
  return {static_cast<float>(std::ceil(FCurbLeft * d) + p.X * d), static_cast<float>(std::ceil(FCurbTop * d) + p.Y * d)};
}

TFloatPoint TdtpShape::ScreenToCache(TFloatPoint p) const {
  TFloatPoint local;
  if (!TryScreenToLocal(p, local)) return {-1, -1};
  return LocalToCache(local);
}

void TdtpShape::Rerender() {
  // A cached ancestor (a turned or translucent group) holds the old picture too.
  for (TdtpShape* s = this; s; s = s->FParent) s->FCacheDPM = 0;
  if (FDocument) FDocument->InvalidateRect(GetScreenRect());
}

std::unique_ptr<TBitmap32> TdtpShape::RenderToBitmap(int32_t width, int32_t height, int32_t margin,
                                                     TDeviceType deviceType) {
  // Also refused: a negative pair whose product is positive, and a shape with a zero
  // side, which has no scale to fit it by.
  if (width <= 0 || height <= 0 || margin < 0) return nullptr;
  if (!(FDocWidth > 0) || !(FDocHeight > 0)) return nullptr;
  // A transparent ground that the shape is layered onto, as in a cache, so that what it
  // draws keeps its alpha.
  auto bitmap = std::make_unique<TBitmap32>();
  bitmap->SetDrawMode(dmBlend);
  bitmap->SetCombineMode(cmMerge);
  bitmap->SetSize(PixelCount(double(width) + 2.0 * margin), PixelCount(double(height) + 2.0 * margin));
  const TColor32 edge = EdgeColor(FBHandleEdgeColor);
  bitmap->Clear(edge);
  bitmap->SetOuterColor(edge);
  const float s = std::min(width / FDocWidth, height / FDocHeight);
  const float m = margin / s;
  TDeviceContext device;
  device.DeviceType = deviceType;
  device.BackColor = 0x00FFFFFF;
  device.Dpm = device.OutputDpm = s;
  device.Quality = dtpsfLinear;
  device.FreeCacheAfter = false;
  device.ExactResolution = false;
  Render(*bitmap, {-m, -m, FDocWidth + m, FDocHeight + m}, device, true);
  return bitmap;
}

}  // namespace orv
