#include "platform/text/text_rasterizer.h"

#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/gfx/blend.h"
#include "platform/text/font_match.h"

namespace orv {

namespace {

// Pixel sizes past these are no text anybody prints; a damaged value must not ask for
// more. Measuring costs the same at any size, and large glyphs are drawn straight into
// the clip, so the cap only has to keep the arithmetic in range.
constexpr int32_t kMaxEm = 16384;
// Glyphs up to this em are rendered once and kept; larger ones are drawn from their
// outlines each time, limited to the clip.
constexpr int32_t kMaxCachedEm26 = 256 * 64;
constexpr size_t kGlyphCacheBytes = 24u << 20;

int32_t Round26(int64_t v) { return static_cast<int32_t>((v + 32) >> 6); }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code points of UTF-16 text with the offset of each; a lone surrogate stands for itself.
void CodePoints(const std::u16string& text, std::vector<FriBidiChar>& cps, std::vector<uint32_t>& offsets) {
  cps.clear();
  offsets.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    offsets.push_back(static_cast<uint32_t>(i));
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      cps.push_back(0x10000 + ((FriBidiChar(c) - 0xD800) << 10) + (FriBidiChar(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      cps.push_back(c);
    }
  }
}

struct TRun {
  uint32_t Start = 0, Length = 0;  // UTF-16 units
  bool RightToLeft = false;
  hb_script_t Script = HB_SCRIPT_INVALID;
};

struct TGlyph {
  uint32_t Id = 0;
  int32_t Advance = 0;              // whole pixels
  int32_t OffsetX = 0, OffsetY = 0;  // 26.6, y up
  uint32_t Cluster = 0;
};

struct TShaped {
  std::vector<TGlyph> Glyphs;
  int64_t Width = 0;
  bool OneToOne = false;  // one left-to-right run, glyph k for UTF-16 unit k
};

// The size a style asks for on one face: the em in 26.6 and the cell's two parts.
struct TFaceSize {
  int32_t Em26 = 64;
  int32_t Ascent = 0, Descent = 0;
};

struct TGlyphBitmap {
  int32_t Left = 0, Top = 0;  // from the pen on the baseline, y up
  int32_t Width = 0, Rows = 0;
  std::vector<uint8_t> Coverage;
};

}  // namespace

struct TTextRasterizer::TImpl {
  std::mutex Lock;  // FreeType faces and HarfBuzz buffers are not shared between threads unguarded
  FT_Library Library = nullptr;
  hb_buffer_t* Buffer = nullptr;
  uint32_t Generation = 0;

  struct TFace {
    FT_Face Face = nullptr;
    hb_font_t* Font = nullptr;
    std::string File;
    int32_t UnitsPerEm = 1000;
    int32_t WinAscent = 800, WinDescent = 200;  // font units
    int32_t StrikeoutPosition = 0, StrikeoutSize = 0;
    bool SynthBold = false, SynthItalic = false;
    int32_t CurrentEm26 = 0;  // the size last set on Face
    uint32_t Id = 0;
  };
  std::vector<std::unique_ptr<TFace>> FaceList;
  std::map<std::tuple<std::string, bool, bool>, TFace*> Faces;  // by family, bold, italic; nullptr: none
  std::unordered_map<uint64_t, TGlyphBitmap> Glyphs;
  size_t GlyphBytes = 0;

  // Scratch of the shaping, kept between calls.
  std::vector<FriBidiChar> Cps;
  std::vector<uint32_t> Offsets;
  std::vector<FriBidiCharType> Types;
  std::vector<FriBidiBracketType> Brackets;
  std::vector<FriBidiLevel> Levels;
  std::vector<TRun> Runs;
  std::vector<FriBidiLevel> RunLevels;  // beside Runs while they are put in display order
  TShaped Shaped;

  TImpl() {
    if (FT_Init_FreeType(&Library) != 0) Library = nullptr;
    Buffer = hb_buffer_create();
    Generation = FontConfigGeneration();
  }
  ~TImpl() {
    DropFaces();
    hb_buffer_destroy(Buffer);
    if (Library) FT_Done_FreeType(Library);
    // FcFini is left out: other users of fontconfig in the process may still hold it.
  }

  void DropFaces() {
    for (auto& f : FaceList) {
      if (f->Font) hb_font_destroy(f->Font);
      if (f->Face) FT_Done_Face(f->Face);
    }
    FaceList.clear();
    Faces.clear();
    Glyphs.clear();
    GlyphBytes = 0;
  }

  // The face the family resolves to; nullptr when there is none. Called with Lock held.
  TFace* FaceFor(const TTextStyle& style) {
    const uint32_t generation = FontConfigGeneration();
    if (generation != Generation) {
      DropFaces();
      Generation = generation;
    }
    const auto key = std::make_tuple(style.Family, style.Bold, style.Italic);
    auto it = Faces.find(key);
    if (it != Faces.end()) return it->second;
    TFace* face = Open(style);
    Faces.emplace(key, face);
    return face;
  }

  TFace* Open(const TTextStyle& style) {
    TFaceMatch match;
    if (!Library || !MatchConfiguredFace(style.Family.empty() ? "Sans" : style.Family, true, style.Bold, style.Italic, match))
      return nullptr;
    FT_Face ft = nullptr;
    if (FT_New_Face(Library, match.File.c_str(), match.Index, &ft) != 0) return nullptr;
    if (!FT_IS_SCALABLE(ft)) {
      FT_Done_Face(ft);
      return nullptr;
    }
    hb_blob_t* blob = hb_blob_create_from_file(match.File.c_str());
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(match.Index));
    hb_blob_destroy(blob);
    auto face = std::make_unique<TFace>();
    face->Face = ft;
    face->Font = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    face->File = match.File;
    face->UnitsPerEm = std::max<int32_t>(ft->units_per_EM, 16);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
      face->WinAscent = os2->usWinAscent;
      face->WinDescent = os2->usWinDescent;
      face->StrikeoutPosition = os2->yStrikeoutPosition;
      face->StrikeoutSize = os2->yStrikeoutSize;
    } else {
      face->WinAscent = std::max<int32_t>(ft->ascender, 1);
      face->WinDescent = std::max<int32_t>(-ft->descender, 0);
    }
    if (face->StrikeoutSize <= 0) {
      face->StrikeoutPosition = face->WinAscent / 3;
      face->StrikeoutSize = std::max<int32_t>(ft->underline_thickness, face->UnitsPerEm / 20);
    }
    face->SynthBold = style.Bold && match.Weight < FC_WEIGHT_DEMIBOLD;
    face->SynthItalic = style.Italic && match.Slant == FC_SLANT_ROMAN;
    face->Id = static_cast<uint32_t>(FaceList.size());
    FaceList.push_back(std::move(face));
    return FaceList.back().get();
  }

  static TFaceSize SizeFor(const TFace& f, const TTextStyle& style) {
    TFaceSize s;
    const int64_t cellUnits = std::max<int64_t>(int64_t(f.WinAscent) + f.WinDescent, 1);
    if (style.CellPixels > 0) {
      const int64_t cell = std::min<int64_t>(style.CellPixels, kMaxEm);
      s.Em26 = static_cast<int32_t>(std::max<int64_t>((cell * 64 * f.UnitsPerEm + cellUnits / 2) / cellUnits, 1));
      s.Ascent = static_cast<int32_t>((cell * f.WinAscent + cellUnits / 2) / cellUnits);
      s.Descent = static_cast<int32_t>(cell - s.Ascent);
    } else {
      // Each part rounded up, as the face's own scaled metrics are: a cell always holds
      // the glyphs that reach the Windows ascent and descent.
      const int64_t em = std::clamp(style.EmPixels, 1, kMaxEm);
      s.Em26 = static_cast<int32_t>(em * 64);
      s.Ascent = static_cast<int32_t>((em * f.WinAscent + f.UnitsPerEm - 1) / f.UnitsPerEm);
      s.Descent = static_cast<int32_t>((em * f.WinDescent + f.UnitsPerEm - 1) / f.UnitsPerEm);
    }
    return s;
  }

  static int32_t BoldExtra(const TFace& f, int32_t em26) { return f.SynthBold ? std::max(1, Round26(em26 / 24)) : 0; }

  // The runs of one line in display order: FriBidi's levels where the line may hold
  // right-to-left text, each level run cut where the script changes.
  void Itemize(const std::u16string& text) {
    Runs.clear();
    RunLevels.clear();
    bool plain = true;
    for (char16_t c : text)
      if (c >= 0x0590) {
        plain = false;
        break;
      }
    if (plain) {
      Runs.push_back({0, static_cast<uint32_t>(text.size()), false, HB_SCRIPT_INVALID});
      return;
    }
    CodePoints(text, Cps, Offsets);
    const auto n = static_cast<FriBidiStrIndex>(Cps.size());
    Types.resize(Cps.size());
    Brackets.resize(Cps.size());
    Levels.assign(Cps.size(), 0);
    fribidi_get_bidi_types(Cps.data(), n, Types.data());
    fribidi_get_bracket_types(Cps.data(), n, Types.data(), Brackets.data());
    FriBidiParType base = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(Types.data(), Brackets.data(), n, &base, Levels.data()) == 0)
      Levels.assign(Cps.size(), 0);
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    size_t i = 0;
    while (i < Cps.size()) {
      const FriBidiLevel level = Levels[i];
      hb_script_t script = HB_SCRIPT_INVALID;
      size_t j = i;
      for (; j < Cps.size() && Levels[j] == level; ++j) {
        const hb_script_t s = hb_unicode_script(unicode, Cps[j]);
        if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) continue;
        if (script == HB_SCRIPT_INVALID) script = s;
        else if (s != script) break;
      }
      const uint32_t start = Offsets[i];
      const uint32_t end = j < Cps.size() ? Offsets[j] : static_cast<uint32_t>(text.size());
      TRun run{start, end - start, (level & 1) != 0, script};
      Runs.push_back(run);
      RunLevels.push_back(level);
      i = j;
    }
    // Rule L2: from the highest level down to the lowest odd one, every sequence of runs
    // at that level or above is reversed.
    FriBidiLevel highest = 0, lowestOdd = 255;
    for (FriBidiLevel l : RunLevels) {
      highest = std::max(highest, l);
      if (l & 1) lowestOdd = std::min(lowestOdd, l);
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
      size_t a = 0;
      while (a < Runs.size()) {
        if (RunLevels[a] < level) {
          ++a;
          continue;
        }
        size_t b = a;
        while (b < Runs.size() && RunLevels[b] >= level) ++b;
        std::reverse(Runs.begin() + long(a), Runs.begin() + long(b));
        std::reverse(RunLevels.begin() + long(a), RunLevels.begin() + long(b));
        a = b;
      }
    }
    RunLevels.clear();
  }

  // The glyphs of one line in display order at em26, with advances rounded to pixels.
  const TShaped& Shape(TFace& f, int32_t em26, const std::u16string& text) {
    TShaped& out = Shaped;
    out.Glyphs.clear();
    out.Width = 0;
    out.OneToOne = false;
    if (text.empty()) {
      out.OneToOne = true;
      return out;
    }
    Itemize(text);
    hb_font_set_scale(f.Font, em26, em26);
    static const hb_feature_t features[] = {{HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
    const int32_t extra = BoldExtra(f, em26);
    for (const TRun& run : Runs) {
      hb_buffer_clear_contents(Buffer);
      hb_buffer_add_utf16(Buffer, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()),
                          run.Start, static_cast<int>(run.Length));
      hb_buffer_set_direction(Buffer, run.RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      if (run.Script != HB_SCRIPT_INVALID) hb_buffer_set_script(Buffer, run.Script);
      hb_buffer_guess_segment_properties(Buffer);
      hb_shape(f.Font, Buffer, features, 1);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(Buffer, &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(Buffer, &count);
      for (unsigned k = 0; k < count; ++k) {
        TGlyph g{info[k].codepoint, Round26(pos[k].x_advance) + extra, pos[k].x_offset, pos[k].y_offset, info[k].cluster};
        out.Width += g.Advance;
        out.Glyphs.push_back(g);
      }
    }
    if (Runs.size() == 1 && !Runs[0].RightToLeft && out.Glyphs.size() == text.size()) {
      out.OneToOne = true;
      for (size_t k = 0; k < out.Glyphs.size() && out.OneToOne; ++k) out.OneToOne = out.Glyphs[k].Cluster == k;
    }
    return out;
  }

  void SetFaceSize(TFace& f, int32_t em26) {
    if (f.CurrentEm26 == em26) return;
    FT_Set_Char_Size(f.Face, 0, em26, 72, 72);
    f.CurrentEm26 = em26;
  }

  // The glyph's outline loaded into the face's slot at em26, with bold or slant made up
  // where the family lacks the face. False when it has none.
  bool LoadOutline(TFace& f, int32_t em26, uint32_t id, FT_Int32 flags) {
    SetFaceSize(f, em26);
    if (FT_Load_Glyph(f.Face, id, flags | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = f.Face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    if (f.SynthItalic) {
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees to the right
      FT_Outline_Transform(&slot->outline, &shear);
    }
    if (f.SynthBold) {
      const FT_Pos strength = em26 / 24;
      FT_Outline_EmboldenXY(&slot->outline, strength, strength);
    }
    return true;
  }

  const TGlyphBitmap* CachedGlyph(TFace& f, int32_t em26, uint32_t id) {
    const uint64_t key = (uint64_t(f.Id) << 48) | (uint64_t(uint32_t(em26)) << 24) | (id & 0xFFFFFF);
    auto it = Glyphs.find(key);
    if (it != Glyphs.end()) return &it->second;
    if (GlyphBytes > kGlyphCacheBytes) {
      Glyphs.clear();
      GlyphBytes = 0;
    }
    TGlyphBitmap g;
    if (LoadOutline(f, em26, id, FT_LOAD_TARGET_NORMAL) && FT_Render_Glyph(f.Face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_GlyphSlot slot = f.Face->glyph;
      const FT_Bitmap& b = slot->bitmap;
      if (b.buffer && (b.pixel_mode == FT_PIXEL_MODE_GRAY || b.pixel_mode == FT_PIXEL_MODE_MONO)) {
        g.Left = slot->bitmap_left;
        g.Top = slot->bitmap_top;
        g.Width = static_cast<int32_t>(b.width);
        g.Rows = static_cast<int32_t>(b.rows);
        g.Coverage.resize(size_t(g.Width) * g.Rows);
        for (int32_t row = 0; row < g.Rows; ++row) {
          const uint8_t* src = b.buffer + int64_t(row) * b.pitch;
          uint8_t* dst = g.Coverage.data() + size_t(row) * g.Width;
          if (b.pixel_mode == FT_PIXEL_MODE_GRAY) std::copy(src, src + g.Width, dst);
          else
            for (int32_t col = 0; col < g.Width; ++col) dst[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
        }
      }
    }
    GlyphBytes += g.Coverage.size() + sizeof(TGlyphBitmap) + 32;
    return &Glyphs.emplace(key, std::move(g)).first->second;
  }
};

namespace {

// Where a drawing goes: the text's own frame (along the text, down across it from the
// cell's top-left corner) mapped onto the target by the orientation.
struct TTextFrame {
  TBitmap32& Target;
  TRect Clip;
  int32_t X, Y, Orientation;
  TColor32 Color;

  void Plot(int64_t u, int64_t v, uint8_t coverage) const {
    int64_t px, py;
    switch (Orientation) {
      case 900: px = X + v; py = Y - 1 - u; break;
      case 1800: px = X - 1 - u; py = Y - 1 - v; break;
      case 2700: px = X - 1 - v; py = Y + u; break;
      default: px = X + u; py = Y + v;
    }
    if (px < Clip.Left || py < Clip.Top || px >= Clip.Right || py >= Clip.Bottom) return;
    TColor32& d = *(Target.ScanLine(static_cast<int32_t>(py)) + px);
    d = MergeColor32(WithAlpha(Color, static_cast<uint8_t>(MulDiv255(coverage, AlphaComponent(Color)))), d);
  }

  // A glyph's coverage with its top-left pixel at (u, v).
  void Blit(const TGlyphBitmap& g, int64_t u, int64_t v) const {
    if (Orientation != 900 && Orientation != 1800 && Orientation != 2700) {
      BlitUpright(g, u, v);
      return;
    }
    for (int32_t row = 0; row < g.Rows; ++row) {
      const uint8_t* src = g.Coverage.data() + size_t(row) * g.Width;
      for (int32_t col = 0; col < g.Width; ++col)
        if (src[col]) Plot(u + col, v + row, src[col]);
    }
  }

  void BlitUpright(const TGlyphBitmap& g, int64_t u, int64_t v) const {
    const int64_t left = std::max<int64_t>(X + u, Clip.Left), right = std::min<int64_t>(X + u + g.Width, Clip.Right);
    if (left >= right) return;
    const uint32_t alpha = AlphaComponent(Color);
    const TColor32 rgb = Color & 0x00FFFFFF;
    for (int32_t row = 0; row < g.Rows; ++row) {
      const int64_t py = Y + v + row;
      if (py < Clip.Top || py >= Clip.Bottom) continue;
      const uint8_t* src = g.Coverage.data() + size_t(row) * g.Width + (left - X - u);
      TColor32* dst = Target.ScanLine(static_cast<int32_t>(py)) + left;
      for (int64_t i = 0, n = right - left; i < n; ++i) {
        if (!src[i]) continue;
        const uint32_t a = alpha == 255 ? src[i] : MulDiv255(src[i], alpha);
        // Onto nothing (a layer being drawn) or fully covering, the merge is a store.
        if (a == 255 || AlphaComponent(dst[i]) == 0) dst[i] = rgb | (a << 24);
        else dst[i] = MergeColor32(rgb | (a << 24), dst[i]);
      }
    }
  }

  // A band along the text (underline, strike-out): u in [u0, u1), v in [v0, v1).
  void Band(int64_t u0, int64_t u1, int64_t v0, int64_t v1) const {
    for (int64_t v = v0; v < v1; ++v)
      for (int64_t u = u0; u < u1; ++u) Plot(u, v, 255);
  }
};

struct TSpanTarget {
  const TTextFrame* Frame;
};

// FreeType's direct spans are in its own frame, y up: scanline s is target row -s - 1.
void SpanWriter(int y, int count, const FT_Span* spans, void* user) {
  const TTextFrame& f = *static_cast<TSpanTarget*>(user)->Frame;
  const int64_t py = -int64_t(y) - 1;
  if (py < f.Clip.Top || py >= f.Clip.Bottom) return;
  TColor32* row = f.Target.ScanLine(static_cast<int32_t>(py));
  const uint32_t alpha = AlphaComponent(f.Color);
  for (int i = 0; i < count; ++i) {
    const int64_t x0 = std::max<int64_t>(spans[i].x, f.Clip.Left);
    const int64_t x1 = std::min<int64_t>(int64_t(spans[i].x) + spans[i].len, f.Clip.Right);
    const TColor32 c = WithAlpha(f.Color, static_cast<uint8_t>(MulDiv255(spans[i].coverage, alpha)));
    for (int64_t x = x0; x < x1; ++x) row[x] = MergeColor32(c, row[x]);
  }
}

}  // namespace

TTextRasterizer::TTextRasterizer() : FImpl(std::make_unique<TImpl>()) {}
TTextRasterizer::~TTextRasterizer() = default;

TTextRasterizer& TTextRasterizer::Shared() {
  static TTextRasterizer shared;
  return shared;
}

bool TTextRasterizer::Available() {
  std::lock_guard<std::mutex> guard(FImpl->Lock);
  return FImpl->FaceFor(TTextStyle{}) != nullptr;
}

std::string TTextRasterizer::FontFile(const TTextStyle& style) {
  std::lock_guard<std::mutex> guard(FImpl->Lock);
  const TImpl::TFace* f = FImpl->FaceFor(style);
  return f ? f->File : std::string();
}

TTextExtent TTextRasterizer::Measure(const TTextStyle& style, const std::u16string& text) {
  std::lock_guard<std::mutex> guard(FImpl->Lock);
  TImpl::TFace* f = FImpl->FaceFor(style);
  if (!f) return {};
  const TFaceSize size = TImpl::SizeFor(*f, style);
  const TShaped& shaped = FImpl->Shape(*f, size.Em26, text);
  return {static_cast<int32_t>(std::clamp<int64_t>(shaped.Width, 0, INT32_MAX)), size.Ascent + size.Descent};
}

std::vector<int32_t> TTextRasterizer::PrefixWidths(const TTextStyle& style, const std::u16string& text) {
  std::vector<int32_t> widths(text.size() + 1, 0);
  std::lock_guard<std::mutex> guard(FImpl->Lock);
  TImpl::TFace* f = FImpl->FaceFor(style);
  if (!f) return widths;
  const TFaceSize size = TImpl::SizeFor(*f, style);
  const TShaped& whole = FImpl->Shape(*f, size.Em26, text);
  if (whole.OneToOne) {
    int64_t sum = 0;
    for (size_t i = 0; i < whole.Glyphs.size(); ++i) {
      sum += whole.Glyphs[i].Advance;
      widths[i + 1] = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
    }
    return widths;
  }
  // Joined, reordered or combined characters: each prefix shaped on its own, as
  // measuring it would.
  for (size_t i = 1; i <= text.size(); ++i)
    widths[i] = static_cast<int32_t>(std::clamp<int64_t>(FImpl->Shape(*f, size.Em26, text.substr(0, i)).Width, 0, INT32_MAX));
  return widths;
}

void TTextRasterizer::Draw(TBitmap32& target, const TRect& clip, int32_t x, int32_t y, const TTextStyle& style,
                           const std::u16string& text, TColor32 color) {
  const TRect c = IntersectOf(clip, target.BoundsRect());
  if (c.IsEmpty() || text.empty()) return;
  std::lock_guard<std::mutex> guard(FImpl->Lock);
  TImpl::TFace* f = FImpl->FaceFor(style);
  if (!f) return;
  const TFaceSize size = TImpl::SizeFor(*f, style);
  const TShaped& shaped = FImpl->Shape(*f, size.Em26, text);
  const TTextFrame frame{target, c, x, y, style.Orientation, color};
  const bool cached = size.Em26 <= kMaxCachedEm26;
  int64_t pen = 0;
  for (const TGlyph& g : shaped.Glyphs) {
    const int64_t u = pen + Round26(g.OffsetX);
    const int64_t baseline = int64_t(size.Ascent) - Round26(g.OffsetY);
    pen += g.Advance;
    if (cached) {
      const TGlyphBitmap* bitmap = FImpl->CachedGlyph(*f, size.Em26, g.Id);
      if (bitmap->Width > 0) frame.Blit(*bitmap, u + bitmap->Left, baseline - bitmap->Top);
      continue;
    }
    // A large glyph straight from its outline into the clip, without a bitmap of its own.
    if (!FImpl->LoadOutline(*f, size.Em26, g.Id, FT_LOAD_NO_HINTING)) continue;
    FT_Outline& outline = f->Face->glyph->outline;
    // Into FreeType's frame of the target (x right, y up): FX = X, FY = -Y, with the
    // glyph's own (gx, gy) turned by the orientation about its pen on the baseline.
    FT_Matrix turn{0x10000, 0, 0, 0x10000};
    int64_t ox, oy;
    switch (style.Orientation) {
      case 900: turn = {0, -0x10000, 0x10000, 0}; ox = x + baseline; oy = u - y; break;
      case 1800: turn = {-0x10000, 0, 0, -0x10000}; ox = x - u; oy = baseline - y; break;
      case 2700: turn = {0, 0x10000, -0x10000, 0}; ox = x - baseline; oy = -u - y; break;
      default: ox = x + u; oy = -(y + baseline);
    }
    FT_Outline_Transform(&outline, &turn);
    FT_Outline_Translate(&outline, static_cast<FT_Pos>(ox * 64), static_cast<FT_Pos>(oy * 64));
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    if (box.xMax <= int64_t(c.Left) * 64 || box.xMin >= int64_t(c.Right) * 64 || box.yMax <= -int64_t(c.Bottom) * 64 ||
        box.yMin >= -int64_t(c.Top) * 64)
      continue;  // wholly outside the clip
    TSpanTarget user{&frame};
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = &SpanWriter;
    params.user = &user;
    params.clip_box = {c.Left, -c.Bottom, c.Right, -c.Top};
    FT_Outline_Render(FImpl->Library, &outline, &params);
  }
  const int64_t width = shaped.Width;
  const int64_t em = size.Em26 / 64;
  if (style.Underline) {
    const int64_t thick = std::max<int64_t>(1, (int64_t(f->Face->underline_thickness) * em + f->UnitsPerEm / 2) / f->UnitsPerEm);
    const int64_t below = (-int64_t(f->Face->underline_position) * em + f->UnitsPerEm / 2) / f->UnitsPerEm;
    const int64_t top = size.Ascent + below - thick / 2;
    frame.Band(0, width, top, top + thick);
  }
  if (style.StrikeOut) {
    const int64_t thick = std::max<int64_t>(1, (int64_t(f->StrikeoutSize) * em + f->UnitsPerEm / 2) / f->UnitsPerEm);
    const int64_t above = (int64_t(f->StrikeoutPosition) * em + f->UnitsPerEm / 2) / f->UnitsPerEm;
    const int64_t top = size.Ascent - above - thick / 2;
    frame.Band(0, width, top, top + thick);
  }
  target.Changed();
}

}  // namespace orv
