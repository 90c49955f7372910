// Text: fonts opened as outline faces, glyphs cached for the playback, and strings drawn
// at their reference point with the alignment, the advances the writer gave, the clip
// rectangle, an opaque background and the font's underline and strike-out.
#include <algorithm>
#include <numbers>

#include "platform/metafile/metafile_context.h"

namespace orv {

using namespace metafile;

namespace {

constexpr uint32_t ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_GLYPH_INDEX = 0x10, ETO_PDY = 0x2000;

}  // namespace

TOutlineFace* TMetafilePlayer::TImpl::FaceFor(const TFontObject& font) {
  std::string family = font.Face.empty() ? std::string("Liberation Sans") : font.Face;
  auto keyOf = [&] { return family + (font.Bold ? "|b" : "|") + (font.Italic ? "i" : ""); };
  std::string key = keyOf();
  auto it = Faces.find(key);
  if (it == Faces.end() && Faces.size() >= MaxFaces) {
    family = "Liberation Sans";
    it = Faces.find(key = keyOf());
  }
  if (it == Faces.end()) it = Faces.emplace(key, TOutlineFace::Open(family, font.Bold, font.Italic)).first;
  return it->second.get();
}

// The glyph of one character (or glyph number) in one face, loaded on its first use in
// this playback.
TGlyphPtr TMetafilePlayer::TImpl::GlyphOf(TOutlineFace& face, char16_t character, bool number) {
  auto faceNumber = FaceNumbers.try_emplace(&face, uint32_t(FaceNumbers.size())).first->second;
  const uint64_t key = (uint64_t(faceNumber) << 17) | (uint64_t(number) << 16) | character;
  if (auto it = Glyphs.find(key); it != Glyphs.end()) return it->second;
  auto glyph = std::make_shared<TCachedGlyph>();
  if (number) face.LoadGlyphNumber(character, glyph->Metrics, glyph->Contours);
  else face.LoadGlyph(character, glyph->Metrics, glyph->Contours);
  for (const auto& c : glyph->Contours) {
    glyph->Points += c.size();
    for (const TFixedPoint& q : c) {
      const float x = FixedToFloat(q.X), y = FixedToFloat(q.Y);
      if (glyph->Right < glyph->Left) glyph->Left = glyph->Right = x, glyph->Top = glyph->Bottom = y;
      glyph->Left = std::min(glyph->Left, x), glyph->Right = std::max(glyph->Right, x);
      glyph->Top = std::min(glyph->Top, y), glyph->Bottom = std::max(glyph->Bottom, y);
    }
  }
  // A cache grown past its bound starts afresh; the glyphs a text holds stay with it.
  if (GlyphPoints + glyph->Points > GlyphCachePoints) Glyphs.clear(), GlyphPoints = 0;
  GlyphPoints += glyph->Points;
  Glyphs.emplace(key, glyph);
  return glyph;
}

void TMetafilePlayer::TImpl::TextOut(double x, double y, const std::u16string& text, const std::vector<double>* dx,
                                     uint32_t options, const TFloatRect* rect) {
  if (InPath) return;
  if (rect && (options & ETO_OPAQUE)) {
    TPaint bk;
    bk.Color = S.BkColor;
    FillContours({{Map(rect->Left, rect->Top), Map(rect->Right, rect->Top), Map(rect->Right, rect->Bottom),
                   Map(rect->Left, rect->Bottom)}},
                 pfWinding, bk);
  }
  // Glyph numbers count in the face the font resolves to, as on the device playing it.
  const bool numbers = options & ETO_GLYPH_INDEX;
  if (!rect || !(options & ETO_CLIPPED)) return DrawText(x, y, text, dx, numbers);
  // Clipped to the rectangle, with the clip as it was afterwards.
  const TRect keepRect = S.ClipRect;
  const auto keepMask = S.ClipMask;
  IntersectClip(rect->Left, rect->Top, rect->Right, rect->Bottom, false);
  DrawText(x, y, text, dx, numbers);
  S.ClipRect = keepRect;
  S.ClipMask = keepMask;
}

void TMetafilePlayer::TImpl::DrawText(double x, double y, const std::u16string& text, const std::vector<double>* dx,
                                      bool numbers) {
  const auto* font = static_cast<const TFontObject*>(S.Font.get());
  if (text.empty() || !font) return;
  TOutlineFace* face = FaceFor(*font);
  if (!face) return;
  const int32_t cell = std::max(1, face->Ascent() + face->Descent());
  double em = font->Height < 0 ? -font->Height : font->Height > 0 ? font->Height * 1000.0 / cell : 12.0;
  em = std::min(em, 1e6);
  const double k = em / 1000.0;
  const double theta = font->Escapement / 10.0 * std::numbers::pi / 180.0;
  const double sgn = M.D * (M.A >= 0 ? 1 : -1) >= 0 ? 1.0 : -1.0;  // logical y points down on the target
  const double ux = std::cos(theta), uy = -sgn * std::sin(theta);
  const double vx = std::sin(theta), vy = sgn * std::cos(theta);
  std::vector<TGlyphPtr> glyphs(text.size());
  double natural = 0, given = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    glyphs[i] = GlyphOf(*face, text[i], numbers);
    natural += glyphs[i]->Metrics.AdvanceX * k;
    if (dx && i < dx->size()) given += (*dx)[i];
  }
  // The height maps by the vertical scale alone: an anisotropic mapping does not
  // stretch the letters, so their widths follow the vertical scale too. A width asked
  // for narrows or widens them: to the advances the writer laid them out with when
  // it gave them, else to the face's average lower-case width.
  const double sxLen = std::hypot(M.A, M.B), syLen = std::hypot(M.C, M.D);
  double hx = sxLen > 0 && syLen > 0 ? syLen / sxLen : 1.0;
  if (font->Width > 0) {
    if (dx && dx->size() >= text.size() && natural > 0 && given > 0) {
      hx = given / natural;
    } else {
      double lower = 0;
      for (char16_t c = u'a'; c <= u'z'; ++c) lower += GlyphOf(*face, c)->Metrics.AdvanceX;
      if (lower > 0) hx = font->Width / (lower / 26 * k);
    }
  }
  if (!std::isfinite(hx)) hx = 1;
  hx = std::clamp(hx, 0.05, 20.0);
  double total = 0;
  for (size_t i = 0; i < text.size(); ++i)
    total += dx && i < dx->size() ? (*dx)[i] : glyphs[i]->Metrics.AdvanceX * k * hx;
  const bool updateCp = S.TextAlign & 1;
  if (updateCp) x = S.CurX, y = S.CurY;
  double pen = 0;
  switch (S.TextAlign & 6) {
    case 6: pen = -total / 2; break;
    case 2: pen = -total; break;
  }
  double base = 0;
  switch (S.TextAlign & 24) {
    case 0: base = face->Ascent() * k; break;
    case 8: base = -face->Descent() * k; break;
  }
  TPaint paint;
  paint.Color = S.TextColor;
  // A point of the text's own frame (along the baseline, and down from it) on the target.
  auto onText = [&](double gx, double gy) { return Map(x + ux * gx + vx * gy, y + uy * gx + vy * gy); };
  auto place = [&](double at, double fx, double fy) { return onText(at + fx * k * hx, base + fy * k); };
  // A glyph whose box lies wholly outside the clip adds no coverage inside it (its
  // contours are closed), so it is not mapped at all: a giant font costs only what
  // shows. One that shows counts its box against the budget, characters drawn over
  // one another as often as they are drawn.
  const TRect clip = S.ClipRect;
  auto shows = [&](const TCachedGlyph& g, double at) {
    float l = 1e30f, t = 1e30f, r = -1e30f, b = -1e30f;
    for (const TFloatPoint p : {place(at, g.Left, g.Top), place(at, g.Right, g.Top), place(at, g.Right, g.Bottom),
                                place(at, g.Left, g.Bottom)})
      l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
    if (r < clip.Left - 1 || l > clip.Right + 1 || b < clip.Top - 1 || t > clip.Bottom + 1) return false;
    Charge(AreaOf(IntersectOf(TRect{int32_t(std::floor(l)), int32_t(std::floor(t)), int32_t(std::ceil(r)) + 1,
                                    int32_t(std::ceil(b)) + 1},
                              clip)));
    return true;
  };
  TArrayOfArrayOfFloatPoint contours;
  size_t points = 0;
  double at = pen;
  for (size_t i = 0; i < text.size(); ++i) {
    const TCachedGlyph& glyph = *glyphs[i];
    if (!glyph.Contours.empty() && shows(glyph, at)) {
      // A text of more points than a batch fills in batches, its memory bounded.
      if (points + glyph.Points > FillBatchPoints && !contours.empty()) {
        FillContours(contours, pfWinding, paint);
        contours.clear();
        points = 0;
      }
      for (const auto& g : glyph.Contours) {
        TArrayOfFloatPoint c;
        c.reserve(g.size());
        for (const TFixedPoint& q : g) c.push_back(place(at, FixedToFloat(q.X), FixedToFloat(q.Y)));
        contours.push_back(std::move(c));
      }
      points += glyph.Points;
    }
    at += dx && i < dx->size() ? (*dx)[i] : glyph.Metrics.AdvanceX * k * hx;
  }
  // The lines run under and through the whole advance, spaces included, at least a
  // device pixel thick.
  auto line = [&](double middle, double thickness) {
    const double across = std::max(syLen, 1e-9), half = std::max(thickness * k, 1.0 / across) / 2;
    const double from = pen, to = pen + total;
    contours.push_back({onText(from, base + middle * k - half), onText(to, base + middle * k - half),
                        onText(to, base + middle * k + half), onText(from, base + middle * k + half)});
  };
  if (font->Underline) line(face->UnderlinePosition(), face->UnderlineThickness());
  if (font->StrikeOut) line(-face->StrikeOutPosition(), face->StrikeOutThickness());
  FillContours(contours, pfWinding, paint);
  if (updateCp) S.CurX = x + ux * total, S.CurY = y + uy * total;
}

bool TMetafilePlayer::TImpl::EmfText(uint32_t type, const TReader& r) {
  switch (type) {
    case EMR_EXTTEXTOUTW: case EMR_EXTTEXTOUTA: {
      const double x = r.S32(36), y = r.S32(40);
      const uint32_t n = r.U32(44), off = r.U32(48), options = r.U32(52);
      const TFloatRect rect{float(r.S32(56)), float(r.S32(60)), float(r.S32(64)), float(r.S32(68))};
      const uint32_t offDx = r.U32(72);
      std::u16string text;
      const bool wide = type == EMR_EXTTEXTOUTW;
      const uint8_t* s = r.Block(off, n, wide ? 2 : 1);
      for (uint32_t i = 0; i < n; ++i) text.push_back(wide ? char16_t(Le16(s + 2 * i)) : char16_t(s[i]));
      std::vector<double> dx;
      if (offDx && n) {
        // With ETO_PDY each character has a pair, across and down; the text runs across.
        const uint32_t stride = options & ETO_PDY ? 8 : 4;
        const uint8_t* d = r.Block(offDx, n, stride);
        for (uint32_t i = 0; i < n; ++i) dx.push_back(LeS32(d + stride * i));
      }
      TextOut(x, y, text, dx.empty() ? nullptr : &dx, options, &rect);
      break;
    }
    case EMR_SMALLTEXTOUT: {
      // 8-bit characters with ETO_SMALL_CHARS, and no rectangle with ETO_NO_RECT.
      constexpr uint32_t ETO_NO_RECT = 0x100, ETO_SMALL_CHARS = 0x200;
      const double x = r.S32(8), y = r.S32(12);
      const uint32_t n = r.U32(16), options = r.U32(20);
      const bool hasRect = !(options & ETO_NO_RECT), small = options & ETO_SMALL_CHARS;
      const uint64_t at = hasRect ? 52 : 36;
      TFloatRect rect;
      if (hasRect) rect = {float(r.S32(36)), float(r.S32(40)), float(r.S32(44)), float(r.S32(48))};
      const uint8_t* s = r.Block(at, n, small ? 1 : 2);
      std::u16string text;
      for (uint32_t i = 0; i < n; ++i) text.push_back(small ? char16_t(s[i]) : char16_t(Le16(s + 2 * i)));
      TextOut(x, y, text, nullptr, options, hasRect ? &rect : nullptr);
      break;
    }
    default: return false;
  }
  return true;
}

bool TMetafilePlayer::TImpl::WmfText(uint16_t fn, const TReader& r) {
  constexpr uint64_t P = 6;
  switch (fn) {
    case META_TEXTOUT: {
      const uint16_t n = r.U16(P);
      const uint8_t* s = r.Block(P + 2, n, 1);
      const uint64_t after = P + 2 + ((uint64_t(n) + 1) & ~uint64_t(1));
      const double y = r.S16(after), x = r.S16(after + 2);
      std::u16string text(s, s + n);
      TextOut(x, y, text, nullptr, 0, nullptr);
      break;
    }
    case META_EXTTEXTOUT: {
      const double y = r.S16(P), x = r.S16(P + 2);
      const uint16_t n = r.U16(P + 4), options = r.U16(P + 6);
      uint64_t at = P + 8;
      TFloatRect rect;
      const bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
      if (hasRect) {
        rect = {float(r.S16(at)), float(r.S16(at + 2)), float(r.S16(at + 4)), float(r.S16(at + 6))};
        at += 8;
      }
      const uint8_t* s = r.Block(at, n, 1);
      std::u16string text(s, s + n);
      at += (uint64_t(n) + 1) & ~uint64_t(1);
      std::vector<double> dx;
      if (n && at + 2 * uint64_t(n) <= r.Size)
        for (uint16_t i = 0; i < n; ++i) dx.push_back(LeS16(r.P + at + 2 * i));
      TextOut(x, y, text, dx.empty() ? nullptr : &dx, options, hasRect ? &rect : nullptr);
      break;
    }
    default: return false;
  }
  return true;
}

}  // namespace orv
