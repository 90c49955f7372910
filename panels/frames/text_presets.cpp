/*
 * Reduces text shapes to string keys and keeps one preset for keys that match without regard to
 * case. The shape walk is shared by collecting presets and by looking a shape up again. A preset
 * holds a bare pointer to its shape, so a caller that kept the list while the document changed
 * asks ShapeOnSomePage before following it.
 */
#include "panels/frames/text_presets.h"

#include <algorithm>
#include <cstdio>

#include "engine/document.h"
#include "engine/page.h"
#include "platform/rtl/strings.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

// Once f returns false the whole walk ends, not just the current page; a null page is skipped.
template <class F> void ForEachPageShape(const TdtpDocument& document, F&& f) {
  for (int p = 0; p < document.PageCount(); ++p)
    if (const TdtpPage* page = document.GetPages(p))
      for (int i = 0; i < page->GetShapeCount(); ++i)
        if (!f(page->GetShapes(i))) return;
}

std::string SizeText(const TdtpTextBaseShape& s) {
  char buffer[64];
  // The rounding takes part in the key: sizes 12 and 12.001 both give "12.00" and so count as one
  // style.
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(s.GetFontSizePt()));
  return buffer;
}

}  // namespace

std::string PresetColorText(TColor color) {
  static const struct {
    TColor Color;
    const char* Name;
  } names[] = {{clBlack, "clBlack"},   {clMaroon, "clMaroon"}, {clGreen, "clGreen"},     {clOlive, "clOlive"},
               {clNavy, "clNavy"},     {clPurple, "clPurple"}, {clTeal, "clTeal"},       {clGray, "clGray"},
               {clSilver, "clSilver"}, {clRed, "clRed"},       {clLime, "clLime"},       {clYellow, "clYellow"},
               {clBlue, "clBlue"},     {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"},     {clWhite, "clWhite"}};
  for (const auto& n : names)
    if (n.Color == color) return n.Name;
  char buffer[16];
  // Zero padding keeps the width fixed: 0x123456 gives "$00123456".
  std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(color));
  return buffer;
}

// Black 12 pt Arial with a white outline colour switched off gives
// "Arial12.00clBlackclWhiteFalse"; the outline colour counts even while the outline is off.
std::string TextPresetKey(const TdtpTextBaseShape& s) {
  return s.GetFontName() + SizeText(s) + PresetColorText(s.GetFontColor()) + PresetColorText(s.FontOutlineColor()) +
         (s.FontUseOutline() ? "True" : "False");
}

std::vector<TTextPreset> CollectTextPresets(const TdtpDocument& document) {
  std::vector<TTextPreset> presets;
  ForEachPageShape(document, [&](TdtpShape* shape) {
    auto* text = dynamic_cast<TdtpTextBaseShape*>(shape);
    if (!text) return true;
    std::string key = TextPresetKey(*text);
    const bool known = std::any_of(presets.begin(), presets.end(),
                                   [&](const TTextPreset& p) { return SameText(p.Key, key); });
    if (!known) presets.push_back({std::move(key), text->GetFontName() + " | " + SizeText(*text), text});
    return true;
  });
  // Stable, so that keys equal but for case keep the first shape's place.
  std::stable_sort(presets.begin(), presets.end(),
                   [](const TTextPreset& a, const TTextPreset& b) { return CompareText(a.Key, b.Key) < 0; });
  return presets;
}

bool ShapeOnSomePage(const TdtpDocument& document, const TdtpShape* shape) {
  bool found = false;
  ForEachPageShape(document, [&](TdtpShape* s) {
    found = s == shape;  // compared, not followed: shape may be gone
    return !found;
  });
  return found;
}

}  // namespace orv
