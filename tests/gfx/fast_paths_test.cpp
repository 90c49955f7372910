/*
 * Checks that a fast path is on by default, that the innermost scope decides its state, and that
 * leaving a scope, normally or by an exception, brings back the state before it without touching
 * the other paths.
 */
#include "platform/gfx/fast_paths.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orv {
namespace {

TEST(FastPathScope, RestoresThePreviousValueOnEveryWayOut) {
  for (TFastPath path : {fpFastRows, fpWideVectors, fpVectorLoops}) {
    ASSERT_TRUE(FastPathOn(path)) << path;
    {
      const TFastPathScope off(path, false);
      EXPECT_FALSE(FastPathOn(path));
      {
        const TFastPathScope stillOff(path, false);
        // Destroyed before stillOff, in reverse order of declaration, so each scope restores the
        // value it found.
        const TFastPathScope on(path, true);
        EXPECT_TRUE(FastPathOn(path));
      }
      EXPECT_FALSE(FastPathOn(path)) << "an inner scope turned on what an outer one holds off";
      try {
        const TFastPathScope on(path, true);
        throw std::runtime_error("leaves the scope");
      } catch (const std::runtime_error&) {
      }
      EXPECT_FALSE(FastPathOn(path));
      for (TFastPath other : {fpFastRows, fpWideVectors, fpVectorLoops})
        EXPECT_TRUE(other == path || FastPathOn(other)) << other << " beside " << path;
    }
    EXPECT_TRUE(FastPathOn(path)) << path;
  }
}

}  // namespace
}  // namespace orv
