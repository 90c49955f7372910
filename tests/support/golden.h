// Comparing a rendering with a stored golden picture. On a difference the rendering
// and a map of the differing pixels are written to the test output folder, so that a
// person can look at all three. ORVELLE_UPDATE_GOLDEN=1 rewrites the stored picture.
#pragma once

#include <string>

#include "platform/gfx/bitmap32.h"
#include "tests/support/compare.h"

namespace orv::test {

struct TGoldenResult {
  bool Matches = false;
  std::string Message;  // why not, with the output paths
};

// Every channel of every pixel within tolerance of the golden's (sizes equal).
// name is a path below tests/golden without the ".png".
TGoldenResult CompareWithGolden(const TBitmap32& actual, const std::string& name, int tolerance);

// The bitmap as PNG under the test output folder (for looking at it).
std::string WriteTestPng(const TBitmap32& bitmap, const std::string& name);

}  // namespace orv::test
