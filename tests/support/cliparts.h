// The cliparts shipped under data/cliparts, drawn here record by record, each as an
// enhanced metafile and as a Windows metafile with the placeable header: the
// generator in tools/content writes them, and the tests check that the shipped files
// are what these calls write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::test {

struct TClipart {
  std::string Name;       // the file name without ".emf" or ".wmf"
  float Width, Height;    // mm
  std::vector<uint8_t> (*Emf)();
  std::vector<uint8_t> (*Wmf)();
};

// A Bézier flower with hatched petals, a badge with Liberation Sans text, a card drawn
// in its own mapping mode, a clipped bitmap.
const std::vector<TClipart>& Cliparts();

}  // namespace orv::test
