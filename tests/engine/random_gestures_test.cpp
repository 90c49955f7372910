// Seeded random gestures on the fake host: the document is at rest after every one, and
// undoing everything gives the start page back byte for byte.
#include <gtest/gtest.h>

#include "tests/support/engine/gestures.h"

namespace orv {
namespace {

TEST(RandomGestures, LeaveTheDocumentAtRestAndUndoToTheStart) {
  int recorded = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    test::TGestureScene scene;
    const std::vector<uint8_t> bytes = test::SeededBytes(seed, 2000);
    EXPECT_EQ(scene.Play(bytes.data(), bytes.size(), 80), "") << "seed " << seed;
    recorded += scene.UndoSteps;
  }
  // The gestures did edit (about ten commands a seed; arrows pressed while the
  // background has the focus record nothing).
  EXPECT_GT(recorded, 350);
}

}  // namespace
}  // namespace orv
