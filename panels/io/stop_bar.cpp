/*
 * Keeps gradient stops as named markers on a bar and converts them between effect, segments and
 * pixels. LoadStops fills a bar from a stop list, Segments orders the markers into ramp pieces,
 * and those pieces go to the rasterisers, back into markers through Rebuild, or into a list
 * through StoreStops. The conversions rely on the two end markers: EnsureEnds creates them, Delete
 * refuses them, and Segments gives nothing without them. Marker positions include an offset of 3,
 * which cancels out in segment widths.
 */
#include "panels/io/stop_bar.h"

#include <algorithm>
#include <cmath>

#include "effects/colour_stops.h"
#include "effects/gradient_effect.h"

namespace orv {

namespace {

// n / d rounded to nearest, halves to even, for n >= 0 and d > 0.
int32_t DivRoundEven(int32_t n, int32_t d) {
  const int32_t q = n / d, r = n % d;
  if (2 * r > d || (2 * r == d && (q & 1))) return q + 1;
  return q;
}

constexpr TColor GreyColor(uint8_t v) { return TColor(v) | (TColor(v) << 8) | (TColor(v) << 16); }

// The walk both rasterisers share: each segment's first and last pixel on the row and
// the segment itself; a segment starts on the pixel the one before it ended on.
template <class Put>
void WalkSegments(int32_t left, int32_t right, const TsGradArray& segments, Put put) {
  const float scale = float(right - left) / float(GradScale);
  int32_t x = left;
  for (size_t i = 0; i < segments.size(); ++i) {
    // The last segment runs to the right edge whatever its width. On 400 pixels, widths 397 and 0
    // give pixels 0 to 397 and 397 to 399, so the end colour fills the rest.
    int32_t xEnd = right - 1;
    if (i + 1 < segments.size())
      xEnd = std::min(int32_t(std::nearbyint(scale * float(segments[i].Width) + float(x))), right - 1);
    // Segments without a pixel step are skipped, which also keeps the callers' division by xEnd -
    // x away from zero.
    if (xEnd > x) put(x, xEnd, segments[i]);
    x = xEnd;
  }
}

uint8_t ByteOf(TColor c, int shift) { return uint8_t(uint32_t(c) >> shift); }

bool ClipToBitmap(const TBitmap32& bitmap, TRect& rect) {
  rect.Left = std::max(rect.Left, 0);
  rect.Top = std::max(rect.Top, 0);
  rect.Right = std::min(rect.Right, bitmap.Width());
  rect.Bottom = std::min(rect.Bottom, bitmap.Height());
  return !rect.IsEmpty();
}

}  // namespace

uint8_t OpacityToGrey(int32_t opacity) {
  opacity = std::clamp(opacity, 0, 100);
  return uint8_t(255 - DivRoundEven(opacity * 255, 100));
}

int32_t GreyToOpacity(TColor grey) { return 100 - DivRoundEven(int32_t(ByteOf(grey, 0)) * 100, 255); }

bool StopBar::IsEnd(int index) const {
  if (!Valid(index)) return false;
  const std::string& name = FPoints[size_t(index)].Name;
  return name == "FirstPoint" || name == "LastPoint";
}

int StopBar::Find(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (FPoints[size_t(i)].Name == name) return i;
  return -1;
}

int32_t StopBar::ClampInner(int32_t left) { return std::clamp(left, GradInnerMinLeft, GradInnerMaxLeft); }

int StopBar::Add(int32_t x, TColor color, const std::string& name) {
  TGradPoint point{x + GradMarkerOffset, color, name};
  if (name != "FirstPoint" && name != "LastPoint") point.Left = ClampInner(std::clamp(x, -GradScale, 2 * GradScale) + GradMarkerOffset);
  FPoints.push_back(std::move(point));
  return Count() - 1;
}

void StopBar::EnsureEnds() {
  if (!FPoints.empty()) return;
  if (FKind == gkOpacity) {
    Add(0, clBlack, "FirstPoint");
    Add(GradLastX, clBlack, "LastPoint");
  } else {
    Add(0, clWhite, "FirstPoint");
    Add(GradLastX, clBlack, "LastPoint");
  }
}

bool StopBar::Delete(int index) {
  if (!Valid(index) || IsEnd(index)) return false;
  FPoints.erase(FPoints.begin() + index);
  return true;
}

bool StopBar::SetLocation(int index, int32_t location) {
  if (!Valid(index) || IsEnd(index)) return false;
  location = std::clamp(location, 0, 100);
  // The 3 vanishes again in LocationOf: 50 gives Left 203, and 203 / 4 is 50. At the rims the
  // clamp shows: 0 is held at 4 and reads back as 1, 100 is held at 399 and reads back as 99.
  FPoints[size_t(index)].Left = ClampInner(4 * location + GradMarkerOffset);
  return true;
}

bool StopBar::MoveBy(int index, int32_t dx) {
  if (!Valid(index) || IsEnd(index)) return false;
  // 400 units cross the whole bar, so the limit changes no result and keeps the sum below from
  // overflowing.
  dx = std::clamp(dx, -GradScale, GradScale);
  FPoints[size_t(index)].Left = ClampInner(FPoints[size_t(index)].Left + dx);
  return true;
}

TsGradArray StopBar::Segments() const {
  TsGradArray segments;
  const int first = FirstPoint(), last = LastPoint();
  if (first < 0 || last < 0) return segments;
  // Ordered by Left and, on equal Left, by list order, so that markers on one spot all
  // give their stops rather than hiding each other.
  std::vector<int> order;
  for (int i = 0; i < Count(); ++i)
    if (i != first && i != last) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return FPoints[size_t(a)].Left < FPoints[size_t(b)].Left; });
  // The ends are placed by name, not by position, so they frame the inner markers wherever they
  // lie in the list.
  order.insert(order.begin(), first);
  order.push_back(last);
  for (size_t i = 0; i < order.size(); ++i) {
    const TGradPoint& from = FPoints[size_t(order[i])];
    // The last marker is paired with itself: Lefts 3, 203 and 400 give widths 200, 197 and 0.
    const TGradPoint& to = FPoints[size_t(order[std::min(i + 1, order.size() - 1)])];
    const int32_t width = std::clamp(to.Left - from.Left, 0, 0xFFFF);
    segments.push_back({from.Color, to.Color, uint16_t(width), FKind});
  }
  return segments;
}

void StopBar::Rebuild(const TsGradArray& segments) {
  FPoints.clear();
  EnsureEnds();
  if (segments.empty()) return;
  // Both ends from the segments, for opacity as for colour: an end opacity below 100
  // survives a builder opened and closed without an edit.
  FPoints[size_t(FirstPoint())].Color = segments.front().StartColor;
  FPoints[size_t(LastPoint())].Color = segments.back().EndColor;
  int32_t x = 0;
  // The last segment is left out because it starts on "LastPoint" itself; widths 200, 197 and 0
  // give one inner marker, at x 200.
  for (size_t i = 1; i + 1 < segments.size(); ++i) {
    x += segments[i - 1].Width;
    Add(x, segments[i].StartColor, "centrum" + std::to_string(i));
  }
}

void RasterSegments(TBitmap32& bitmap, TRect rect, const TsGradArray& segments) {
  if (segments.empty() || !ClipToBitmap(bitmap, rect)) return;
  TColor32* row = bitmap.ScanLine(rect.Top);
  WalkSegments(rect.Left, rect.Right, segments, [&](int32_t x, int32_t xEnd, const TsGradPie& s) {
    float from[3], step[3];
    for (int c = 0; c < 3; ++c) {
      from[c] = ByteOf(s.StartColor, 8 * c);
      step[c] = (float(ByteOf(s.EndColor, 8 * c)) - from[c]) / float(xEnd - x);
    }
    // The end pixel is included and the next segment writes it again, so where two markers share a
    // spot the pixel takes the later start colour.
    for (int32_t i = x; i <= xEnd; ++i) {
      uint8_t v[3];
      for (int c = 0; c < 3; ++c)
        v[c] = uint8_t(std::clamp(std::nearbyint(from[c] + step[c] * float(i - x)), 0.0f, 255.0f));
      row[i] = Color32(v[0], v[1], v[2], 255);  // the window colour's lowest byte is red
    }
  });
  for (int32_t y = rect.Top + 1; y < rect.Bottom; ++y)
    std::copy(row + rect.Left, row + rect.Right, bitmap.ScanLine(y) + rect.Left);
  bitmap.Changed();
}

void RasterSegmentsIE(TBitmap32& bitmap, TRect rect, const TsGradArray& segments) {
  if (segments.empty() || !ClipToBitmap(bitmap, rect)) return;
  // One alpha per column, opaque until a segment covers it; every row then takes the same values
  // and keeps its colour bytes.
  std::vector<uint8_t> alpha(size_t(rect.Width()), 255);
  WalkSegments(rect.Left, rect.Right, segments, [&](int32_t x, int32_t xEnd, const TsGradPie& s) {
    // Grey stops carry the same value in every byte; the third one is read.
    const float from = ByteOf(s.StartColor, 16);
    const float step = (float(ByteOf(s.EndColor, 16)) - from) / float(xEnd - x);
    for (int32_t i = x; i <= xEnd; ++i)
      alpha[size_t(i - rect.Left)] =
          uint8_t(std::clamp(std::nearbyint(255.0f - (from + step * float(i - x))), 0.0f, 255.0f));
  });
  for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
    TColor32* row = bitmap.ScanLine(y);
    for (int32_t x = rect.Left; x < rect.Right; ++x)
      row[x] = (row[x] & 0x00FFFFFF) | (TColor32(alpha[size_t(x - rect.Left)]) << 24);
  }
  bitmap.Changed();
}

void RenderGradPreview(TBitmap32& bitmap, const TsGradArray& colours, const TsGradArray& opacities) {
  bitmap.SetSize(GradScale, 50);
  bitmap.Clear(0xFFFFFFFF);
  // Colours go first, since they write alpha 255; the opacity ramp then replaces only that byte.
  // Without colour segments the white from Clear stays.
  RasterSegments(bitmap, bitmap.BoundsRect(), colours);
  RasterSegmentsIE(bitmap, bitmap.BoundsRect(), opacities);
}

void LoadStops(StopBar& bar, const TdtpColorStopList& stops, TColor first, TColor last) {
  bar.Clear();
  // EnsureEnds fills only an empty bar, so Clear must come before it; after both, the end lookups
  // below give valid indices, which SetColor does not check.
  bar.EnsureEnds();
  const bool opacity = bar.Kind() == gkOpacity;
  // An opacity stop counts only by its red byte; its marker is the grey of that byte,
  // which is what the opacity ramp and the Opacity edit read.
  auto colour = [&](TColor32 c) { return opacity ? GreyColor(uint8_t(c >> 16)) : Color32ToColor(c); };
  const int n = stops.Count();
  if (n < 2) {
    bar.SetColor(bar.FirstPoint(), first);
    bar.SetColor(bar.LastPoint(), last);
    return;
  }
  bar.SetColor(bar.FirstPoint(), colour(stops.GetItems(0)->Color));
  bar.SetColor(bar.LastPoint(), colour(stops.GetItems(n - 1)->Color));
  for (int i = 1; i < n - 1; ++i) {
    const TdtpColorStop& stop = *stops.GetItems(i);
    // A position that is no finite number counts as 0, so the rounding below gives 0 to 400. The
    // first and last stops' own positions are not read.
    const double p = std::isfinite(stop.Position) ? std::clamp(stop.Position, 0.0, 1.0) : 0.0;
    bar.Add(int32_t(std::nearbyint(p * GradScale)), colour(stop.Color), "centrum" + std::to_string(i));
  }
}

void LoadEffectStops(TdtpGradientEffect& effect, StopBar& colours, StopBar& opacities) {
  LoadStops(colours, effect.ColorStops(), Color32ToColor(effect.Color1()), Color32ToColor(effect.Color2()));
  LoadStops(opacities, effect.AlphaStops(), clBlack, clBlack);
}

void StoreStops(const TsGradArray& segments, TdtpColorStopList& stops) {
  stops.Clear();
  int32_t sum = 0;
  for (const TsGradPie& s : segments) {
    // Widths add up to the start of each segment: 200, 197 and 0 store stops at 0, 0.5 and 0.9925.
    stops.AddStop(Color32(ByteOf(s.StartColor, 0), ByteOf(s.StartColor, 8), ByteOf(s.StartColor, 16)),
                  double(sum) / GradScale);
    sum += s.Width;
  }
}

void RoundTripStops(TdtpGradientEffect& effect) {
  StopBar colours(gkColor), opacities(gkOpacity);
  // Both bars are filled before either list is rewritten. An effect with fewer than two colour
  // stops ends up with two, in its Color1 and Color2.
  LoadEffectStops(effect, colours, opacities);
  // Segments returns an array of its own, so Rebuild may clear the markers it came from.
  colours.Rebuild(colours.Segments());
  opacities.Rebuild(opacities.Segments());
  StoreStops(colours.Segments(), effect.ColorStops());
  StoreStops(opacities.Segments(), effect.AlphaStops());
}

}  // namespace orv
