/*
 * Turns a font request into a FreeType face scaled to an em of 1000 pixels, then turns its glyphs
 * into closed polylines with matching metrics. Opening resolves the file, loads it and converts
 * the face's line metrics once. Loading a glyph puts its outline in the face's single glyph slot,
 * slants or thickens it there if needed, and only then flattens and measures it, so points and box
 * describe the same shape. Each load overwrites that slot, so two threads must not load from one
 * face at once.
 */
#include "platform/text/glyph_outline.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/text/font_match.h"

namespace orv {

namespace {

constexpr int32_t EmUnits = 1000;

TFixedPoint Mid(TFixedPoint a, TFixedPoint b) {
  // Added in 64 bits so that two large coordinates cannot overflow before the halving, which
  // truncates toward zero.
  return {static_cast<TFixed>((int64_t(a.X) + b.X) / 2), static_cast<TFixed>((int64_t(a.Y) + b.Y) / 2)};
}

int64_t Manhattan(TFixedPoint a, TFixedPoint b) { return std::llabs(int64_t(a.X) - b.X) + std::llabs(int64_t(a.Y) - b.Y); }

void SplitQuadratic(TArrayOfFixedPoint& out, TFixedPoint p0, TFixedPoint c, TFixedPoint p2, int depth) {
  // A control point on either end makes the piece a straight line; the depth limit bounds the
  // recursion.
  if (c == p0 || c == p2 || depth > 24) {
    out.push_back(c);
    out.push_back(p2);
    return;
  }
  const TFixedPoint a = Mid(c, p0), b = Mid(p2, c), m = Mid(a, b);
  // Each half is judged by the length of its own control polygon. With p0 (0,0), c (20,0), p2
  // (20,20) in units, a is (10,0) and m is (15,5): 10 + 10 does not exceed 20, so a and m are kept
  // without another split.
  if (Manhattan(p0, a) + Manhattan(a, m) > GlyphFlatness) {
    SplitQuadratic(out, p0, a, m, depth + 1);
  } else {
    out.push_back(a);
    out.push_back(m);
  }
  if (Manhattan(m, b) + Manhattan(b, p2) > GlyphFlatness) {
    SplitQuadratic(out, m, b, p2, depth + 1);
  } else {
    out.push_back(b);
    out.push_back(p2);
  }
}

// Cubic pieces (CFF faces) halve until their control polygon is within the same
// tolerance of the chord.
void SplitCubic(TArrayOfFixedPoint& out, TFixedPoint p0, TFixedPoint c1, TFixedPoint c2, TFixedPoint p3, int depth) {
  if (depth > 24 || Manhattan(p0, c1) + Manhattan(c1, c2) + Manhattan(c2, p3) - Manhattan(p0, p3) <= GlyphFlatness) {
    out.push_back(p3);
    return;
  }
  const TFixedPoint a = Mid(p0, c1), b = Mid(c1, c2), c = Mid(c2, p3);
  const TFixedPoint d = Mid(a, b), e = Mid(b, c), m = Mid(d, e);
  // The first half ends by appending m, where the second starts, so the shared point is written
  // once.
  SplitCubic(out, p0, a, d, m, depth + 1);
  SplitCubic(out, m, e, c, p3, depth + 1);
}

// 26.6 units of the 1000-pixel em to 16.16, y turned down.
TFixedPoint ToFixed(const FT_Vector* v) {
  auto clamp = [](int64_t x) { return static_cast<TFixed>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)); };
  // Six fraction bits become sixteen, hence 1024: a y of 64 (one unit up) becomes -65536. Values
  // outside the 32-bit range are pinned to its ends.
  return {clamp(int64_t(v->x) * 1024), clamp(-int64_t(v->y) * 1024)};
}

// Receives FreeType's outline callbacks through the user pointer. They pass no start point, so
// Current carries the end of the last segment over to the next; returning 0 lets the walk go on.
struct TDecomposer {
  TArrayOfArrayOfFixedPoint* Contours;
  TFixedPoint Current;
  void CloseContour() {
    if (Contours->empty()) return;
    auto& c = Contours->back();
    if (!c.empty() && !(c.back() == c.front())) c.push_back(c.front());
  }
  static int MoveTo(const FT_Vector* to, void* user) {
    auto* d = static_cast<TDecomposer*>(user);
    d->CloseContour();
    d->Contours->emplace_back();
    d->Current = ToFixed(to);
    d->Contours->back().push_back(d->Current);
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    auto* d = static_cast<TDecomposer*>(user);
    const TFixedPoint p = ToFixed(to);
    if (!(p == d->Current)) d->Contours->back().push_back(p);
    d->Current = p;
    return 0;
  }
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* d = static_cast<TDecomposer*>(user);
    const TFixedPoint p = ToFixed(to);
    SplitQuadratic(d->Contours->back(), d->Current, ToFixed(control), p, 0);
    d->Current = p;
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* d = static_cast<TDecomposer*>(user);
    const TFixedPoint p = ToFixed(to);
    SplitCubic(d->Contours->back(), d->Current, ToFixed(c1), ToFixed(c2), p, 0);
    d->Current = p;
    return 0;
  }
};

// Clamped while still a double, since casting an out-of-range value to int32_t is undefined.
int32_t RoundUnits(double v) { return static_cast<int32_t>(std::clamp(std::nearbyint(v), -1e9, 1e9)); }

}  // namespace

void SplitQuadraticCurve(TArrayOfFixedPoint& out, TFixedPoint p0, TFixedPoint c, TFixedPoint p2) {
  SplitQuadratic(out, p0, c, p2, 0);
}

struct TOutlineFace::TImpl {
  FT_Library Library = nullptr;  // one per face: faces live on whichever thread uses them
  FT_Face Face = nullptr;
  bool SynthBold = false, SynthItalic = false;
  // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, so the
  // reverse order would free it twice.
  ~TImpl() {
    if (Face) FT_Done_Face(Face);
    if (Library) FT_Done_FreeType(Library);
  }
};

TOutlineFace::~TOutlineFace() = default;

std::unique_ptr<TOutlineFace> TOutlineFace::Open(const std::string& family, bool bold, bool italic) {
  TFaceMatch match;
  if (!MatchConfiguredFace(family, false, bold, italic, match)) return nullptr;
  const std::string& file = match.File;

  // Owns the library and face from here on, so each early return below releases whatever was
  // already created.
  auto impl = std::make_unique<TImpl>();
  if (FT_Init_FreeType(&impl->Library) != 0) return nullptr;
  if (FT_New_Face(impl->Library, file.c_str(), match.Index, &impl->Face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(impl->Face) || FT_Set_Pixel_Sizes(impl->Face, 0, EmUnits) != 0) return nullptr;
  // Made up only where the match falls short: a medium face is thickened for a bold request, a
  // demibold one is not, and an oblique face counts as slanted already.
  impl->SynthBold = bold && match.Weight < FC_WEIGHT_DEMIBOLD;
  impl->SynthItalic = italic && match.Slant == FC_SLANT_ROMAN;

  std::unique_ptr<TOutlineFace> face(new TOutlineFace());
  const FT_Face f = impl->Face;
  const double scale = double(EmUnits) / std::max<int>(f->units_per_EM, 1);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF; a table with both values zero is
  // passed over too.
  if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
    face->FAscent = RoundUnits(os2->usWinAscent * scale);
    face->FDescent = RoundUnits(os2->usWinDescent * scale);
  } else {
    face->FAscent = RoundUnits(f->ascender * scale);
    face->FDescent = RoundUnits(-f->descender * scale);
  }
  // A face that gives no lines of its own gets strokes of a twentieth of the em: the
  // underline a tenth below the baseline, the strike-out a quarter above it.
  const int32_t thickness = f->underline_thickness > 0 ? RoundUnits(f->underline_thickness * scale) : EmUnits / 20;
  face->FUnderlineThickness = std::max(thickness, 1);
  face->FUnderlinePosition = f->underline_position < 0 ? RoundUnits(-f->underline_position * scale) : EmUnits / 10;
  if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    face->FStrikeOutThickness = std::max(RoundUnits(os2->yStrikeoutSize * scale), 1);
    // OS/2 gives the top of the stroke, so half its size comes off to reach the middle: 530 with
    // size 100 in a 1000-unit em gives 480.
    face->FStrikeOutPosition = RoundUnits((os2->yStrikeoutPosition - os2->yStrikeoutSize / 2.0) * scale);
  } else {
    face->FStrikeOutThickness = face->FUnderlineThickness;
    face->FStrikeOutPosition = EmUnits / 4;
  }
  face->FFile = file;
  face->FImpl = std::move(impl);
  return face;
}

bool TOutlineFace::LoadGlyph(char16_t character, TGlyphMetrics& metrics, TArrayOfArrayOfFixedPoint& contours) {
  return LoadGlyphNumber(GlyphNumber(character), metrics, contours);
}

uint32_t TOutlineFace::GlyphNumber(char16_t character) const { return FT_Get_Char_Index(FImpl->Face, character); }

bool TOutlineFace::LoadGlyphNumber(uint32_t glyph, TGlyphMetrics& metrics, TArrayOfArrayOfFixedPoint& contours) {
  // Both outputs are reset before anything can fail, so nothing from the caller's previous glyph
  // survives.
  metrics = TGlyphMetrics{};
  contours.clear();
  const FT_Face f = FImpl->Face;
  const FT_UInt glyphIndex = glyph < FT_UInt(f->num_glyphs) ? glyph : 0;
  if (FT_Load_Glyph(f, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = f->glyph;
  // linearHoriAdvance is 16.16 pixels of the 1000-pixel em: unhinted.
  int64_t advance = (int64_t(slot->linearHoriAdvance) + 0x8000) >> 16;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
    FT_Outline& outline = slot->outline;
    if (FImpl->SynthItalic) {
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees to the right
      FT_Outline_Transform(&outline, &shear);
    }
    if (FImpl->SynthBold) {
      // In 26.6 this is 2666, about 41.7 units; the advance below grows by 41 whole units to
      // match.
      const FT_Pos strength = EmUnits * 64 / 24;
      FT_Outline_EmboldenXY(&outline, strength, strength);
      advance += EmUnits / 24;
    }
    TDecomposer d{&contours, {}};
    FT_Outline_Funcs funcs{&TDecomposer::MoveTo, &TDecomposer::LineTo, &TDecomposer::ConicTo, &TDecomposer::CubicTo, 0, 0};
    if (FT_Outline_Decompose(&outline, &funcs, &d) != 0) contours.clear();
    // MoveTo closes only the contour before it, so the last one is closed here; after a failed
    // walk the list is empty and this does nothing.
    d.CloseContour();
    FT_BBox box{};
    if (!contours.empty() && FT_Outline_Get_BBox(&outline, &box) == 0) {
      // The box grows outward to whole units: xMin -10 floors to -1 and xMax 130 rounds up to 3, a
      // width of 4.
      const int32_t left = static_cast<int32_t>(box.xMin >> 6), right = static_cast<int32_t>((box.xMax + 63) >> 6);
      const int32_t bottom = static_cast<int32_t>(box.yMin >> 6), top = static_cast<int32_t>((box.yMax + 63) >> 6);
      metrics.OriginX = left;
      metrics.OriginY = top;
      metrics.BlackBoxX = std::max(right - left, 1);
      metrics.BlackBoxY = std::max(top - bottom, 1);
    }
  }
  metrics.AdvanceX = static_cast<int32_t>(std::clamp<int64_t>(advance, INT32_MIN, INT32_MAX));
  return true;
}

}  // namespace orv
