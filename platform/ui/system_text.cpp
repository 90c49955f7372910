/*
 * Passes the canvases' text calls to the one shared rasterizer, turning the font into a rasterizer
 * style on each call, so the renderer itself keeps nothing between calls. Installing puts it in
 * place only if the rasterizer reports itself available.
 */
#include "platform/ui/system_text.h"

#include "platform/text/text_rasterizer.h"

namespace orv {

namespace {

TTextStyle StyleOf(const TFont& font) {
  TTextStyle s;
  s.Family = font.Name();
  // A positive height is the cell, which the face turns into its em.
  if (font.Height() > 0) s.CellPixels = font.Height();
  else s.EmPixels = font.EmPixels();
  s.Bold = (font.Style() & fsBold) != 0;
  s.Italic = (font.Style() & fsItalic) != 0;
  s.Underline = (font.Style() & fsUnderline) != 0;
  s.StrikeOut = (font.Style() & fsStrikeOut) != 0;
  s.Orientation = font.Orientation();
  return s;
}

}  // namespace

TSize TSystemTextRenderer::Measure(const TFont& font, const std::u16string& text) {
  const TTextExtent e = TTextRasterizer::Shared().Measure(StyleOf(font), text);
  return {e.Width, e.Height};
}

std::vector<int32_t> TSystemTextRenderer::PrefixWidths(const TFont& font, const std::u16string& text) {
  return TTextRasterizer::Shared().PrefixWidths(StyleOf(font), text);
}

void TSystemTextRenderer::Draw(TBitmap32& target, const TRect& clip, int32_t x, int32_t y, const TFont& font,
                               const std::u16string& text, TColor32 color) {
  TTextRasterizer::Shared().Draw(target, clip, x, y, StyleOf(font), text, color);
}

bool InstallSystemTextRenderer() {
  // Static because SetTextRenderer gets its address, which must stay valid after this returns; a
  // repeated call passes the same object.
  static TSystemTextRenderer renderer;
  if (!TTextRasterizer::Shared().Available()) return false;
  SetTextRenderer(&renderer);
  return true;
}

}  // namespace orv
