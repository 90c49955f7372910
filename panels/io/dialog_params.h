// The colour-adjustment dialog's settings as the photo frame keeps them beside its
// recorded-operations effect: the page last shown and every page's values, one
// "key=value" line each. The text comes back from documents, so the reader takes any
// bytes: a value it cannot read, or one out of its page's range, leaves that setting at
// its default, and lines that are not ours are kept as they came and written back.
// Also the line each page records ("RGB;10;10;10;") and where it goes in the effect.
#pragma once

#include <string>
#include <vector>

namespace orv {

// The dialog's pages in the order it shows them.
enum TAdjustPage { apContrast, apHSV, apHSL, apRGB, apGammaCorrection, apSharpen };
constexpr int kAdjustPageCount = 6;

struct TColorAdjustParams {
  int Page = apContrast;
  int Contrast = 0, Brightness = 0;          // -100 .. 100, -255 .. 255
  int HsvHue = 0, HsvSaturation = 0, HsvValue = 0;   // degrees -180 .. 180; -100 .. 100
  int HslHue = 0, HslSaturation = 0, HslLightness = 0;
  int Red = 0, Green = 0, Blue = 0;          // -255 .. 255
  double Gamma = 1.0;                        // 0.1 .. 10
  bool GammaRed = true, GammaGreen = true, GammaBlue = true;
  int SharpenNeighbourhood = 4, SharpenIntensity = 10;  // 4 or 8; 1 .. 100
  // Lines of the stream that are not ours, without their line breaks, in their order.
  std::vector<std::string> Foreign;

  bool operator==(const TColorAdjustParams&) const = default;
};

// Foreign lines are kept up to this many bytes in all; later ones are dropped.
constexpr size_t kDialogParamsLimit = 64 * 1024;

TColorAdjustParams ReadDialogParams(const std::string& bytes);
// Our keys first, in a fixed order, then the foreign lines; LF ends every line.
std::string WriteDialogParams(const TColorAdjustParams& params);

// The recorded line of one page with its values, in the effect's grammar.
std::string AdjustmentLine(const TColorAdjustParams& params, TAdjustPage page);
// The recorded text with line put before its last line (the one the effect never
// replays); an empty text becomes line LF "brak". Lines are joined by LF.
std::string InsertAdjustmentLine(const std::string& recorded, const std::string& line);

}  // namespace orv
