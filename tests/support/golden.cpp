/*
 * Encodes renderings as PNG and compares them with stored pictures. CompareWithGolden either
 * rewrites the golden or decodes it and measures the largest channel difference; on failure it
 * calls WriteTestPng for the pictures named in its message.
 */
#include "tests/support/golden.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/imaging/image_codec.h"

namespace orv::test {

std::string WriteTestPng(const TBitmap32& bitmap, const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(ORVELLE_TEST_OUTPUT) / (name + ".png");
  std::filesystem::create_directories(path.parent_path());
  EncodeImageFile(bitmap, ifPng, path.string());
  return path.string();
}

TGoldenResult CompareWithGolden(const TBitmap32& actual, const std::string& name, int tolerance) {
  const std::filesystem::path golden = std::filesystem::path(ORVELLE_GOLDEN) / (name + ".png");
  const char* update = std::getenv("ORVELLE_UPDATE_GOLDEN");
  // Unset, empty, or starting with 0 means compare; other values rewrite the golden and report a
  // match.
  if (update && *update && *update != '0') {
    std::filesystem::create_directories(golden.parent_path());
    EncodeImageFile(actual, ifPng, golden.string());
    return {true, "golden rewritten: " + golden.string()};
  }
  TBitmap32 expected;
  try {
    DecodeImageFile(golden.string(), expected);
  } catch (const std::exception& e) {
    // An unreadable golden counts as a mismatch rather than an error, and the rendering is still
    // written out.
    return {false, "no golden " + golden.string() + " (" + e.what() + "); actual at " + WriteTestPng(actual, name)};
  }
  const int diff = MaxChannelDifference(actual, expected);
  if (diff <= tolerance) return {true, {}};

  std::ostringstream msg;
  // The map reads both bitmaps at the same x and y, so it is drawn just when the sizes agree.
  if (diff == kSizesDiffer) {
    msg << "size " << actual.Width() << "x" << actual.Height() << " differs from the golden's "
        << expected.Width() << "x" << expected.Height();
  } else {
    TBitmap32 map;
    map.SetSize(actual.Width(), actual.Height());
    int64_t count = 0;
    for (int32_t y = 0; y < actual.Height(); ++y)
      for (int32_t x = 0; x < actual.Width(); ++x) {
        const bool off = !NearColor(actual.ScanLine(y)[x], expected.ScanLine(y)[x], tolerance);
        count += off;
        map.ScanLine(y)[x] = off ? 0xFFFF0000u : 0xFFFFFFFFu;
      }
    // The ".diff" suffix keeps the map from overwriting the rendering written below.
    msg << count << " pixels differ by more than " << tolerance << " (at most " << diff << "); map at "
        << WriteTestPng(map, name + ".diff");
  }
  msg << "; actual at " << WriteTestPng(actual, name) << "; golden " << golden.string();
  return {false, msg.str()};
}

}  // namespace orv::test
