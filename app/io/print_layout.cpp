/*
 * Turns a printer's metrics and a page placement in millimetres into pixel rectangles and display
 * text. The device is first reduced to plain numbers; from these one path computes the scaled-down
 * preview and another the rectangle for the printer. Both branch on the same fit flag but differ
 * in origin: the preview measures from the sheet's corner, the print from the printable area's.
 * The dimension captions take a finished preview layout, which must come from the same device and
 * placement.
 */
#include "app/io/print_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "panels/io/decimal_round.h"
#include "platform/rtl/numtext.h"

namespace orv {

namespace {

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int Round(double x) { return int(std::nearbyint(x)); }

}  // namespace

TPrintDevice PrintDeviceOf(const IDevice& device) {
  TPrintDevice d;
  d.Dpi = device.PixelsPerInchY();
  d.SheetWidth = device.PhysicalWidth();
  d.SheetHeight = device.PhysicalHeight();
  d.PrintableWidth = device.PageWidth();
  d.PrintableHeight = device.PageHeight();
  d.OffsetX = device.PhysicalOffsetX();
  d.OffsetY = device.PhysicalOffsetY();
  return d;
}

// 600 dpi gives 4 and 200 dpi gives 1; a resolution of 0 also gives 1, so the layout can divide by
// the result.
int PreviewDivisor(int dpi) {
  const int d = Round(dpi / 150.0);
  return d < 2 ? 1 : d;
}

TPreviewLayout PreviewLayout(const TPrintDevice& dev, const TPrintPlacement& p) {
  TPreviewLayout l;
  const double dpi = dev.Dpi;
  const int D = l.Divisor = PreviewDivisor(dev.Dpi);
  l.SheetWidth = Round(double(dev.SheetWidth) / D);
  l.SheetHeight = Round(double(dev.SheetHeight) / D);
  const int pw = Round(p.PageWidth / 25.4 * dpi / D);
  const int ph = Round(p.PageHeight / 25.4 * dpi / D);
  const double mx = p.MarginX * dpi / 25.4 / D, my = p.MarginY * dpi / 25.4 / D;
  if (p.Fit) {
    // Margins are kept in device pixels here, so that margin and offset are summed before a single
    // division and rounding.
    const double dx = p.MarginX * dpi / 25.4, dy = p.MarginY * dpi / 25.4;
    l.Target = {Round((dx + dev.OffsetX) / D), Round((dy + dev.OffsetY) / D),
                Round((dev.PrintableWidth + dev.OffsetX + dx) / D),
                Round((dev.PrintableHeight + dev.OffsetY + dy) / D)};
    const TRect& t = l.Target;
    double s = 0;
    // s is preview pixels per millimetre, the smaller ratio so that both sides fit; a page without
    // a size leaves it 0, and the box shrinks to a point at the target's centre.
    if (p.PageWidth > 0 && p.PageHeight > 0) s = std::min(t.Width() / p.PageWidth, t.Height() / p.PageHeight);
    const int aw = Round(p.PageWidth * s), ah = Round(p.PageHeight * s);
    const int left = t.Left + (t.Width() - aw) / 2, top = t.Top + (t.Height() - ah) / 2;
    l.PageBox = {left, top, left + aw, top + ah};
  } else {
    // Before the margins, a page larger than the sheet gets a negative corner and hangs over
    // evenly on both sides.
    const double left = mx + (l.SheetWidth - pw) / 2.0, top = my + (l.SheetHeight - ph) / 2.0;
    l.Target = {Round(left), Round(top), Round(left + pw), Round(top + ph)};
    l.PageBox = l.Target;
  }
  return l;
}

TRect PrintTarget(const TPrintDevice& dev, const TPrintPlacement& p) {
  const double f = dev.Dpi / 25.4;
  if (p.Fit) {
    const int left = Round(f * p.MarginX), top = Round(f * p.MarginY);
    // The far edges are added to the rounded corner, so margins move the rectangle without
    // changing its size.
    return {left, top, left + dev.PrintableWidth, top + dev.PrintableHeight};
  }
  const int w = Round(p.PageWidth / 25.4 * dev.Dpi), h = Round(p.PageHeight / 25.4 * dev.Dpi);
  const double left = p.MarginX * f + (dev.SheetWidth - w) / 2.0, top = p.MarginY * f + (dev.SheetHeight - h) / 2.0;
  return {Round(left), Round(top), Round(left + w), Round(top + h)};
}

std::string FormatOptionalDecimals(double value, int decimals, char separator) {
  if (!std::isfinite(value)) return {};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  const size_t point = text.find('.');
  // Without a point the zeros are significant: at 0 decimals, 300 must not become 3.
  if (point != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // "#" before the point shows no zero of its own.
  if (text == "0" || text == "-0") return {};
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  // Done last, as the steps above look for a '.'.
  std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

std::string PrinterCaption(const TPrintDevice& dev, TRulerUnit unit, char separator) {
  if (dev.Dpi <= 0) return {};
  const double dpi = dev.Dpi;
  const auto f1 = [separator](double v) { return FormatOptionalDecimals(v, 1, separator); };
  const auto f2 = [separator](double v) { return FormatOptionalDecimals(v, 2, separator); };
  switch (unit) {
    case ruInch:
      return f1(dpi) + " DPI  " + f1(dev.SheetWidth / dpi) + "x" + f1(dev.SheetHeight / dpi);
    case ruMilli:
      return f1(dpi) + " DPI  " + f1(dev.SheetWidth * 25.4 / dpi) + "x" + f1(dev.SheetHeight * 25.4 / dpi);
    case ruCenti:
      return f2(dpi) + " DPI  " + f2(dev.SheetWidth * 25.4 / (dpi * 10)) + "x" +
             f1(dev.SheetHeight * 25.4 / (dpi * 10));
    default:
      return {};
  }
}

TDimensionCaptions DimensionCaptions(const TPrintDevice& dev, const TPrintPlacement& p, const TPreviewLayout& l,
                                     float factor, int decimals, const std::string& unitName) {
  const auto caption = [&](double mm) {
    const long double shown = DecimalRoundExt(decimals, DecimalRoundMode::HalfEven, (long double)(mm / factor));
    return FloatToStr(double(shown)) + " " + unitName;
  };
  TDimensionCaptions c;
  if (dev.Dpi <= 0) return c;
  const double dpi = dev.Dpi;
  // Rounded to whole millimetres before the unit is applied: 2480 pixels at 300 dpi are 209.97 mm,
  // so 210, or 21 with a factor of 10.
  c.SheetWidth = caption(Round(dev.SheetWidth / dpi * 25.4));
  c.SheetHeight = caption(Round(dev.SheetHeight / dpi * 25.4));
  if (p.Fit && p.PageWidth > 0 && p.PageHeight > 0) {
    const double s = std::min(l.Target.Width() / p.PageWidth, l.Target.Height() / p.PageHeight);
    // Undoes the preview's scale: s times the divisor is device pixels per millimetre, which dpi
    // and 25.4 turn back into printed millimetres.
    c.PageWidth = caption(Round(p.PageWidth * s * l.Divisor / dpi * 25.4));
    c.PageHeight = caption(Round(p.PageHeight * s * l.Divisor / dpi * 25.4));
  } else {
    c.PageWidth = caption(p.PageWidth);
    c.PageHeight = caption(p.PageHeight);
  }
  return c;
}

}  // namespace orv
