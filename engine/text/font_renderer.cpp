/*
 * Turns a string into placed glyph contours and works out its width and pen positions, from the
 * glyphs Font hands over. Metrics are thousandths of the em, so Size / 1000 takes them to output
 * units and a further 65,536 to fixed point. CountTextPoints and RenderTextToPolygon shape the
 * text first; GetCharPositions and MeasureString take the characters as passed. FPointsLeft and
 * FSubdivisionLeft run on across a renderer's calls, and CheckTextPoints is left to the caller to
 * use before drawing.
 */
#include "engine/text/font_renderer.h"

#include <algorithm>
#include <string>

#include "platform/text/arabic_text.h"

namespace orv {

namespace {

// Points a subdivided segment may gain at most: a tiny MaxSegment at a huge scale must
// not turn one edge into millions of points.
constexpr int64_t MaxSubdivision = 4096;
// And one rendering at most this many in all: glyphs from a damaged cache may span the
// whole 16.16 range.
constexpr int64_t SubdivisionBudget = 1 << 22;

// 1 when the contours wind positively (y down), 2 negatively, 0 when they enclose nothing.
int Orientation(const TArrayOfArrayOfFixedPoint& polygon) {
  // Twice the signed area by the shoelace sum. A contour must repeat its first point at the end,
  // as no closing edge is added here. One term can come near 2^63, hence 128 bits.
  __int128 area = 0;
  for (const auto& contour : polygon)
    for (size_t i = 0; i + 1 < contour.size(); ++i)
      area += __int128(contour[i].X) * contour[i + 1].Y - __int128(contour[i + 1].X) * contour[i].Y;
  return area > 0 ? 1 : area < 0 ? 2 : 0;
}

}  // namespace

void TdtpFontRenderer::GetCharPositions(const std::u16string& text, std::vector<double>& positions) {
  positions.assign(text.size() + 1, 0.0);
  if (!Font) return;
  const double k = Size / 1000.0;
  double pen = 0;
  if (InkExtents && !text.empty()) {
    const TdtpGlyph* first = Font->GetGlyph(text[0]);
    if (first->OriginX < 0) pen = -first->OriginX * k;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    positions[i] = pen;
    // At Size 10 an advance of 500 with CharacterSpacing 0.1 moves the pen by (500 + 100) * 0.01 =
    // 6.
    pen += (Font->GetGlyph(text[i])->AdvanceX + CharacterSpacing * 1000.0) * k;
  }
  positions[text.size()] = pen;
}

void TdtpFontRenderer::MeasureString(const std::u16string& text, double& width, double& height) {
  height = GetTextHeight();
  width = 0;
  if (!Font || text.empty()) return;
  double units = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const TdtpGlyph* g = Font->GetGlyph(text[i]);
    if (InkExtents && i == 0 && g->OriginX < 0) units -= g->OriginX;
    // The last glyph counts up to the right edge of its ink, not its advance. A single glyph with
    // OriginX -50 and BlackBoxX 600 gives 50 + 550 = 600, its ink width.
    if (InkExtents && i + 1 == text.size()) units += double(g->OriginX) + g->BlackBoxX;
    else units += g->AdvanceX;
  }
  // Spacing counts between characters only, while the last value of GetCharPositions also has it
  // after the last one.
  if (CharacterSpacing != 0 && text.size() >= 2) units += CharacterSpacing * 1000.0 * double(text.size() - 1);
  width = units * Size / 1000.0;
}

int64_t TdtpFontRenderer::CountTextPoints(const std::u16string& text) {
  if (!Font) return 0;
  int64_t points = 0;
  for (const char16_t c : ShapeArabicText(text))
    for (const auto& contour : Font->GetGlyph(c)->Outline) points += int64_t(contour.size());
  return points;
}

void TdtpFontRenderer::CheckTextPoints(const std::u16string& text) {
  if (CountTextPoints(text) > MaxTextPoints)
    throw EFontError("The text has too many outline points to draw (more than " + std::to_string(MaxTextPoints) + ")");
}

void TdtpFontRenderer::RenderTextToPolygon(const std::u16string& text, TArrayOfArrayOfFixedPoint& polygon, double x,
                                           double y, double scale) {
  if (!Font) return;
  const double s = scale * Size / 1000.0;
  double pen = x * 65536.0;
  const double base = y * 65536.0;
  const double spacing = CharacterSpacing * 1000.0;
  const double d = std::nearbyint(scale * MaxSegment * 65536.0);
  const bool subdivide = d > 0 && d < 2147483647.0;
  if (Placements) Placements->clear();

  const std::u16string t = ShapeArabicText(text);
  if (InkExtents && !t.empty()) {
    const TdtpGlyph* first = Font->GetGlyph(t[0]);
    if (first->OriginX < 0) pen -= first->OriginX * s * 65536.0;
  }
  auto map = [&](const TFixedPoint& p) { return TFixedPoint{RoundFixed(p.X * s + pen), RoundFixed(p.Y * s + base)}; };
  int orientation = 0;
  // The clamp on n below leaves at least 1 here, so the negative start value does not return and a
  // later call goes on with what is left.
  if (FSubdivisionLeft < 0) FSubdivisionLeft = SubdivisionBudget;
  int64_t& budget = FSubdivisionLeft;
  // A bar from x 0 to the advance between two heights in font units, wound like the glyphs.
  auto addBar = [&](const TdtpGlyph& g, double y1, double y2) {
    // Worked out when a bar is due, with the glyph's contours already in polygon. Bars must wind
    // like them, or a non-zero fill would cancel where the two overlap.
    if (orientation == 0) orientation = Orientation(polygon);
    if (orientation == 2) std::swap(y1, y2);  // as drawn the bar winds positively
    const double right = (g.AdvanceX + spacing) * 65536.0 * s + pen;
    const double top = y1 * 65536.0 * s + base, bottom = y2 * 65536.0 * s + base;
    const TFixedPoint a{RoundFixed(pen), RoundFixed(top)}, b{RoundFixed(right), RoundFixed(top)};
    const TFixedPoint c{RoundFixed(right), RoundFixed(bottom)}, e{RoundFixed(pen), RoundFixed(bottom)};
    polygon.push_back({a, b, c, e, a});
  };

  for (const char16_t c : t) {
    const TdtpGlyph* g = Font->GetGlyph(c);
    int64_t glyphPoints = 0;
    for (const auto& contour : g->Outline) glyphPoints += int64_t(contour.size());
    // A glyph goes in whole or not at all. One left out spends nothing, so a later, smaller one
    // may still fit, and its bars and advance are kept.
    const bool drawn = glyphPoints <= FPointsLeft;
    if (drawn) FPointsLeft -= glyphPoints;
    TdtpGlyphPlacement placement;
    placement.Left = RoundFixed(pen);
    placement.Right = RoundFixed(g->BlackBoxX * s * 65536.0 + pen);
    placement.FirstContour = static_cast<int32_t>(polygon.size());
    placement.ContourCount = drawn ? static_cast<int32_t>(g->Outline.size()) : 0;
    static const TArrayOfArrayOfFixedPoint none;
    for (const auto& contour : drawn ? g->Outline : none) {
      polygon.emplace_back();
      TArrayOfFixedPoint& out = polygon.back();
      if (!subdivide || contour.size() < 2) {
        out.reserve(contour.size());
        for (const TFixedPoint& p : contour) out.push_back(map(p));
        continue;
      }
      const size_t k = contour.size();
      TFixedPoint previous = map(contour[0]);
      out.push_back(previous);
      // j = k is the edge back to the first point: it gains inner points, but its end is not added
      // again.
      for (size_t j = 1; j <= k; ++j) {
        const TFixedPoint next = map(contour[j % k]);
        const double dx = double(next.X) - previous.X, dy = double(next.Y) - previous.Y;
        const double length = dx == 0 ? std::abs(dy) : dy == 0 ? std::abs(dx) : std::nearbyint(std::hypot(dx, dy));
        // With MaxSegment 0.5 at scale 1, d is 32,768, so an edge 2 units long (131,072) is cut
        // into 4, which adds 3 points. The 1e9 cap keeps the cast in range.
        const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(std::nearbyint(std::min(length / d, 1e9))), 1,
                                              std::min(MaxSubdivision, std::max<int64_t>(budget, 1)));
        budget -= n - 1;
        for (int64_t i = 1; i < n; ++i)
          out.push_back({RoundFixed(previous.X + dx * double(i) / double(n)), RoundFixed(previous.Y + dy * double(i) / double(n))});
        if (j < k) out.push_back(next);
        previous = next;
      }
    }
    if (Font->Style & fsUnderlineBit) {
      addBar(*g, double(Font->Descent) - 105, double(Font->Descent) - 30);
      ++placement.ContourCount;
    }
    if (Font->Style & fsStrikeOutBit) {
      // Negative heights lie above the baseline. Ascent is halved as an integer, so 905 gives a
      // bar from -252 to -197.
      addBar(*g, 200.0 - Font->Ascent / 2, 255.0 - Font->Ascent / 2);
      ++placement.ContourCount;
    }
    if (Placements) Placements->push_back(placement);
    pen += (g->AdvanceX + spacing) * 65536.0 * s;
  }
}

}  // namespace orv
