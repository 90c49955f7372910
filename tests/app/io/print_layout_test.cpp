/*
 * Checks the preview and print rectangles worked out for a page on a sheet, and the captions that
 * describe them. One made-up A4 device feeds the layout and caption tests: PreviewLayout reduces
 * it, PrintTarget places the same page in device pixels, and DimensionCaptions takes the finished
 * layout. The expected numbers hang on that device's sizes.
 */
#include "app/io/print_layout.h"

#include <gtest/gtest.h>

#include "tests/support/fake_printer.h"

namespace orv {

namespace {

// An A4 sheet at 300 dpi whose printable area starts at (40, 54).
TPrintDevice A4At300() {
  test::FakePrinter printer(2480, 3508, 40, 54, 2400, 3400, 300);
  return PrintDeviceOf(printer);
}

}  // namespace

// The divisor is dpi / 150 to the nearest whole number, but at least 1: 225 gives 1.5 and so 2,
// 200 gives 1.33 and so 1.
TEST(PrintLayout, PreviewDivisorKeepsAbout150Dpi) {
  const std::pair<int, int> table[] = {{600, 4}, {300, 2}, {225, 2}, {200, 1}, {96, 1}, {0, 1}, {1200, 8}};
  for (const auto& [dpi, divisor] : table) EXPECT_EQ(PreviewDivisor(dpi), divisor) << dpi;
}

TEST(PrintLayout, TargetsAtNaturalSizeAndFitted) {
  const TPrintDevice device = A4At300();
  struct TCase {
    bool Fit;
    // A margin moves the rectangle without shrinking it, and rounding comes last: 5 mm is 59.06
    // device pixels, so a left edge of 649.5 becomes 708.56, then 709.
    double Margin;
    // Preview and PageBox differ only when fitted: Preview then covers the printable area, 1200 x
    // 1700, while PageBox keeps the page's 2:3 shape inside it, 1133 wide.
    TRect Preview, PageBox, Print;
  };
  // A 100 x 150 mm page. Halves round to even: (1240 - 591) / 2 = 324.5 gives 324.
  const TCase cases[] = {
      {false, 0, {324, 434, 916, 1320}, {324, 434, 916, 1320}, {650, 868, 1830, 2640}},
      {false, 5, {354, 464, 945, 1350}, {354, 464, 945, 1350}, {709, 927, 1890, 2699}},
      {true, 0, {20, 27, 1220, 1727}, {53, 27, 1186, 1727}, {0, 0, 2400, 3400}},
      {true, 5, {50, 57, 1250, 1757}, {83, 57, 1216, 1757}, {59, 59, 2459, 3459}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "fit " << c.Fit << " margin " << c.Margin);
    const TPrintPlacement placement{100, 150, c.Margin, c.Margin, c.Fit};
    const TPreviewLayout layout = PreviewLayout(device, placement);
    EXPECT_EQ(layout.Divisor, 2);
    EXPECT_EQ(layout.SheetWidth, 1240);
    EXPECT_EQ(layout.SheetHeight, 1754);
    EXPECT_EQ(layout.Target, c.Preview);
    EXPECT_EQ(layout.PageBox, c.PageBox);
    EXPECT_EQ(PrintTarget(device, placement), c.Print);
  }
}

TEST(PrintLayout, PrinterCaptionInEachUnit) {
  const TPrintDevice device = A4At300();
  EXPECT_EQ(PrinterCaption(device, ruInch), "300 DPI  8.3x11.7");
  EXPECT_EQ(PrinterCaption(device, ruMilli), "300 DPI  210x297");
  EXPECT_EQ(PrinterCaption(device, ruCenti, ','), "300 DPI  21x29,7");
  EXPECT_EQ(PrinterCaption(device, ruPixel), "");
  EXPECT_EQ(PrinterCaption({}, ruMilli), "");
  // "#.#": no zero before the point, none after it.
  EXPECT_EQ(FormatOptionalDecimals(0.5, 1), ".5");
  // At one decimal this rounds to 0, and with both zeros dropped the point goes too.
  EXPECT_EQ(FormatOptionalDecimals(0.04, 1), "");
  EXPECT_EQ(FormatOptionalDecimals(12.50, 2), "12.5");
}

TEST(PrintLayout, DimensionCaptions) {
  const TPrintDevice device = A4At300();
  const TPrintPlacement natural{100, 150, 0, 0, false};
  const TPreviewLayout layout = PreviewLayout(device, natural);
  struct TCase {
    // Millimetres in one unit. The sheet is rounded to whole millimetres before the division: 2480
    // pixels are 209.97 mm, taken as 210, and 210 / 25.4 gives 8.268 where 209.97 would give
    // 8.267.
    float Factor;
    int Decimals;
    const char* Unit;
    TDimensionCaptions Expected;
  };
  const TCase cases[] = {
      {1, 2, "mm", {"210 mm", "297 mm", "100 mm", "150 mm"}},
      {10, 2, "cm", {"21 cm", "29.7 cm", "10 cm", "15 cm"}},
      {25.4f, 3, "inch", {"8.268 inch", "11.693 inch", "3.937 inch", "5.906 inch"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Unit);
    const TDimensionCaptions got = DimensionCaptions(device, natural, layout, c.Factor, c.Decimals, c.Unit);
    EXPECT_EQ(got.SheetWidth, c.Expected.SheetWidth);
    EXPECT_EQ(got.SheetHeight, c.Expected.SheetHeight);
    EXPECT_EQ(got.PageWidth, c.Expected.PageWidth);
    EXPECT_EQ(got.PageHeight, c.Expected.PageHeight);
  }
  // Fitted, the page shows the size it prints at: 1133 x 1700 preview pixels at 2
  // device pixels each.
  const TPrintPlacement fit{100, 150, 0, 0, true};
  // 2266 device pixels at 300 dpi are 191.9 mm, shown as 192.
  const TDimensionCaptions fitted = DimensionCaptions(device, fit, PreviewLayout(device, fit), 1, 2, "mm");
  EXPECT_EQ(fitted.PageWidth, "192 mm");
  EXPECT_EQ(fitted.PageHeight, "288 mm");
}

}  // namespace orv
