// Arabic text in the form the glyph renderer draws: each letter replaced by its
// presentation form (isolated, initial, medial or final) after its neighbours, lam and
// alef joined into one ligature, then the whole line put into display order (a
// left-to-right paragraph, no mirroring) so that it can be drawn glyph after glyph.
#pragma once

#include <string>

namespace orv {

// Presentation forms only; the logical order is kept.
std::u16string ShapeArabicForms(const std::u16string& text);
// ShapeArabicForms, then the display order.
std::u16string ShapeArabicText(const std::u16string& text);

}  // namespace orv
