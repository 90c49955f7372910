// The text styles a document already uses, offered as presets by the text frames: one
// per distinct font, size, font colour, outline colour and outline switch, the first
// text shape of each standing for it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/color.h"

namespace orv {

class TdtpDocument;
class TdtpShape;
class TdtpTextBaseShape;

struct TTextPreset {
  std::string Key;
  std::string Caption;  // font name + " | " + size in points with two decimals
  TdtpTextBaseShape* Shape = nullptr;
};

// A colour as its name for the 16 basic colours ("clRed"), else "$" and 8 hex digits.
std::string PresetColorText(TColor color);
std::string TextPresetKey(const TdtpTextBaseShape& shape);
// Every page's top-level text shapes, one preset per key, sorted by key without regard
// to case; the first shape of a key wins.
std::vector<TTextPreset> CollectTextPresets(const TdtpDocument& document);
// Whether shape is still a top-level shape of one of the document's pages: a preset
// taken from a menu opened earlier is used only then.
bool ShapeOnSomePage(const TdtpDocument& document, const TdtpShape* shape);

}  // namespace orv
