// The gradient builder's two bars without their widgets: the markers of colour or
// opacity stops on a scale of 400 units (one unit per pixel of the 400-pixel preview),
// the walk that turns them into segments left to right, the rasterisers of those
// segments, and the way a gradient effect's stops come in and go back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/ui/color.h"

namespace orv {

class TdtpColorStopList;
class TdtpGradientEffect;

constexpr int32_t GradScale = 400;      // units of the bars and pixels of the preview
constexpr int32_t GradLastX = 397;      // where "LastPoint" sits; a stop at 1 comes back at 0.9925
constexpr int32_t GradMarkerOffset = 3; // a marker's Left is its x plus this
constexpr int32_t GradFirstLeft = GradMarkerOffset;
constexpr int32_t GradLastLeft = GradLastX + GradMarkerOffset;
// Inner markers stay strictly between the ends: a marker on or past an end would make
// the walk's unsigned widths wrap and its stops leave 0..1.
constexpr int32_t GradInnerMinLeft = GradFirstLeft + 1;
constexpr int32_t GradInnerMaxLeft = GradLastLeft - 1;

enum : int32_t { gkColor = 1, gkOpacity = 2 };

// One piece of the ramp from a marker to the next one on its right.
struct TsGradPie {
  TColor StartColor = 0;
  TColor EndColor = 0;
  uint16_t Width = 0;  // in units of the 400 scale
  int32_t Kind = gkColor;
};
using TsGradArray = std::vector<TsGradPie>;

struct TGradPoint {
  int32_t Left = 0;
  TColor Color = 0;  // a window colour; an opacity marker holds a grey
  std::string Name;  // "FirstPoint" and "LastPoint" for the ends
};

// An opacity in percent as the grey an opacity stop stores (100 black, 0 white), and
// back; both round halves to even, so 50 is grey 127 and grey 127 is 50.
uint8_t OpacityToGrey(int32_t opacity);
int32_t GreyToOpacity(TColor grey);

class StopBar {
public:
  explicit StopBar(int32_t kind) : FKind(kind) {}

  int32_t Kind() const { return FKind; }
  int Count() const { return int(FPoints.size()); }
  const std::vector<TGradPoint>& Points() const { return FPoints; }
  const TGradPoint& Point(int index) const { return FPoints[size_t(index)]; }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  bool IsEnd(int index) const;
  int FirstPoint() const { return Find("FirstPoint"); }
  int LastPoint() const { return Find("LastPoint"); }
  int Find(const std::string& name) const;  // -1 when no marker has the name

  static int32_t LocationOf(int32_t left) { return left / 4; }
  int32_t Location(int index) const { return LocationOf(Point(index).Left); }

  // Appends a marker at x (Left = x + 3) and gives its index. An inner marker is kept
  // between the ends; an end marker is placed where it is asked to be.
  int Add(int32_t x, TColor color, const std::string& name = {});
  // The ends, when the bar has no markers: colour white to black, opacity both 100.
  void EnsureEnds();
  void Clear() { FPoints.clear(); }
  // Inner markers only; the others keep their order. False for an end marker.
  bool Delete(int index);

  void SetColor(int index, TColor color) { FPoints[size_t(index)].Color = color; }
  // Left := 4 x location + 3 for an inner marker, kept between the ends; false (and no
  // change) for an end marker.
  bool SetLocation(int index, int32_t location);
  // A drag by dx units: inner markers move and stay between the ends, ends never move.
  bool MoveBy(int index, int32_t dx);

  // Left to right from "FirstPoint" to "LastPoint", markers of equal Left in list order
  // with zero-width segments between them, and a last zero-width segment from
  // "LastPoint" to itself. Empty for a bar without its ends.
  TsGradArray Segments() const;
  // The markers again from segments: the ends take the first segment's start colour and
  // the last one's end colour, and each inner segment start becomes a "centrum" marker.
  void Rebuild(const TsGradArray& segments);

private:
  static int32_t ClampInner(int32_t left);

  int32_t FKind;
  std::vector<TGradPoint> FPoints;
};

// The colour ramp of kind-1 segments across the rectangle (clipped to the bitmap), as
// opaque pixels, every row the same.
void RasterSegments(TBitmap32& bitmap, TRect rect, const TsGradArray& segments);
// The opacity ramp of kind-2 segments: only the alpha bytes, 255 less the grey.
void RasterSegmentsIE(TBitmap32& bitmap, TRect rect, const TsGradArray& segments);
// The 400 x 50 preview: the colour ramp with the opacity ramp as its alpha.
void RenderGradPreview(TBitmap32& bitmap, const TsGradArray& colours, const TsGradArray& opacities);

// A list of stops onto a bar, emptied first and given fresh ends: the ends take the
// first and the last stop, every other stop becomes an inner marker at
// Round(position x 400). A list of fewer than two stops draws no stops, so the ends
// take first and last (the gradient's two colours, or opacity 100 on both ends).
void LoadStops(StopBar& bar, const TdtpColorStopList& stops, TColor first, TColor last);
// Both bars from an effect's stops.
void LoadEffectStops(TdtpGradientEffect& effect, StopBar& colours, StopBar& opacities);
// Segments back into a list: stop i has the start colour of segment i, made opaque, at
// the sum of the widths before it / 400.
void StoreStops(const TsGradArray& segments, TdtpColorStopList& stops);

// The effect's stops through the bars and back, as a builder opened and confirmed
// without an edit would give them.
void RoundTripStops(TdtpGradientEffect& effect);

}  // namespace orv
