#include "platform/text/text_rasterizer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/gfx/blend.h"
#include "platform/text/font_match.h"

namespace orv {

namespace {

// Code points of UTF-16 text; a lone surrogate stands for itself (it draws the face's
// missing-glyph box).
std::vector<char32_t> CodePoints(const std::u16string& text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Pixel sizes past this are no label; a damaged setting must not ask FreeType for a
// glyph the size of a wall.
constexpr int32_t kMaxEm = 2048;

}  // namespace

struct TTextRasterizer::TImpl {
  std::mutex Lock;  // FreeType faces are not to be shared between threads unguarded
  FT_Library Library = nullptr;
  bool FontconfigReady = false;
  struct TFace {
    FT_Face Face = nullptr;
    std::string File;
  };
  std::map<std::tuple<std::string, bool, bool>, TFace> Faces;  // by family, bold, italic

  TImpl() {
    if (FT_Init_FreeType(&Library) != 0) Library = nullptr;
    FontconfigReady = FcInit() == FcTrue;
  }
  ~TImpl() {
    for (auto& entry : Faces)
      if (entry.second.Face) FT_Done_Face(entry.second.Face);
    if (Library) FT_Done_FreeType(Library);
    // FcFini is left out: other users of fontconfig in the process may still hold it.
  }

  // The face the family resolves to; nullptr when there is none. Called with Lock held.
  TFace* FaceFor(const TTextStyle& style) {
    const auto key = std::make_tuple(style.Family, style.Bold, style.Italic);
    auto it = Faces.find(key);
    if (it != Faces.end()) return it->second.Face ? &it->second : nullptr;
    TFace face;
    TFaceMatch match;
    if (Library && FontconfigReady && MatchScalableFace(nullptr, style.Family.empty() ? "Sans" : style.Family, true,
                                                        style.Bold, style.Italic, match)) {
      FT_Face f = nullptr;
      if (FT_New_Face(Library, match.File.c_str(), match.Index, &f) == 0) {
        face.Face = f;
        face.File = match.File;
      }
    }
    auto& stored = Faces.emplace(key, face).first->second;
    return stored.Face ? &stored : nullptr;
  }

  static int32_t Em(const TTextStyle& style) { return std::clamp(style.EmPixels, 1, kMaxEm); }

  // Ascent and descent in whole pixels at the em set on the face.
  static void VerticalMetrics(FT_Face face, int32_t& ascent, int32_t& descent) {
    ascent = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
    descent = static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
  }
};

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
  FT_Face face = f->Face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(TImpl::Em(style))) != 0) return {};
  int32_t ascent, descent;
  TImpl::VerticalMetrics(face, ascent, descent);
  int64_t width = 0;
  for (char32_t c : CodePoints(text)) {
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) continue;
    width += (face->glyph->advance.x + 32) >> 6;
  }
  return {static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)), ascent + descent};
}

void TTextRasterizer::Draw(TBitmap32& target, const TRect& clip, int32_t x, int32_t y, const TTextStyle& style,
                           const std::u16string& text, TColor32 color) {
  const TRect c = IntersectOf(clip, target.BoundsRect());
  if (c.IsEmpty() || text.empty()) return;
  std::lock_guard<std::mutex> guard(FImpl->Lock);
  TImpl::TFace* f = FImpl->FaceFor(style);
  if (!f) return;
  FT_Face face = f->Face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(TImpl::Em(style))) != 0) return;
  int32_t ascent, descent;
  TImpl::VerticalMetrics(face, ascent, descent);
  const uint32_t alpha = AlphaComponent(color);
  // (u, v): along the text and down across it, from the cell's top-left corner.
  auto plot = [&](int64_t u, int64_t v, uint8_t coverage) {
    int64_t px, py;
    switch (style.Orientation) {
      case 900: px = x + v; py = y - 1 - u; break;
      case 1800: px = x - 1 - u; py = y - 1 - v; break;
      case 2700: px = x - 1 - v; py = y + u; break;
      default: px = x + u; py = y + v;
    }
    if (px < c.Left || py < c.Top || px >= c.Right || py >= c.Bottom) return;
    TColor32& d = *(target.ScanLine(static_cast<int32_t>(py)) + px);
    d = MergeColor32(WithAlpha(color, static_cast<uint8_t>(MulDiv255(coverage, alpha))), d);
  };
  int64_t pen = 0;
  for (char32_t ch : CodePoints(text)) {
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& b = g->bitmap;
    if (b.pixel_mode == FT_PIXEL_MODE_GRAY && b.buffer) {
      for (unsigned row = 0; row < b.rows; ++row) {
        const uint8_t* src = b.buffer + int64_t(row) * b.pitch;
        for (unsigned col = 0; col < b.width; ++col)
          if (src[col]) plot(pen + g->bitmap_left + col, int64_t(ascent) - g->bitmap_top + row, src[col]);
      }
    } else if (b.pixel_mode == FT_PIXEL_MODE_MONO && b.buffer) {
      for (unsigned row = 0; row < b.rows; ++row) {
        const uint8_t* src = b.buffer + int64_t(row) * b.pitch;
        for (unsigned col = 0; col < b.width; ++col)
          if (src[col >> 3] & (0x80 >> (col & 7))) plot(pen + g->bitmap_left + col, int64_t(ascent) - g->bitmap_top + row, 255);
      }
    }
    pen += (g->advance.x + 32) >> 6;
  }
  target.Changed();
}

}  // namespace orv
