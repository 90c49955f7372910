#include "platform/gfx/stroke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "platform/gfx/fast_paths.h"
#include "tests/support/coverage.h"

namespace orv {
namespace {

using test::CoverageSum;
using test::TCoverage;

// Coverage 0..255 of an outline filled white onto black (non-zero, as outlines are meant).
TCoverage Paint(const TArrayOfArrayOfFloatPoint& outline, int w, int h) {
  return test::CoverageOf(outline, pfWinding, w, h);
}

double LengthOf(const TArrayOfFloatPoint& piece) {
  double len = 0;
  for (size_t i = 1; i < piece.size(); ++i)
    len += std::hypot(double(piece[i].X) - piece[i - 1].X, double(piece[i].Y) - piece[i - 1].Y);
  return len;
}

TEST(Stroke, OpenLineHasButtEndsAndItsWidth) {
  const TCoverage c = Paint(BuildPolylineOutline({{10, 10}, {50, 10}}, false, 4), 60, 20);
  EXPECT_NEAR(CoverageSum(c), 40 * 4, 160 * 0.01);
  EXPECT_EQ(c.At(30, 8), 255);
  EXPECT_EQ(c.At(30, 11), 255);
  EXPECT_EQ(c.At(30, 7), 0);
  EXPECT_EQ(c.At(30, 12), 0);
  EXPECT_EQ(c.At(9, 10), 0);  // butt ends stop at the end points
  EXPECT_EQ(c.At(50, 10), 0);
  EXPECT_EQ(c.At(10, 10), 255);
  EXPECT_EQ(c.At(49, 10), 255);
}

TEST(Stroke, ClosedSquareIsARingWithMitredCorners) {
  const TArrayOfFloatPoint square{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  for (bool reversed : {false, true}) {
    TArrayOfFloatPoint pts = square;
    if (reversed) std::reverse(pts.begin(), pts.end());
    const TCoverage c = Paint(BuildPolylineOutline(pts, true, 4), 40, 40);
    EXPECT_NEAR(CoverageSum(c), 24 * 24 - 16 * 16, 320 * 0.01) << reversed;
    EXPECT_EQ(c.At(20, 20), 0);  // the inside stays open
    EXPECT_EQ(c.At(8, 8), 255);  // the mitre fills the outer corner square
    EXPECT_EQ(c.At(31, 31), 255);
    EXPECT_EQ(c.At(7, 20), 0);
    // Pieces meet without seams: along the ring every pixel is full.
    for (int x = 8; x < 32; ++x) ASSERT_EQ(c.At(x, 9), 255) << x;
  }
  // Open, the same points leave the closing side and its two corners out.
  const TCoverage open = Paint(BuildPolylineOutline(square, false, 4), 40, 40);
  EXPECT_EQ(open.At(10, 20), 0);
  EXPECT_EQ(open.At(20, 10), 255);
}

TEST(Stroke, SharpCornerPastMiterLimitIsBevelled) {
  // A turn of about 174 degrees: the mitre would reach 1/sin(3 deg) = 19 half-widths out.
  const TArrayOfFloatPoint sharp{{10, 20}, {60, 20}, {10, 25}};
  const TCoverage bevel = Paint(BuildPolylineOutline(sharp, false, 4), 100, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 63; x < 100; ++x) ASSERT_EQ(bevel.At(x, y), 0) << x << "," << y;
  // With a limit beyond that ratio the mitre reaches out to about x = 100 along y = 18.
  const TCoverage mitre = Paint(BuildPolylineOutline(sharp, false, 4, 40), 120, 40);
  EXPECT_GT(mitre.At(90, 18), 0);
  // A right angle is within limit 4 (ratio 1.41) and keeps its corner.
  const TCoverage right = Paint(BuildPolylineOutline({{10, 10}, {30, 10}, {30, 30}}, false, 4), 40, 40);
  EXPECT_EQ(right.At(31, 8), 255);
}

TEST(Stroke, DegenerateLinesGiveNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    TArrayOfFloatPoint points;
    float width;
  } cases[] = {
      {"empty", {}, 2},
      {"one point", {{4, 4}}, 2},
      {"two equal points", {{4, 4}, {4, 4}}, 2},
      {"zero width", {{1, 1}, {9, 9}}, 0},
      {"negative width", {{1, 1}, {9, 9}}, -3},
      {"NaN width", {{1, 1}, {9, 9}}, nan},
      {"NaN point", {{1, 1}, {nan, 9}, {9, 9}}, 2},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(BuildPolylineOutline(c.points, true, c.width).empty()) << c.name;
    EXPECT_TRUE(BuildPolylineOutline(c.points, false, c.width).empty()) << c.name;
  }
  // Repeated points in a line are skipped, not turned into joins.
  const TCoverage c = Paint(BuildPolylineOutline({{5, 5}, {5, 5}, {25, 5}, {25, 5}}, false, 2), 30, 10);
  EXPECT_NEAR(CoverageSum(c), 40, 0.4);
}

TEST(Dash, PiecesFollowThePattern) {
  struct Case {
    const char* name;
    TArrayOfFloatPoint points;
    std::vector<float> pattern;
    bool closed;
    float offset;
    std::vector<double> lengths;
  } cases[] = {
      {"10 on 5 off", {{0, 0}, {100, 0}}, {10, 5}, false, 0, {10, 10, 10, 10, 10, 10, 10}},
      {"odd pattern repeats", {{0, 0}, {30, 0}}, {5}, false, 0, {5, 5, 5}},
      {"offset into a dash", {{0, 0}, {30, 0}}, {10, 10}, false, 5, {5, 10}},
      {"offset into a gap", {{0, 0}, {30, 0}}, {10, 10}, false, 15, {10, 5}},
      {"round a corner", {{0, 0}, {8, 0}, {8, 20}}, {12, 4}, false, 0, {12, 12}},
      // The closing edge (28.28 long) is dashed too: 68.28 in all.
      {"closed", {{0, 0}, {20, 0}, {20, 20}}, {10, 10}, true, 0, {10, 10, 10, 8.284}},
      {"open", {{0, 0}, {20, 0}, {20, 20}}, {10, 10}, false, 0, {10, 10}},
      {"zero gaps", {{0, 0}, {20, 0}}, {5, 0}, false, 0, {5, 5, 5, 5}},
      {"empty pattern keeps the line", {{0, 0}, {20, 0}, {20, 5}}, {}, false, 0, {25}},
      {"zero pattern keeps the line", {{0, 0}, {20, 0}}, {0, 0}, false, 0, {20}},
      {"negative length keeps the line", {{0, 0}, {20, 0}}, {5, -1}, false, 0, {20}},
  };
  for (const auto& c : cases) {
    const auto pieces = BuildDashedLine(c.points, c.pattern, c.closed, c.offset);
    ASSERT_EQ(pieces.size(), c.lengths.size()) << c.name;
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_NEAR(LengthOf(pieces[i]), c.lengths[i], 0.01) << c.name << " " << i;
  }
  // A dash round a corner is one piece through the corner point.
  const auto corner = BuildDashedLine({{0, 0}, {8, 0}, {8, 20}}, {12, 4}, false);
  ASSERT_EQ(corner[0].size(), 3u);
  EXPECT_EQ(corner[0][1], (TFloatPoint{8, 0}));
  EXPECT_EQ(corner[1].front(), (TFloatPoint{8, 8}));
}

TEST(Dash, AreaKeepsOnlyTheVisiblePiecesInPhase) {
  // 50 whole periods before the area: the pieces inside fall where they would without it.
  const TFloatRect area{0, 0, 100, 10};
  const auto pieces = BuildDashedLine({{-1000, 5}, {1000, 5}}, {10, 10}, false, 0, &area);
  ASSERT_EQ(pieces.size(), 5u);
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_NEAR(pieces[i].front().X, 20.0 * i, 1e-3) << i;
    EXPECT_NEAR(pieces[i].back().X, 20.0 * i + 10, 1e-3) << i;
  }
  // A dash cut by the area's border, and segments wholly outside it.
  const auto cut = BuildDashedLine({{-5, 5}, {25, 5}, {25, 500}, {-5, 500}}, {10, 10}, true, 0, &area);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_NEAR(cut[0].front().X, 0, 1e-3);
  EXPECT_NEAR(cut[0].back().X, 5, 1e-3);
  EXPECT_NEAR(cut[1].front().X, 15, 1e-3);
  // A line of astronomical length costs no more than its visible part.
  const auto far = BuildDashedLine({{-1e30f, 5}, {1e30f, 5}}, {2, 2}, false, 0, &area);
  EXPECT_LE(far.size(), 26u);
  // Nor one whose visible part lies 10^20 pixels from its start, far past the precision
  // of a position counted from there.
  const auto steep = BuildDashedLine({{5, 1e20f}, {5, -1e20f}}, {0.5f, 1.0f}, false, 0, &area);
  EXPECT_GE(steep.size(), 6u);
  EXPECT_LE(steep.size(), 8u);
  for (const auto& piece : steep) EXPECT_NEAR(LengthOf(piece), 0.5, 0.5) << piece.front().Y;
}


// Areas against the exact figures: a line of length L and width w gains a half disc
// (round) or a half square (square) at each end; the two legs of a right-angle corner
// overlap by a quarter of w x w, and the join adds a quarter disc (round), the bevel's
// triangle or the mitre's square. Round pieces are flattened to within a tenth of a
// pixel, which loses up to that much along their edge.
TEST(Stroke, CapsAndJoinsCoverTheirExactAreas) {
  const double pi = 3.14159265358979;
  const double w = 10, h = w / 2;
  struct Case {
    const char* name;
    TArrayOfFloatPoint line;
    TStrokeStyle style;
    double area;
    double tolerance = 1.0;
  } cases[] = {
      {"butt ends", {{20, 30}, {60, 30}}, {ljMiter, lcButt}, 40 * w},
      {"round ends", {{20, 30}, {60, 30}}, {ljMiter, lcRound}, 40 * w + pi * h * h, 0.1 * 2 * pi * h},
      {"square ends", {{20, 30}, {60, 30}}, {ljMiter, lcSquare}, 40 * w + w * w},
      {"mitre join", {{20, 20}, {50, 20}, {50, 50}}, {ljMiter, lcButt}, 60 * w - h * h + h * h},
      {"bevel join", {{20, 20}, {50, 20}, {50, 50}}, {ljBevel, lcButt}, 60 * w - h * h + h * h / 2},
      {"round join", {{20, 20}, {50, 20}, {50, 50}}, {ljRound, lcButt}, 60 * w - h * h + pi * h * h / 4, 0.1 * pi * h / 2},
      {"round dot", {{40, 40}, {40, 40}}, {ljRound, lcRound}, pi * h * h, 0.1 * 2 * pi * h},
      {"square dot", {{40, 40}}, {ljRound, lcSquare}, w * w},
      {"butt dot draws nothing", {{40, 40}}, {ljRound, lcButt}, 0},
      {"round u-turn", {{20, 30}, {60, 30}, {20, 30}}, {ljRound, lcButt}, 40 * w + pi * h * h / 2, 0.1 * pi * h},
  };
  for (const Case& c : cases) {
    const TCoverage cov = Paint(BuildPolylineOutline(c.line, false, float(w), c.style), 80, 80);
    EXPECT_NEAR(CoverageSum(cov), c.area, c.tolerance) << c.name;
  }
}

TEST(Stroke, RoundEndsReachHalfTheWidthPastTheLine) {
  const TCoverage c = Paint(BuildPolylineOutline({{20, 20}, {40, 20}}, false, 10, TStrokeStyle{ljRound, lcRound}), 60, 40);
  EXPECT_EQ(c.At(16, 19), 255);  // inside the end's disc
  EXPECT_EQ(c.At(15, 14), 0);    // the disc's corner stays clear
  EXPECT_EQ(c.At(43, 20), 255);
  EXPECT_EQ(c.At(45, 20), 0);
}

// Mitred and bevelled joins share two edges with each of their segments, and a straight
// corner one with each side of the next segment: those are flagged as twins, the same
// two points the other way round. Round pieces share none.
TEST(Stroke, SharedEdgesAreFlaggedAsTwins) {
  auto flags = [](const TArrayOfFloatPoint& line, bool closed, TLineJoin join) {
    TFlatContours flat;
    AppendPolylineOutline(flat, line.data(), line.size(), closed, 4, TStrokeStyle{join, lcRound});
    EXPECT_EQ(flat.Twin.size(), flat.Points.size());
    for (size_t i = 0; i < flat.Twin.size(); ++i) {
      if (!flat.Twin[i]) continue;
      // Its twin: some flagged edge of another contour from this edge's end back to its start.
      auto next = [&](size_t k) {
        const size_t c = size_t(std::upper_bound(flat.Starts.begin(), flat.Starts.end(), k) - flat.Starts.begin()) - 1;
        return k + 1 < flat.End(c) ? k + 1 : flat.Begin(c);
      };
      bool found = false;
      for (size_t j = 0; j < flat.Points.size() && !found; ++j)
        found = flat.Twin[j] && flat.Points[j] == flat.Points[next(i)] && flat.Points[next(j)] == flat.Points[i];
      EXPECT_TRUE(found) << i;
    }
    return std::accumulate(flat.Twin.begin(), flat.Twin.end(), 0);
  };
  const TArrayOfFloatPoint square{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  EXPECT_EQ(flags(square, true, ljMiter), 4 * 4);
  EXPECT_EQ(flags(square, true, ljBevel), 4 * 4);
  EXPECT_EQ(flags(square, false, ljMiter), 2 * 4);  // two corners; the round caps share nothing
  EXPECT_EQ(flags(square, true, ljRound), 0);
  EXPECT_EQ(flags({{10, 10}, {20, 10}, {35, 10}}, false, ljMiter), 2 * 2);
}

// A filler leaves twins out: the outline in one buffer then fills as its pieces one by
// one, which carry no flags, byte for byte, and as in the plain sweep that draws every
// edge. Random walks with repeated points, straight runs, sharp turns and reversals, in
// every join and cap, widths from a hair to more than a step, closed and open, clipped
// and not, some reaching far outside.
TEST(Stroke, TwinsLeftOutFillAsEveryPiece) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> start(-20, 120), step(-6, 6), width(0.05f, 9);
  for (int round = 0; round < 48; ++round) {
    TArrayOfFloatPoint line{{start(rng), start(rng)}};
    for (int i = 0; i < 40; ++i) {
      const TFloatPoint& last = line.back();
      switch (rng() % 8) {
        case 0: line.push_back(last); break;                                             // repeated
        case 1: line.push_back({2 * last.X - line[line.size() > 1 ? line.size() - 2 : 0].X,
                                2 * last.Y - line[line.size() > 1 ? line.size() - 2 : 0].Y}); break;  // straight on
        case 2: line.push_back(line[line.size() > 1 ? line.size() - 2 : 0]); break;      // straight back
        case 3: line.push_back({last.X + step(rng) * 40, last.Y}); break;                 // far, level
        default: line.push_back({last.X + step(rng), last.Y + step(rng)});
      }
    }
    const TStrokeStyle style{TLineJoin(round % 3), TLineCap((round / 3) % 3), 1.0f + float(round % 5)};
    TFlatContours flat;
    AppendPolylineOutline(flat, line.data(), line.size(), round % 2 == 0, width(rng), style);
    TArrayOfArrayOfFloatPoint pieces;
    for (size_t i = 0; i < flat.Count(); ++i)
      pieces.emplace_back(flat.Points.begin() + std::ptrdiff_t(flat.Begin(i)),
                          flat.Points.begin() + std::ptrdiff_t(flat.End(i)));
    const bool clip = round % 4 >= 2;
    auto fill = [&](bool bins, bool inOneBuffer) {
      const TFastPathScope path(fpFillBins, bins);
      TBitmap32 b(100, 90);
      b.Clear(0xFF204060);
      if (clip) b.SetClipRect({13, 7, 81, 77});
      if (inOneBuffer)
        FillPolyPolygon(b, flat, 0xC0F0E0D0, pfWinding);
      else
        FillPolyPolygon(b, pieces, 0xC0F0E0D0, pfWinding);
      return std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount());
    };
    const std::vector<TColor32> twinsLeftOut = fill(true, true);
    EXPECT_EQ(twinsLeftOut, fill(true, false)) << "round " << round;
    EXPECT_EQ(twinsLeftOut, fill(false, true)) << "round " << round;
  }
}

}  // namespace
}  // namespace orv
