// What the tests of the whole-bitmap passes share: a bitmap's pixels as a list, a
// bitmap made from one, and a pass run with several worker counts that must agree.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/row_workers.h"
#include "tests/support/pictures.h"

namespace orv::test {

inline std::vector<TColor32> PixelsOf(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
}

// Where two pixel lists of a picture width wide first differ, for a failure message
// that points at the pixel rather than printing both lists; empty when they agree.
inline std::string FirstDifference(const std::vector<TColor32>& got, const std::vector<TColor32>& want, int width) {
  if (got.size() != want.size()) return std::to_string(got.size()) + " pixels, not " + std::to_string(want.size());
  // On raw pointers: one memcmp, where iterators cost a call a pixel in the test
  // programs' unoptimised sanitizer builds (seconds over a print-size picture).
  const TColor32 *g = got.data(), *w = want.data();
  if (std::equal(g, g + got.size(), w)) return "";
  size_t i = 0;
  while (g[i] == w[i]) ++i;
  char text[96];
  std::snprintf(text, sizeof text, "first difference at (%zu, %zu): %08X, not %08X", i % size_t(width),
                i / size_t(width), unsigned(g[i]), unsigned(w[i]));
  return text;
}

inline TBitmap32* MakeBitmap(TBitmap32& b, int w, int h, const std::vector<TColor32>& pixels) {
  b.SetSize(w, h);
  std::copy(pixels.begin(), pixels.end(), b.Bits());
  return &b;
}

// Runs op on a copy of the picture with each worker count and checks the results agree.
template <class Op>
std::vector<TColor32> SameForAllWorkerCounts(const TBitmap32& picture, Op op) {
  std::vector<TColor32> first;
  for (int workers : {1, 2, 8}) {
    TRowWorkerCountScope scope(workers);
    TBitmap32 b;
    b.Assign(picture);
    op(b);
    if (first.empty()) first = PixelsOf(b);
    else EXPECT_EQ(PixelsOf(b), first) << workers << " workers";
  }
  return first;
}

// Larger than the size below which the passes stay on the calling thread.
constexpr int BigW = 211, BigH = 173;

}  // namespace orv::test

namespace orv {

// The names every pass test uses, unqualified: pictures with every kind of pixel the
// routines branch on (transparent, opaque, half transparent, greys), the pixel list
// and the worker-count check.
using test::BigH;
using test::BigW;
using test::FillRandom;
using test::FillRandomMixed;
using test::FirstDifference;
using test::MakeBitmap;
using test::PixelsOf;
using test::SameForAllWorkerCounts;

}  // namespace orv
