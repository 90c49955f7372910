#include "tests/support/fake_printer.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"

namespace orv {

TEST(FakePrinter, SheetsOfAJob) {
  test::FakePrinter printer(60, 80, 2, 3, 56, 74, 10);
  EXPECT_FALSE(printer.Printing());
  EXPECT_THROW(printer.NewPage(), EInvalidOperation);
  printer.BeginDoc("Card");
  TCanvas& first = printer.Canvas();
  EXPECT_EQ(first.Device(), &printer.Device());
  EXPECT_EQ(first.Font().PixelsPerInch(), 10);
  first.Brush().SetColor(clBlack);
  // The whole sheet in canvas coordinates lies at minus the offset; the printable area clips it.
  first.FillRect({-printer.PhysicalOffsetX(), -printer.PhysicalOffsetY(), 58, 77});
  printer.NewPage();
  first.Brush().SetColor(clRed);  // the canvas held across the page break draws on the new sheet
  first.FillRect({0, 0, 1, 1});
  printer.EndDoc();
  ASSERT_EQ(printer.Sheets.size(), 2u);
  EXPECT_EQ(printer.Sheets[0]->Width(), 56);
  EXPECT_EQ(printer.Sheets[0]->Pixel(55, 73), clBlack32);
  EXPECT_EQ(printer.Sheets[1]->Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(printer.Sheets[1]->Pixel(1, 0), clWhite32);
  EXPECT_EQ(printer.EndedJobs, 1);
  printer.BeginDoc("Again");
  printer.Abort();
  EXPECT_TRUE(printer.Aborted());
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.Sheets.size(), 1u);
}

}  // namespace orv
