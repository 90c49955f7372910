// Where a page goes on a printer's sheet, in the print preview's picture of the sheet
// and in print, and the captions the preview shows of the printer and the sizes.
// Lengths of pages and margins are millimetres; device values are device pixels.
#pragma once

#include <string>

#include "engine/control/rulers.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/canvas.h"

namespace orv {

// What the layout needs of a printer: resolution dpi for both axes, the whole sheet, the
// printable area and its corner on the sheet.
struct TPrintDevice {
  int Dpi = 0;
  int SheetWidth = 0, SheetHeight = 0;
  int PrintableWidth = 0, PrintableHeight = 0;
  double OffsetX = 0, OffsetY = 0;
};
TPrintDevice PrintDeviceOf(const IDevice& device);

struct TPrintPlacement {
  double PageWidth = 0, PageHeight = 0;  // mm
  double MarginX = 0, MarginY = 0;       // mm, shift right and down
  bool Fit = false;                      // fill the printable area (aspect kept when drawn)
};

// The preview draws the sheet at about 150 dpi: the device pixels per preview pixel,
// dpi / 150 rounded half to even, and 1 below 2.
int PreviewDivisor(int dpi);

struct TPreviewLayout {
  int Divisor = 1;
  int SheetWidth = 0, SheetHeight = 0;  // preview pixels
  TRect Target;    // where the page is drawn into, preview pixels on the sheet
  TRect PageBox;   // the page as drawn: the target, or the page fitted into it and centred
};
TPreviewLayout PreviewLayout(const TPrintDevice& device, const TPrintPlacement& placement);

// The rectangle a page is printed into, in the printer canvas's pixels (origin at the
// printable area's corner): at natural size centred on a sheet-sized area, else the
// printable area; both shifted by the margins.
TRect PrintTarget(const TPrintDevice& device, const TPrintPlacement& placement);

// The number with at most decimals digits after the point ("#.#", "#.##"), trailing
// zeros and a bare point dropped, no leading zero before the point (0.5 is ".5", 0 is "").
std::string FormatOptionalDecimals(double value, int decimals, char separator = '.');

// The printer's line: its resolution and the sheet's size in the ruler's unit,
// "300 DPI  8.3x11.7" in inches. Empty for a unit that has no such line (the caller then
// keeps the old text) and for a device without a resolution.
std::string PrinterCaption(const TPrintDevice& device, TRulerUnit unit, char separator = '.');

// The captions of the four dimension lines, in a display unit of factor millimetres per
// unit, rounded half to even to decimals digits, followed by " " and unitName.
struct TDimensionCaptions {
  std::string SheetWidth, SheetHeight, PageWidth, PageHeight;
};
TDimensionCaptions DimensionCaptions(const TPrintDevice& device, const TPrintPlacement& placement,
                                     const TPreviewLayout& layout, float factor, int decimals,
                                     const std::string& unitName);

}  // namespace orv
