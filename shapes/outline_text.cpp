/*
 * Text shapes are drawn as filled glyph outlines, in plain, multi-line, curved and wavy forms. The
 * plain form renders its spans into a local polygon at the paint's scale on each paint. The
 * transformed forms build one polygon in 16.16 millimetres beforehand, distort it through
 * TransformText, move it back to the origin, and at paint time only map it through the device
 * matrix. Measuring and drawing depend on FFont, which comes from the document's font manager, so
 * a layout takes the font first. The glyph polygon, the placement list and the text size are
 * shared between building, distorting, measuring and painting.
 */
#include "shapes/outline_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/document.h"
#include "engine/raster/graphics.h"
#include "engine/raster/polygon32ex.h"
#include "engine/shape_properties.h"
#include "engine/undo.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/strings.h"
#include "platform/xml/xml.h"

namespace orv {

namespace {

// An arc flatter than this (radius in mm) draws straight: its points would leave the
// 16.16 range, and over a text of any size it could not be told from a line.
constexpr double MaxArcRadius = 16000;

// A sum beyond 32 bits stops at the nearest limit instead of wrapping, which would throw a far
// point to the opposite side. For example 40000.0 is 2621440000 in 16.16 and becomes 2147483647,
// just under 32768.
TFixed SaturateFixed(int64_t v) { return static_cast<TFixed>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

template <class F> void ForEachPoint(TArrayOfArrayOfFixedPoint& polygon, F f) {
  for (auto& contour : polygon)
    for (TFixedPoint& p : contour) f(p);
}

// The offsets are 64-bit, so each sum is formed without overflow before it is saturated.
void OffsetPolygon(TArrayOfArrayOfFixedPoint& polygon, int64_t dx, int64_t dy) {
  ForEachPoint(polygon, [&](TFixedPoint& p) { p = {SaturateFixed(p.X + dx), SaturateFixed(p.Y + dy)}; });
}

}  // namespace

// ---- TFixedTransform ------------------------------------------------------------------

void TFixedTransform::Reset() { Matrix = {{{FixedOne, 0, 0}, {0, FixedOne, 0}, {0, 0, FixedOne}}}; }

// Points are column vectors and the third matrix column is the offset; the bottom row is not used.
// Each 64-bit product is shifted back to 16.16: 1.5 times 2.0 is 98304 * 131072 >> 16 = 196608,
// which is 3.0.
TFixedPoint TFixedTransform::Transform(TFixedPoint p) const {
  auto mul = [](TFixed a, TFixed b) { return (int64_t(a) * b) >> 16; };
  return {SaturateFixed(mul(Matrix[0][0], p.X) + mul(Matrix[0][1], p.Y) + Matrix[0][2]),
          SaturateFixed(mul(Matrix[1][0], p.X) + mul(Matrix[1][1], p.Y) + Matrix[1][2])};
}

// The new matrix goes on the left, so it acts after the steps already held: calls read in the
// order in which they apply to a point. The result is gathered in a separate array because the old
// entries are still needed while it is computed.
void TFixedTransform::Multiply(const std::array<std::array<TFixed, 3>, 3>& left) {
  std::array<std::array<TFixed, 3>, 3> out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      int64_t sum = 0;
      // Shifting each product before adding keeps the sum of three far inside 64 bits.
      for (int k = 0; k < 3; ++k) sum += (int64_t(left[i][k]) * Matrix[k][j]) >> 16;
      out[i][j] = SaturateFixed(sum);
    }
  Matrix = out;
}

void TFixedTransform::Translate(TFixed dx, TFixed dy) { Multiply({{{FixedOne, 0, dx}, {0, FixedOne, dy}, {0, 0, FixedOne}}}); }

// Turns about (cx, cy) by moving that point to the origin, rotating and moving back. With y
// pointing down, a positive angle turns counter-clockwise on screen: a quarter turn takes (1, 0)
// to (0, -1).
void TFixedTransform::Rotate(TFixed cx, TFixed cy, double angle) {
  const bool about = cx != 0 || cy != 0;
  if (about) Translate(-cx, -cy);
  const TFixed c = FixedFromDouble(std::cos(angle)), s = FixedFromDouble(std::sin(angle));
  Multiply({{{c, s, 0}, {-s, c, 0}, {0, 0, FixedOne}}});
  if (about) Translate(cx, cy);
}

// ---- polygon text ----------------------------------------------------------------------

TdtpPolygonText::TdtpPolygonText() = default;

// Does nothing until the shape has a document. A font error is not passed on, so callers must test
// HasFont before they use FFont.
void TdtpPolygonText::UpdateFont() {
  if (!FDocument) return;
  try {
    FFont = FDocument->FontManager()->AcquireFont(FFontName, FFontStyle, FFont);
  } catch (const EFontError&) {
    // No face at all can stand for it (a machine without fonts): the text draws nothing.
  }
}

// Tries to take the font if there is none yet, so a measurement or paint that comes before any
// layout can still work.
bool TdtpPolygonText::HasFont() {
  if (!FFont) UpdateFont();
  return FFont != nullptr;
}

// Measuring, character positions and painting share these settings; a spacing set in only one of
// them would put the glyphs and their measured positions out of step.
void TdtpPolygonText::SetupRenderer(TdtpFontRenderer& renderer) {
  renderer.Size = GetFontHeight();
  renderer.InkExtents = true;
  renderer.CharacterSpacing = FCharacterSpacing;
  renderer.WordSpacing = FWordSpacing;
  renderer.UseKerning = FUseKerning;
}

// The font's ascent is in thousandths of the font height: 900 at a height of 10 gives 9.
double TdtpPolygonText::GetAscent() {
  if (!HasFont()) return 0;
  return FFont->Ascent * double(GetFontHeight()) / 1000.0;
}

// The check comes before the base class stores the text, so if it throws, the old text stays. An
// unchanged text is not checked again.
void TdtpPolygonText::SetText(const std::u16string& v) {
  if (v != FText && HasFont()) {
    TdtpFontRenderer renderer(FFont);
    renderer.CheckTextPoints(v);
  }
  TdtpTextBaseShape::SetText(v);
}

void TdtpPolygonText::Loaded() {
  TdtpTextBaseShape::Loaded();
  UpdateFont();
  // A text read from a file is refused whole when its glyphs would take more outline
  // points than a text may draw.
  if (HasFont()) TdtpFontRenderer(FFont).CheckTextPoints(FText);
}

void TdtpPolygonText::Removing() {
  TdtpTextBaseShape::Removing();
  if (FDocument && FFont) FDocument->FontManager()->ReleaseFont(FFontName, FFontStyle);
  // Taken afresh when the shape comes back (an undone deletion), so that the count holds.
  FFont = nullptr;
}

// The layout waits for a document, since the font manager belongs to it.
void TdtpPolygonText::SetDocument(TdtpDocument* document) {
  TdtpTextBaseShape::SetDocument(document);
  if (FDocument) Relayout();
}

// The font is refreshed before the base layout because GetLineHeight and MeasureText read it.
void TdtpPolygonText::Relayout() {
  UpdateFont();
  TdtpTextBaseShape::Relayout();
}

// FLineHeight is a factor on the font's own line height. This const method cannot take a font, so
// without one it returns 0.
float TdtpPolygonText::GetLineHeight() const {
  if (!FFont) return 0;
  return static_cast<float>(FFont->GetLineHeight(GetFontHeight()) * FLineHeight);
}

// The range starts at 1 and is cut at the end of the text: from 3, count 5 in "abcd" measures
// "cd". An invalid range counts as empty. Text without width takes the width of a "W", and the
// height comes from the font, whatever the characters are.
void TdtpPolygonText::MeasureText(int from, int count, float& height, float& width) {
  height = width = 0;
  if (!HasFont()) return;
  TdtpFontRenderer renderer(FFont);
  SetupRenderer(renderer);
  double wW, hW, w, h;
  renderer.MeasureString(u"W", wW, hW);
  const std::u16string part = from >= 1 && size_t(from - 1) < FText.size() && count > 0
                                  ? FText.substr(size_t(from - 1), size_t(count))
                                  : std::u16string();
  renderer.MeasureString(part, w, h);
  width = static_cast<float>(w > 0 ? w : wW);
  height = static_cast<float>(FFont->GetLineHeight(GetFontHeight()));
}

std::vector<float> TdtpPolygonText::MeasureSpanChars(const TdtpTextSpan& span, float) {
  // Glyph outlines are measured in mm, whatever the screen's scale.
  if (!HasFont()) return {};
  TdtpFontRenderer renderer(FFont);
  SetupRenderer(renderer);
  std::vector<double> pens;
  renderer.GetCharPositions(span.Text(), pens);
  return std::vector<float>(pens.begin(), pens.end());
}

// Winding fill keeps overlapping contours that run the same way solid, while a counter running the
// other way stays open. The factor k brings the outline width to pixels: 0.5 mm at k = 10 is 5
// pixels wide.
void TdtpPolygonText::DrawGlyphs(TBitmap32& bitmap, const TArrayOfArrayOfFixedPoint& polygon, double k,
                                 const TFixedTransform* transform) const {
  TPolygon32Ex draw;
  draw.SetFillMode(pfWinding);
  TArrayOfFixedPoint mapped;  // one contour at a time, never a copy of the whole text
  for (size_t i = 0; i < polygon.size(); ++i) {
    // Separates the contours; without it the last point of one would be joined to the first of the
    // next.
    if (i > 0) draw.NewLine();
    if (!transform) {
      draw.AddPoints(polygon[i].data(), static_cast<int32_t>(polygon[i].size()));
      continue;
    }
    mapped.resize(polygon[i].size());
    for (size_t j = 0; j < mapped.size(); ++j) mapped[j] = transform->Transform(polygon[i][j]);
    draw.AddPoints(mapped.data(), static_cast<int32_t>(mapped.size()));
  }
  draw.Draw(bitmap, WinColorToColor32(FFontOutlineColor), WinColorToColor32(FFontColor),
            static_cast<float>(k * FFontOutlineWidth), FFontUseOutline, true, true);
}

void TdtpPolygonText::Paint(TBitmap32& bitmap, TDeviceContext& device) {
  if (!HasFont()) return;
  // The glyphs at this pass's scale belong to the pass: two renders at once each draw
  // their own.
  TArrayOfArrayOfFixedPoint glyphs;
  TdtpFontRenderer renderer(FFont);
  SetupRenderer(renderer);
  const double k = device.PaintTransform.m00;
  const double ascent = GetAscent();
  for (const auto& span : FSpans) {
    // The renderer takes the baseline, so the ascent is added to the span's top before the point
    // is transformed. Each call appends its glyphs, and one draw after the loop covers every span.
    const TFloatPoint o = device.TransformPoint({span->Left, static_cast<float>(span->Top + ascent)});
    renderer.RenderTextToPolygon(span->Text(), glyphs, o.X, o.Y, k);
  }
  DrawGlyphs(bitmap, glyphs, k);
}

TdtpPolygonMemo::TdtpPolygonMemo() {
  FWordWrap = false;
  FMultiLine = true;
  FScaleFontOnResize = false;
  SetAlwaysCache(false);
}

float TdtpPolygonMemo::GetLineHeight() const {
  if (!FFont) return FLineHeight;
  const float line = static_cast<float>(FFont->GetLineHeight(GetFontHeight()));
  // The factor only counts between lines: with a 5 mm line and a factor of 1.5, a single line
  // stays 5 mm high and two or more take 7.5 each.
  return SpanCount() < 2 ? line : line * FLineHeight;
}

// ---- transform text -------------------------------------------------------------------

TdtpTransFormText::TdtpTransFormText() = default;

void TdtpTransFormText::SetupRenderer(TdtpFontRenderer& renderer) {
  TdtpPolygonText::SetupRenderer(renderer);
  // The renderer notes where each glyph goes and which contours are its own; the curve and the
  // character positions both need this list. Limiting the segment length gives straight edges
  // enough points to bend.
  renderer.Placements = &FPlacements;
  if (FSubdividePoints) renderer.MaxSegment = 1;
}

// Renders at scale 1 with the baseline at the ascent, so the text starts near the origin in
// millimetres. The size must be measured before TransformText, which takes it as input; the bounds
// can only be taken afterwards.
void TdtpTransFormText::BuildTextPolygon() {
  if (!HasFont()) return;
  FGlyphPolygon.clear();
  TdtpFontRenderer renderer(FFont);
  SetupRenderer(renderer);
  renderer.RenderTextToPolygon(FText, FGlyphPolygon, 0, GetAscent(), 1);
  double wW, hW;
  renderer.MeasureString(u"W", wW, hW);
  renderer.MeasureString(FText, FTextWidth, FTextHeight);
  TFixed w = FixedFromDouble(FTextWidth);
  // Empty text takes the width of a "W", in both the fixed and the stored value.
  if (w <= 0) {
    w = FixedFromDouble(wW);
    FTextWidth = wW;
  }
  TFixed h = FixedFromDouble(FTextHeight);
  TransformText(w, h);
  // Tested only now because TransformText may change the flag: curved text clears it at angle 0.
  if (!FFitToTransformed) return;
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  ForEachPoint(FGlyphPolygon, [&](TFixedPoint& p) {
    minX = std::min<int64_t>(minX, p.X);
    minY = std::min<int64_t>(minY, p.Y);
    maxX = std::max<int64_t>(maxX, p.X);
    maxY = std::max<int64_t>(maxY, p.Y);
  });
  if (minX > maxX) return;  // no points
  // A distortion can leave points at negative coordinates; this puts the top-left of the bounds at
  // (0, 0).
  OffsetPolygon(FGlyphPolygon, -minX, -minY);
  w = SaturateFixed(maxX - minX);
  h = SaturateFixed(maxY - minY);
  // The bounds replace the measured size only when larger than a "W". If that is 4 mm wide, bounds
  // of 30 mm become the width, while bounds of 3 mm leave the measured width in place.
  if (w > FixedFromDouble(wW)) FTextWidth = w / 65536.0;
  if (h > FixedFromDouble(hW)) FTextHeight = h / 65536.0;
}

void TdtpTransFormText::Loaded() {
  TdtpPolygonText::Loaded();
  BuildTextPolygon();
}

float TdtpTransFormText::GetLineHeight() const { return FSpans.empty() ? 0 : FSpans[0]->Height; }

// The range is ignored: the text is distorted as a whole, so its size is that of the last build.
void TdtpTransFormText::MeasureText(int, int, float& height, float& width) {
  height = static_cast<float>(FTextHeight);
  width = static_cast<float>(FTextWidth);
}

std::vector<float> TdtpTransFormText::MeasureSpanChars(const TdtpTextSpan& span, float) {
  // Where the glyphs went when the whole text was rendered (16.16 mm); a placement list
  // shorter than the text (no font) leaves the rest at 0.
  if (span.CharCount <= 0) return {};
  // One more entry than characters: the left edge of each, then the right edge of the last.
  // CharPos starts at 1, so CharPos 3 with 2 characters reads placements 2 and 3, then the right
  // edge of 3. These are the positions before the distortion.
  std::vector<float> x(size_t(span.CharCount) + 1, 0);
  auto placement = [&](int index) -> const TdtpGlyphPlacement* {
    return index >= 0 && size_t(index) < FPlacements.size() ? &FPlacements[size_t(index)] : nullptr;
  };
  for (int i = 0; i < span.CharCount; ++i)
    if (const TdtpGlyphPlacement* p = placement(span.CharPos - 1 + i)) x[size_t(i)] = static_cast<float>(p->Left / 65536.0);
  if (const TdtpGlyphPlacement* last = placement(span.CharPos - 2 + span.CharCount))
    x[size_t(span.CharCount)] = static_cast<float>(last->Right / 65536.0);
  return x;
}

void TdtpTransFormText::SetTransformMethod(uint8_t v) {
  if (v == FTransformMethod) return;
  // The undo record must be taken while the field still holds the old value.
  AddRowUndo(&FTransformMethod);
  FTransformMethod = v;
  FSubdividePoints = v == 0;
  Relayout();
}

const TShapeTable& TdtpTransFormText::Properties() const { return ClassProperties(); }

const TShapeTable& TdtpTransFormText::ClassProperties() {
  using P = TdtpTransFormText;
  static const TShapeRow rows[] = {
      // Read through its setter: the method decides how finely the outlines are cut.
      [] {
        TShapeRow row = SetBy<&P::SetTransformMethod>(
            TShapeRows::Field<&P::FTransformMethod>("TransformMethod", pkInt, 0, pfUndo));
        row.ReadXml = [](const TShapeRow& r, TdtpShape& s, TXmlNode node) {
          static_cast<P&>(s).SetTransformMethod(static_cast<uint8_t>(ReadPropertyXml(r, node, r.XmlDefault)));
        };
        return row;
      }(),
  };
  static const TShapeTable table{"TdtpTransFormText", &TdtpPolygonText::ClassProperties(), rows};
  return table;
}

void TdtpTransFormText::ReadShapeXml(TXmlNode node) {
  TdtpPolygonText::ReadShapeXml(node);
  ReadOwnRows(ClassProperties(), *this, node);
}

void TdtpTransFormText::WriteShapeXml(TXmlNode node) {
  TdtpPolygonText::WriteShapeXml(node);
  WriteOwnRows(ClassProperties(), *this, node);
}

// The polygon is already in millimetres, so a new zoom or rotation only changes the matrix and
// needs no rebuild.
void TdtpTransFormText::Paint(TBitmap32& bitmap, TDeviceContext& device) {
  if (!HasFont()) return;
  const TdtpTransform& m = device.PaintTransform;
  TFixedTransform t;
  t.Matrix[0] = {FixedFromDouble(m.m00), FixedFromDouble(m.m01), FixedFromDouble(m.tx)};
  t.Matrix[1] = {FixedFromDouble(m.m10), FixedFromDouble(m.m11), FixedFromDouble(m.ty)};
  DrawGlyphs(bitmap, FGlyphPolygon, m.m00, &t);
}

// ---- curved text ---------------------------------------------------------------------------

TdtpCurvedText::TdtpCurvedText() {
  FTransformMethod = 1;
  FSubdividePoints = true;
  FFitToTransformed = true;
}

void TdtpCurvedText::SetCurveAngle(float v) {
  if (v == FCurveAngle) return;
  AddRowUndo(&FCurveAngle);
  FCurveAngle = v;
  Relayout();
}

// The text's width is the length of the arc, and the text spans twice the angle in degrees. A
// width of 100 at 90 gives 100 * 180 / (180 * pi) = 31.83, a half circle. A negative angle gives a
// negative radius.
double TdtpCurvedText::Radius(double width) const {
  if (FCurveAngle == 0) return 0;
  return width * 180.0 / (double(FCurveAngle) * 2.0 * std::numbers::pi);
}

void TdtpCurvedText::TransformText(TFixed width, TFixed height) {
  if (FCurveAngle == 0) {
    FFitToTransformed = false;
    return;
  }
  // Set again here because an earlier angle of 0 may have cleared it.
  FFitToTransformed = true;
  if (int64_t(width) * height == 0) return;
  double r = Radius(width / 65536.0);
  // Written as a negation so that a NaN radius also leaves the text straight. At a width of 100
  // the limit is reached at an angle of about 0.18.
  if (!(std::abs(r) < MaxArcRadius)) return;  // as good as straight
  // Method 1 moves each glyph rigidly, keeping its shape; the other methods, further down, bend
  // every point.
  if (FTransformMethod == 1) {
    const TFixed pivot = FixedFromDouble(height / 65536.0 * (FCurveAngle > 0 ? 0.7 : 0.3));
    for (const TdtpGlyphPlacement& g : FPlacements) {
      const TFixed cx = static_cast<TFixed>((int64_t(g.Left) + g.Right) / 2);
      // The glyph's distance from the middle of the text, as an angle on the arc. With a width of
      // 100 and r = 31.83, a centre at 75 gives phi = -0.785 and the target (22.5, -22.5), up and
      // to the right of the circle's centre.
      const double phi = -((double(cx) - width / 2) / 65536.0) / r;
      const TFixed tx = FixedFromDouble(-std::sin(phi) * r), ty = FixedFromDouble(-std::cos(phi) * r);
      TFixedTransform t;
      t.Rotate(cx, pivot, phi);
      // The rotation leaves the pivot where it was, so the remaining move is the target minus the
      // pivot.
      t.Translate(SaturateFixed(int64_t(tx) - cx), SaturateFixed(int64_t(ty) - pivot));
      const size_t first = static_cast<size_t>(std::max(g.FirstContour, 0));
      // The end is held to the polygon's size, and a glyph without contours gives an empty range.
      const size_t last = std::min(FGlyphPolygon.size(), first + static_cast<size_t>(std::max(g.ContourCount, 0)));
      for (size_t c = first; c < last; ++c)
        for (TFixedPoint& p : FGlyphPolygon[c]) p = t.Transform(p);
    }
    return;
  }
  if (FCurveAngle > 0) {
    // Puts the middle of the bottom edge at the origin. That edge then lies at radius r and the
    // top edge at r + height, so the letters widen upwards: with r = 31.83 and a height of 10, the
    // top is at 41.83.
    OffsetPolygon(FGlyphPolygon, -(width / 2), -int64_t(height));
    ForEachPoint(FGlyphPolygon, [&](TFixedPoint& p) {
      const double rho = r - p.Y / 65536.0, phi = -(p.X / 65536.0) / r;
      p = {FixedFromDouble(-std::sin(phi) * rho), FixedFromDouble(-std::cos(phi) * rho)};
    });
  } else {
    // Here the top edge lies on the circle and the text hangs below its centre, so the radius is
    // made positive and grows with y.
    OffsetPolygon(FGlyphPolygon, -(width / 2), 0);
    r = -r;
    ForEachPoint(FGlyphPolygon, [&](TFixedPoint& p) {
      const double rho = p.Y / 65536.0 + r, phi = -(p.X / 65536.0) / r;
      p = {FixedFromDouble(-std::sin(phi) * rho), FixedFromDouble(std::cos(phi) * rho)};
    });
  }
}

const TShapeTable& TdtpCurvedText::Properties() const { return ClassProperties(); }

const TShapeTable& TdtpCurvedText::ClassProperties() {
  using P = TdtpCurvedText;
  static const TShapeRow rows[] = {
      // Read through its setter, which lays the text out on the arc; an absent angle
      // keeps the one the text has.
      [] {
        TShapeRow row = SetBy<&P::SetCurveAngle>(
            TShapeRows::Field<&P::FCurveAngle>("CurveAngle", pkFloat, 0, pfUndo | pfKeepWhenAbsent));
        row.ReadXml = [](const TShapeRow& r, TdtpShape& s, TXmlNode node) {
          P& text = static_cast<P&>(s);
          text.SetCurveAngle(static_cast<float>(ReadPropertyXml(r, node, text.FCurveAngle)));
        };
        return row;
      }(),
  };
  static const TShapeTable table{"TdtpCurvedText", &TdtpTransFormText::ClassProperties(), rows};
  return table;
}

void TdtpCurvedText::ReadShapeXml(TXmlNode node) {
  TdtpTransFormText::ReadShapeXml(node);
  ReadOwnRows(ClassProperties(), *this, node);
}

void TdtpCurvedText::WriteShapeXml(TXmlNode node) {
  TdtpTransFormText::WriteShapeXml(node);
  WriteOwnRows(ClassProperties(), *this, node);
}

// ---- wavy text -------------------------------------------------------------------------------

void TWaveTransform::SetWaveLength(float v) {
  if (v == FWaveLength) return;
  FWaveLength = v;
  FOwner->Relayout();
}

void TWaveTransform::SetWaveShift(float v) {
  if (v == FWaveShift) return;
  FWaveShift = v;
  FOwner->Relayout();
}

void TWaveTransform::SetAmplitude(float v) {
  if (v == FAmplitude) return;
  FAmplitude = v;
  FOwner->Relayout();
}

void TWaveTransform::ReadXml(TXmlNode node) {
  // The fields are set directly, not through the setters, so that the three values cost one
  // layout. An absent value reads as 0.
  FWaveLength = static_cast<float>(node.ReadFloat("WaveLength", 0));
  FWaveShift = static_cast<float>(node.ReadFloat("WaveShift", 0));
  FAmplitude = static_cast<float>(node.ReadFloat("Amplitude", 0));
  FOwner->Relayout();
}

void TWaveTransform::WriteXml(TXmlNode node) const {
  node.WriteFloat("WaveLength", FWaveLength);
  node.WriteFloat("WaveShift", FWaveShift);
  node.WriteFloat("Amplitude", FAmplitude);
}

TdtpWavyText::TdtpWavyText() {
  // Edges need intermediate points to follow a wave, and the result must be refitted because
  // crests can rise above the original top.
  FSubdividePoints = true;
  FFitToTransformed = true;
}

void TdtpWavyText::TransformText(TFixed, TFixed) {
  const bool waveX = FWaveX.Active(), waveY = FWaveY.Active();
  if (!waveX && !waveY) return;
  // The factor of an inactive wave is computed too but never used, so a length of 0 there does no
  // harm.
  const double kx = 2 * std::numbers::pi / FWaveX.WaveLength(), ky = 2 * std::numbers::pi / FWaveY.WaveLength();
  ForEachPoint(FGlyphPolygon, [&](TFixedPoint& p) {
    // Both waves read the original position, so neither distorts the other and their order does
    // not matter. With a length of 20, no shift and an amplitude of 2, a point at x = 5 meets
    // sin(pi / 2) = 1 and rises by 2 mm.
    const double x = p.X / 65536.0, y = p.Y / 65536.0;
    double nx = p.X, ny = p.Y;
    if (waveX) ny -= std::sin(kx * (x + FWaveX.WaveShift())) * FWaveX.Amplitude() * 65536.0;
    if (waveY) nx -= std::sin(ky * (y + FWaveY.WaveShift())) * FWaveY.Amplitude() * 65536.0;
    p = {RoundFixed(nx), RoundFixed(ny)};
  });
}

// The two waves are objects of their own under their own elements, not fields of the text.
void TdtpWavyText::ReadShapeXml(TXmlNode node) {
  TdtpTransFormText::ReadShapeXml(node);
  if (!node) return;
  // An absent element leaves its wave as it is; one that is present lays the text out again.
  if (TXmlNode x = node.NodeByName("WaveX")) FWaveX.ReadXml(x);
  if (TXmlNode y = node.NodeByName("WaveY")) FWaveY.ReadXml(y);
}

void TdtpWavyText::WriteShapeXml(TXmlNode node) {
  TdtpTransFormText::WriteShapeXml(node);
  if (!node) return;
  FWaveX.WriteXml(node.NodeNew("WaveX"));
  FWaveY.WriteXml(node.NodeNew("WaveY"));
}

}  // namespace orv
