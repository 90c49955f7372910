// Gradient colour stops and the 1024-entry tables built from them: the stops of a
// gradient effect, of the gradient editor and of the gradient preset files. In a list
// of opacity stops only the red byte counts: black is opaque, white transparent.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/color32.h"
#include "platform/xml/xml.h"

namespace orv {

constexpr int GradientTableSize = 1024;
using TGradientTable = std::array<TColor32, GradientTableSize>;

struct TdtpColorStop {
  double Position = 0;  // 0 the start, 1 the end
  TColor32 Color = 0;
};

class TdtpColorStopList {
public:
  int Count() const { return static_cast<int>(FStops.size()); }
  // nullptr outside 0 .. Count() - 1.
  const TdtpColorStop* GetItems(int index) const;
  void Clear() {
    FStops.clear();
    FSorted = true;
  }
  // Before the first stop placed further on; equal positions keep their order of
  // arrival. A list in order of position (as this keeps it) is searched by halves, and
  // a stop at or past the last one goes last at once; a list read out of order is
  // searched from the start.
  void AddStop(TColor32 color, double position);
  // The positions AddStop has compared since the list was made, for tests that check
  // that a long list costs n log n and sorted input n.
  int64_t Comparisons() const { return FComparisons; }

  // Reading clears the list and keeps the document order ("Stop" children with the
  // attributes "Color" and "Position", both 0 when absent). Nothing for a null node.
  void ReadStopsXml(TXmlNode node);
  void WriteStopsXml(TXmlNode node) const;

  // The colours (or, for opacity stops, only the alpha bytes) of the table along the
  // stops; a list of fewer than two stops leaves the table as it is.
  void BuildColorTable(TGradientTable& table) const;
  void BuildAlphaTable(TGradientTable& table) const;

private:
  template <class Value, class Put>
  void Walk(TGradientTable& table, Value value, Put put) const;

  std::vector<TdtpColorStop> FStops;
  bool FSorted = true;  // each position at or past the one before it
  int64_t FComparisons = 0;
};

// Each channel round((1 - t) a + t b).
TColor32 LerpColor32(TColor32 a, TColor32 b, float t);

// The opaque colour of light of a wavelength in nm (380 to 780), darker towards both
// ends of the visible range; black outside it.
TColor32 SpectrumColor(double wavelength);

}  // namespace orv
