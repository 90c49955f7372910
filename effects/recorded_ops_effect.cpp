/*
 * Replays a text of recorded picture adjustments onto a bitmap, one semicolon-separated line per
 * operation. The text is cut into lines and each line into numbered fields: the first picks the
 * operation, the others give its numbers, flags and colours. Every operation works on the pixels
 * the earlier ones left, so the order of the lines matters. The effect object holds the text and a
 * resource of dialog settings that rendering does not read; its property table carries both to and
 * from XML.
 */
#include "effects/recorded_ops_effect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/effect_properties.h"
#include "engine/resources/bitmap_resource.h"
#include "engine/resources/resource.h"
#include "platform/imaging/image_ops.h"
#include "platform/imaging/sharpen.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/numtext.h"

namespace orv {
namespace {

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  // A string of blanks gives npos for both searches, so a is tested before the length is worked
  // out from b.
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Cuts a line at its semicolons once, in the constructor. A closing semicolon adds no field, but
// an empty one between two others counts: "RGB;10;10;10;" has four fields and "RGB;;5" has three,
// the second empty.
class TFields {
public:
  explicit TFields(const std::string& line) {
    size_t start = 0;
    while (start <= line.size()) {
      const size_t end = line.find(';', start);
      if (end == std::string::npos) {
        if (start < line.size()) FItems.push_back(line.substr(start));
        break;
      }
      FItems.push_back(line.substr(start, end - start));
      start = end + 1;
    }
  }
  // Field n counted from 1; empty past the last.
  std::string Text(size_t n) const { return n >= 1 && n <= FItems.size() ? FItems[n - 1] : std::string(); }
  int32_t Int(size_t n) const {
    const auto v = TryStrToInt(Trim(Text(n)));
    // The range is checked before the cast to 32 bits. The message quotes the field as it was
    // written, untrimmed.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) throw EConvertError("'" + Text(n) + "' is not a valid integer value");
    return int32_t(*v);
  }
  // Written with ".", read with "." or "," whatever the locale.
  double Float(size_t n) const {
    std::string t = Trim(Text(n));
    std::replace(t.begin(), t.end(), ',', '.');
    const auto v = TryStrToFloat(t);
    // Infinity and NaN count as unreadable, so no operation gets one from a field.
    if (!v || !std::isfinite(*v)) throw EConvertError("'" + Text(n) + "' is not a valid floating point value");
    return *v;
  }
  bool Bool(size_t n) const {
    const auto v = TryStrToBool(Trim(Text(n)));
    if (!v) throw EConvertError("'" + Text(n) + "' is not a valid boolean value");
    return *v;
  }
  // "r, g, b": a missing or unreadable component counts as 0.
  TColor32 Colour(size_t n) const {
    const std::string t = Text(n);
    int32_t c[3] = {0, 0, 0};
    size_t start = 0;
    // After the last part start lies past the end of the text, which stops the loop and leaves the
    // other components 0. "300, -5" gives 255 (clamped), 0 (clamped) and 0 (missing).
    for (int k = 0; k < 3 && start <= t.size(); ++k) {
      size_t end = t.find(',', start);
      if (end == std::string::npos) end = t.size();
      c[k] = int32_t(std::clamp<int64_t>(TryStrToInt(Trim(t.substr(start, end - start))).value_or(0), 0, 255));
      start = end + 1;
    }
    return Color32(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]));
  }

private:
  std::vector<std::string> FItems;
};

// The recorded positions belong to a preview 119 pixels wide shown at half scale.
int32_t Scaled(int32_t value, double s) {
  // Halves as a double and cuts towards zero only at the end: with s = 1, 15 gives 7 and -15 gives
  // -7, while with s = 2, 15 stays 15.
  const double q = std::trunc(value / 2.0 * s);
  // Tested before the clamp because a NaN would pass through it, and casting that to int32_t is
  // undefined. The clamp then keeps large finite values inside the 32-bit range.
  if (!std::isfinite(q)) throw EInvalidArgument("The recorded scale is out of range");
  return int32_t(std::clamp(q, -1e9, 1e9));
}

}  // namespace

// In every branch the fields that can raise are read before the first operation runs, so an
// unreadable field leaves the bitmap as it was. The name must match exactly, case and blanks
// included.
void ReplayRecordedLine(TBitmap32& bitmap, const std::string& line) {
  const TFields f(line);
  const std::string name = f.Text(1);
  const double width = bitmap.Width();
  if (name == "Contrast") {
    // Field 3 is not read. The one intensity from field 4 goes to all three channels, after the
    // contrast.
    const int32_t contrast = f.Int(2), intensity = f.Int(4);
    ContrastOp(bitmap, contrast);
    IntensityRGBall(bitmap, intensity, intensity, intensity);
  } else if (name == "HSV") {
    const int32_t h = f.Int(2), s = f.Int(3), v = f.Int(4);
    HSVvar(bitmap, h, s, v);
  } else if (name == "HSL") {
    const int32_t h = f.Int(2), s = f.Int(3), l = f.Int(4);
    HSLvar(bitmap, h, s, l);
  } else if (name == "RGB") {
    const int32_t r = f.Int(2), g = f.Int(3), b = f.Int(4);
    IntensityRGBall(bitmap, r, g, b);
  } else if (name == "Filter") {
    std::array<int32_t, 9> k;
    // Fields 2 to 10 are the nine coefficients in order; field 11 is passed on beside them.
    for (size_t i = 0; i < 9; ++i) k[i] = f.Int(2 + i);
    ApplyFilter(bitmap, k, f.Int(11));
  } else if (name == "Threshold") {
    // Colour fields never raise: an unreadable one turns into black or a partly zero colour and
    // the operation still runs.
    const TColor32 lo = f.Colour(2), hi = f.Colour(3), eqLo = f.Colour(4), eqHi = f.Colour(5);
    Threshold(bitmap, lo, hi, Color32(0, 0, 0), Color32(255, 255, 255));
    HistEqualize(bitmap, eqLo, eqHi);
    if (f.Text(6) == "(Equalize)") HistAutoEqualize(bitmap);
  } else if (name == "Bumpmap") {
    // The positions follow the bitmap's width: at 238 pixels and a recorded scale of 1, s is 2 and
    // a position of 30 stays 30. Field 6 is passed on unscaled.
    const double s = width * f.Float(8) / 119;
    BumpMapping(bitmap, Scaled(f.Int(2), s), Scaled(f.Int(3), s), Scaled(f.Int(4), s), Scaled(f.Int(5), s), f.Int(6),
                f.Colour(7));
  } else if (name == "Lens") {
    const double s = width * f.Float(7) / 119;
    Lens(bitmap, Scaled(f.Int(2), s), Scaled(f.Int(3), s), Scaled(f.Int(4), s), Scaled(f.Int(5), s), f.Float(6));
  } else if (name == "Wave") {
    const double s = width * f.Float(6) / 119;
    Wave(bitmap, Scaled(f.Int(2), s), Scaled(f.Int(3), s), f.Int(4), f.Bool(5));
  } else if (name == "GammaCorrection") {
    const double gamma = f.Float(2);
    GammaCorrect(bitmap, gamma, f.Bool(3), f.Bool(4), f.Bool(5));
  } else if (name == "Sharpen") {
    const int32_t n = f.Int(2), i = f.Int(3);
    Sharpen(bitmap, n, i);
  }
}

// Splits at LF and drops one CR before it, so both line endings replay alike. "A\nB\n" becomes the
// lines A and B, of which only A runs.
void ReplayRecordedOperations(TBitmap32& bitmap, const std::string& text) {
  if (text.empty()) return;
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // A text ending in a line break has no empty last line: the break only ends a line.
  if (lines.size() > 1 && lines.back().empty() && text.back() == '\n') lines.pop_back();
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // The guard sits inside the loop so that one failure costs one line. What an operation changed
    // before it raised stays in the bitmap, and anything not derived from Exception still leaves
    // the loop.
    try {
      ReplayRecordedLine(bitmap, lines[i]);
    } catch (const Exception&) {
      // A line that cannot be replayed is skipped; the next one still runs.
    }
  }
}

// The resource is made here and never replaced, which DialogParams() and the XML functions rely
// on: they dereference it without a test.
TdtpImageEnEffect::TdtpImageEnEffect() : FDialogParams(std::make_unique<TdtpResource>()) { SetCategory("Hidden"); }
// Defined here, where TdtpResource is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TdtpImageEnEffect::~TdtpImageEnEffect() = default;

// The initial text is a single line, so a new effect changes nothing.
void TdtpImageEnEffect::Apply(TBitmap32& bitmap, TDeviceContext&) { ReplayRecordedOperations(bitmap, FImageEnEffect); }

void TdtpImageEnEffect::SetImageEnEffect(const std::string& text) { SetProperty(FImageEnEffect, text); }

void TdtpImageEnEffect::SetValueByName(const std::string& name, const std::string& value) {
  // A text is no number, so the table leaves its row to the class.
  const TEffectRow* row = Properties().Find(name);
  // The row is recognised by the address of the field it yields, not by its name. Rows without a
  // field accessor go to the base class.
  if (row && row->Field && row->Field(*this) == &FImageEnEffect) SetImageEnEffect(value);
  else TdtpEffect::SetValueByName(name, value);
}

// ---- the property table -------------------------------------------------------------

// The recorded lines; an undo record holds the old text (SetValueByName takes it).
const TEffectTable& TdtpImageEnEffect::Table() {
  using C = TdtpImageEnEffect;
  using R = TEffectRows;
  static const TEffectRow rows[] = {
      // Line breaks come back as CR LF or LF depending on who wrote the file; one form
      // keeps a read effect writing what it read.
      [] {
        TEffectRow row = R::Text<&C::FImageEnEffect>("ImageEnEffect", pfRecorded);
        row.ReadXml = [](const TEffectRow& r, TdtpEffect& e, TXmlNode node) {
          std::string& text = static_cast<C&>(e).FImageEnEffect;
          text = node.ReadString(r.Name, "");
          // Erasing the CR leaves at on the LF, so the search goes on from there. A CR without an
          // LF after it is kept.
          for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
        };
        return row;
      }(),
      // The resource writes itself into the element, always.
      [] {
        // The row has no number of its own: reading gives 0 and setting does nothing. The two XML
        // functions below do its work.
        TEffectRow row{"DialogParams", pkInt, [](const TdtpEffect&) { return TPropertyValue(0); },
                       [](TdtpEffect&, TPropertyValue) {}};
        row.Flags = pfNoSet;
        row.ReadXml = [](const TEffectRow& r, TdtpEffect& e, TXmlNode node) {
          static_cast<C&>(e).FDialogParams->ReadResourceXml(node.NodeByName(r.Name));
        };
        row.WriteXml = [](const TEffectRow& r, const TdtpEffect& e, TXmlNode node) {
          static_cast<const C&>(e).FDialogParams->WriteResourceXml(node.NodeFindOrCreate(r.Name));
        };
        return row;
      }(),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

}  // namespace orv
