/*
 * Keeps gradient stops in order, moves them to and from XML, and samples them into tables. Both
 * table builders share one walk along the stops and differ only in what they take from a stop and
 * what they put into an entry. The colour builder replaces whole entries while the alpha builder
 * changes just their alpha, so a table that needs both gets its colours first.
 */
#include "effects/colour_stops.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/numtext.h"

namespace orv {

TColor32 LerpColor32(TColor32 a, TColor32 b, float t) {
  TColor32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
    // Halves round to even: 0 and 255 at t = 0.5 give 127.5 and so 128, but 0 and 1 give 0. The
    // clamp matters for a t outside 0..1.
    const float v = std::nearbyint((1 - t) * ca + t * cb);
    out |= static_cast<TColor32>(std::clamp(v, 0.0f, 255.0f)) << shift;
  }
  return out;
}

TColor32 SpectrumColor(double wavelength) {
  const double l = wavelength;
  // Written as a negation so that NaN also leaves here, before the conversion to int.
  if (!(l >= 380 && l < 781)) return 0xFF000000;
  const int n = static_cast<int>(l);
  double r = 0, g = 0, b = 0;
  // The whole number n picks the band and the exact l the blend within it: 410 gives red 30 / 60 =
  // 0.5 and blue 1.
  if (n >= 380 && n < 440) r = (440 - l) / 60, b = 1;
  else if (n < 490) g = (l - 440) / 50, b = 1;
  else if (n < 510) g = 1, b = (510 - l) / 20;
  else if (n < 580) r = (l - 510) / 70, g = 1;
  else if (n < 645) r = 1, g = (645 - l) / 65;
  else if (n <= 780) r = 1;
  double f = 0;
  // At 410 f is 0.3 + 0.7 x 30 / 40 = 0.825, which makes red 126 and blue 219 after the power of
  // 0.8.
  if (n >= 380 && n <= 419) f = 0.3 + 0.7 * (l - 380) / 40;
  else if (n >= 420 && n <= 700) f = 1;
  else if (n >= 701 && n <= 780) f = 0.3 + 0.7 * (780 - l) / 80;
  auto byte = [f](double c) -> TColor32 {
    if (c == 0) return 0;
    return static_cast<TColor32>(std::clamp(std::nearbyint(255 * std::pow(c * f, 0.8)), 0.0, 255.0));
  };
  return 0xFF000000 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

const TdtpColorStop* TdtpColorStopList::GetItems(int index) const {
  return index >= 0 && index < Count() ? &FStops[static_cast<size_t>(index)] : nullptr;
}

void TdtpColorStopList::AddStop(TColor32 color, double position) {
  // In a sorted list the first stop placed further on is the upper bound of the
  // position, so both searches find the same place.
  auto further = [&](const TdtpColorStop& s) {
    ++FComparisons;
    return s.Position > position;
  };
  std::vector<TdtpColorStop>::iterator at;
  if (!FSorted) {
    at = std::find_if(FStops.begin(), FStops.end(), further);
  } else if (FStops.empty() || !further(FStops.back())) {
    at = FStops.end();
  } else {
    // Halving needs the order that FSorted vouches for. Adding 0.5 to 0, 0.5, 1 lands just before
    // the 1.
    at = std::partition_point(FStops.begin(), FStops.end(), [&](const TdtpColorStop& s) { return !further(s); });
  }
  FStops.insert(at, TdtpColorStop{position, color});
  // No position is further on than NaN, nor NaN further on than any: appended, it
  // leaves the list in no order.
  if (std::isnan(position)) FSorted = false;
}

void TdtpColorStopList::ReadStopsXml(TXmlNode node) {
  if (!node) return;
  FStops.clear();
  for (TXmlNode stop : node.NodesByName("Stop")) {
    const int64_t color = StrToIntDef(stop.AttributeByName("Color", "0"), 0);
    double position = StrToFloatDef(stop.AttributeByName("Position", "0"), 0);
    // An infinite or NaN position would spoil the order and the interpolation, so it counts as 0.
    if (!std::isfinite(position)) position = 0;
    FStops.push_back({position, static_cast<TColor32>(static_cast<uint64_t>(color))});
  }
  // Looks for a neighbouring pair out of order; an empty list or a single stop has none and counts
  // as sorted.
  FSorted = std::adjacent_find(FStops.begin(), FStops.end(), [](const TdtpColorStop& a, const TdtpColorStop& b) {
              return !(a.Position <= b.Position);
            }) == FStops.end();
}

void TdtpColorStopList::WriteStopsXml(TXmlNode node) const {
  if (!node) return;
  for (const TdtpColorStop& s : FStops) {
    TXmlNode stop = node.NodeNew("Stop");
    // Written as a signed number: 0xFF0000FF becomes -16776961, and the casts in ReadStopsXml
    // bring the same 32 bits back.
    stop.SetAttribute("Color", IntToStr(static_cast<int32_t>(s.Color)));
    stop.SetAttribute("Position", FloatToXmlText(s.Position));
  }
}

template <class Value, class Put>
void TdtpColorStopList::Walk(TGradientTable& table, Value value, Put put) const {
  if (FStops.size() < 2) return;
  double p0 = FStops[0].Position, p1 = FStops[1].Position;
  auto c0 = value(FStops[0]), c1 = value(FStops[1]);
  size_t next = 2;
  // Stops that coincide or run backwards get a factor of 1, which avoids a division by zero.
  auto inverse = [&] { return p1 - p0 > 0 ? 1 / (p1 - p0) : 1.0; };
  double inv = inverse();
  const float step = 1.0f / 1023.0f;
  for (int i = 0; i < GradientTableSize; ++i) {
    const float t = float(i) * step;
    // A loop, since several stops can lie between two entries. With stops at 0, 0.5, 0.5 and 1,
    // the first t past 0.5 skips the empty middle pair, which gives a hard edge.
    while (t > p1 && next < FStops.size()) {
      p0 = p1, c0 = c1;
      p1 = FStops[next].Position, c1 = value(FStops[next]);
      ++next;
      inv = inverse();
    }
    // The clamp holds the end colours outside the stops: with stops at 0.25 and 0.75, t = 0 gives
    // -0.5, so 0, and t = 1 gives 1.5, so 1.
    const float f = static_cast<float>(std::clamp((t - p0) * inv, 0.0, 1.0));
    put(table[static_cast<size_t>(i)], c0, c1, f);
  }
}

void TdtpColorStopList::BuildColorTable(TGradientTable& table) const {
  Walk(
      table, [](const TdtpColorStop& s) { return s.Color; },
      [](TColor32& entry, TColor32 a, TColor32 b, float f) { entry = LerpColor32(a, b, f); });
}

void TdtpColorStopList::BuildAlphaTable(TGradientTable& table) const {
  Walk(
      table, [](const TdtpColorStop& s) { return 255.0f - float(RedComponent(s.Color)); },
      [](TColor32& entry, float a, float b, float f) {
        const float v = std::clamp(std::nearbyint((1 - f) * a + f * b), 0.0f, 255.0f);
        entry = WithAlpha(entry, static_cast<uint8_t>(v));
      });
}

}  // namespace orv
