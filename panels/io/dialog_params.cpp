/*
 * Turns the colour-adjustment settings into key=value text and back, and builds the operation
 * lines recorded from them. The key tables drive both directions: the reader looks each line's key
 * up in them and the writer walks them in order, so the two stay in step. Lines whose key is in no
 * table travel through the settings struct untouched. The recorded text is handled apart from
 * that, one function making a page's line and another placing it.
 */
#include "panels/io/dialog_params.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/rtl/numtext.h"

namespace orv {

namespace {

// Ties a key to the member it sets through a pointer to member, with the inclusive range that the
// reader accepts; the writer does not check the range.
struct TIntKey {
  const char* Key;
  int TColorAdjustParams::*Field;
  int Min, Max;
};

// Row order is the order of the written lines. A new row is read and written with no other change.
constexpr TIntKey kIntKeys[] = {
    {"page", &TColorAdjustParams::Page, 0, kAdjustPageCount - 1},
    {"contrast", &TColorAdjustParams::Contrast, -100, 100},
    {"brightness", &TColorAdjustParams::Brightness, -255, 255},
    {"hsv.hue", &TColorAdjustParams::HsvHue, -180, 180},
    {"hsv.saturation", &TColorAdjustParams::HsvSaturation, -100, 100},
    {"hsv.value", &TColorAdjustParams::HsvValue, -100, 100},
    {"hsl.hue", &TColorAdjustParams::HslHue, -180, 180},
    {"hsl.saturation", &TColorAdjustParams::HslSaturation, -100, 100},
    {"hsl.lightness", &TColorAdjustParams::HslLightness, -100, 100},
    {"rgb.red", &TColorAdjustParams::Red, -255, 255},
    {"rgb.green", &TColorAdjustParams::Green, -255, 255},
    {"rgb.blue", &TColorAdjustParams::Blue, -255, 255},
    {"sharpen.neighbourhood", &TColorAdjustParams::SharpenNeighbourhood, 4, 8},
    {"sharpen.intensity", &TColorAdjustParams::SharpenIntensity, 1, 100},
};

struct TBoolKey {
  const char* Key;
  bool TColorAdjustParams::*Field;
};

constexpr TBoolKey kBoolKeys[] = {
    {"gamma.red", &TColorAdjustParams::GammaRed},
    {"gamma.green", &TColorAdjustParams::GammaGreen},
    {"gamma.blue", &TColorAdjustParams::GammaBlue},
};

constexpr char kGammaKey[] = "gamma";
constexpr double kGammaMin = 0.1, kGammaMax = 10;

// The integer of exactly this text: decimal digits with an optional sign, no blanks.
std::optional<int64_t> Integer(const std::string& s) {
  // Twelve characters at most keep the sum below 10^12, so it cannot overflow 64 bits, and the
  // caller can test the range before narrowing to int.
  if (s.empty() || s.size() > 12) return std::nullopt;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
    v = v * 10 + (s[k] - '0');
  }
  return s[0] == '-' ? -v : v;
}

// Applies one of our keys; false when the key is none of ours.
bool ReadKey(TColorAdjustParams& p, const std::string& key, const std::string& value) {
  for (const TIntKey& k : kIntKeys)
    if (key == k.Key) {
      const auto v = Integer(value);
      // The neighbourhood has two values only; anything else keeps the default.
      const bool fits = v && *v >= k.Min && *v <= k.Max &&
                        (k.Field != &TColorAdjustParams::SharpenNeighbourhood || *v == 4 || *v == 8);
      if (fits) p.*k.Field = int(*v);
      // True even when the value was refused: the line is ours, so it must not also be kept as
      // foreign and written back beside the good one.
      return true;
    }
  for (const TBoolKey& k : kBoolKeys)
    if (key == k.Key) {
      if (value == "1") p.*k.Field = true;
      else if (value == "0") p.*k.Field = false;
      return true;
    }
  if (key == kGammaKey) {
    const auto v = TryStrToFloat(value);
    if (v && std::isfinite(*v) && *v >= kGammaMin && *v <= kGammaMax) p.Gamma = *v;
    return true;
  }
  return false;
}

}  // namespace

TColorAdjustParams ReadDialogParams(const std::string& bytes) {
  TColorAdjustParams p;
  const std::string& text = bytes;
  size_t foreignBytes = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // When the last line has no LF, end is the text's size, so start passes it and the loop stops.
    start = end + 1;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos || !ReadKey(p, line.substr(0, eq), line.substr(eq + 1))) {
      // A line that does not fit is skipped without being counted, so a shorter one after it may
      // still be kept.
      if (!line.empty() && foreignBytes + line.size() <= kDialogParamsLimit) {
        foreignBytes += line.size();
        p.Foreign.push_back(std::move(line));
      }
    }
  }
  return p;
}

std::string WriteDialogParams(const TColorAdjustParams& p) {
  std::string out;
  for (const TIntKey& k : kIntKeys) out += std::string(k.Key) + "=" + IntToStr(p.*k.Field) + "\n";
  out += std::string(kGammaKey) + "=" + FloatToStr(p.Gamma) + "\n";
  for (const TBoolKey& k : kBoolKeys) out += std::string(k.Key) + "=" + (p.*k.Field ? "1" : "0") + "\n";
  for (const std::string& line : p.Foreign) out += line + "\n";
  return out;
}

// Every field, the last included, is closed by a semicolon: contrast 20 with brightness -30 gives
// "Contrast;20;0;-30;".
std::string AdjustmentLine(const TColorAdjustParams& p, TAdjustPage page) {
  auto join = [](std::initializer_list<std::string> fields) {
    std::string s;
    for (const std::string& f : fields) s += f + ";";
    return s;
  };
  switch (page) {
    // The effect reads the brightness from the fourth field; the third stays unused.
    case apContrast: return join({"Contrast", IntToStr(p.Contrast), "0", IntToStr(p.Brightness)});
    case apHSV: return join({"HSV", IntToStr(p.HsvHue), IntToStr(p.HsvSaturation), IntToStr(p.HsvValue)});
    case apHSL: return join({"HSL", IntToStr(p.HslHue), IntToStr(p.HslSaturation), IntToStr(p.HslLightness)});
    case apRGB: return join({"RGB", IntToStr(p.Red), IntToStr(p.Green), IntToStr(p.Blue)});
    case apGammaCorrection:
      return join({"GammaCorrection", FloatToStr(p.Gamma), BoolToStr(p.GammaRed), BoolToStr(p.GammaGreen),
                   BoolToStr(p.GammaBlue)});
    case apSharpen: return join({"Sharpen", IntToStr(p.SharpenNeighbourhood), IntToStr(p.SharpenIntensity)});
  }
  return {};
}

std::string InsertAdjustmentLine(const std::string& recorded, const std::string& line) {
  if (recorded.empty()) return line + "\nbrak";
  // The last line starts after the last break that is not the text's own end.
  std::string text = recorded;
  size_t searchEnd = text.size();
  if (text.back() == '\n') --searchEnd;
  // With "A", LF, "brak" the break is found at 1 and the line goes in at 2, between the two; a
  // closing LF changes nothing. A text of one LF alone leaves searchEnd at 0, where subtracting 1
  // would wrap round and search the whole text.
  const size_t lastBreak = searchEnd == 0 ? std::string::npos : text.rfind('\n', searchEnd - 1);
  const size_t at = lastBreak == std::string::npos ? 0 : lastBreak + 1;
  return text.insert(at, line + "\n");
}

}  // namespace orv
