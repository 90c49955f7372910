// The stop list's insertion against the plain rule it stands for (before the first stop
// placed further on, searched from the start), on lists built by AddStop and on lists
// read out of order, and what it costs in comparisons on long lists.
#include "effects/colour_stops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/xml/xml.h"

namespace orv {
namespace {

// The rule as it reads, on a vector.
void PlainAdd(std::vector<TdtpColorStop>& stops, TColor32 color, double position) {
  auto at = std::find_if(stops.begin(), stops.end(), [&](const TdtpColorStop& s) { return s.Position > position; });
  stops.insert(at, TdtpColorStop{position, color});
}

// Same stops in the same order; positions compared by their bits, so NaN matches NaN.
bool Same(const TdtpColorStopList& list, const std::vector<TdtpColorStop>& plain) {
  if (list.Count() != int(plain.size())) return false;
  for (int i = 0; i < list.Count(); ++i) {
    const TdtpColorStop& a = *list.GetItems(i);
    const TdtpColorStop& b = plain[size_t(i)];
    if (a.Color != b.Color || std::memcmp(&a.Position, &b.Position, sizeof(double)) != 0) return false;
  }
  return true;
}

void ReadStops(TdtpColorStopList& list, const std::vector<TdtpColorStop>& stops) {
  TNativeXml xml("ColorStops");
  for (const TdtpColorStop& s : stops) {
    TXmlNode stop = xml.Root().NodeNew("Stop");
    stop.SetAttribute("Color", std::to_string(int32_t(s.Color)));
    stop.SetAttribute("Position", std::to_string(s.Position));
  }
  list.ReadStopsXml(xml.Root());
}

TEST(ColorStopList, AddStopPlacesAsTheFirstGreaterSearch) {
  std::mt19937 random(11);
  const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), -0.0};
  for (int run = 0; run < 400; ++run) {
    // Few distinct places, so that equal positions are common; some runs start from a
    // list read out of order, some get an odd position.
    const int places = 1 + int(random() % 6);
    auto position = [&] { return double(random() % places) / places; };
    TdtpColorStopList list;
    std::vector<TdtpColorStop> plain;
    if (run % 3 == 1) {
      for (int i = 0; i < 5; ++i) plain.push_back({position(), TColor32(0xFF000000u | random())});
      ReadStops(list, plain);
      for (int i = 0; i < 5; ++i) plain[size_t(i)].Position = list.GetItems(i)->Position;  // as the text gave it
    }
    const int n = int(random() % 40);
    for (int i = 0; i < n; ++i) {
      const double p = run % 7 == 0 && i == n / 2 ? odd[run / 7 % 4] : position();
      const TColor32 colour = 0xFF000000u | TColor32(run * 100 + i);
      list.AddStop(colour, p);
      PlainAdd(plain, colour, p);
    }
    ASSERT_TRUE(Same(list, plain)) << "run " << run;
  }
}

// Comparisons per list as it grows to n: sorted input (the builder's) and stops at one
// place cost one a stop, any order log n a stop.
TEST(ColorStopList, ComparisonsGrowAsNLogN) {
  struct Case {
    const char* what;
    int stops;
    int order;  // 0 ascending, 1 all at one place, 2 shuffled
    double bound;
  } cases[] = {
      {"100,000 ascending", 100000, 0, 100000},
      {"100,000 at one place", 100000, 1, 100000},
      {"20,000 in any order", 20000, 2, 20000 * (std::log2(20000.0) + 2)},
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    std::vector<double> positions;
    for (int i = 0; i < c.stops; ++i) positions.push_back(c.order == 1 ? 0.5 : double(i) / c.stops);
    if (c.order == 2) std::shuffle(positions.begin(), positions.end(), random);
    TdtpColorStopList list;
    for (double p : positions) list.AddStop(0xFF000000u, p);
    EXPECT_LE(double(list.Comparisons()), c.bound) << c.what;
    ASSERT_EQ(list.Count(), c.stops);
    for (int i = 1; i < list.Count(); ++i)
      ASSERT_LE(list.GetItems(i - 1)->Position, list.GetItems(i)->Position) << c.what << " at " << i;
  }
}

}  // namespace
}  // namespace orv
