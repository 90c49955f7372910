// The document's print loop on the fake printer: turning to fit the sheet, the order of
// the pages and the current page after the job, skipped indices, the progress events,
// and a printer that fails in the middle of a job.
#include <gtest/gtest.h>

#include <vector>

#include "engine/document.h"
#include "engine/page.h"
#include "tests/support/compare.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/fake_printer.h"

namespace orv {
namespace {

constexpr TColor32 kColours[] = {0xFFE02020, 0xFF20A020, 0xFF2040E0};

// Pages of the given sizes, each with a square in its own colour at its top-left corner.
struct Printing : ::testing::Test {
  TdtpDocument doc;
  test::FakePrinter printer;
  struct TEvent { int count, total; float fraction; };
  std::vector<TEvent> events;

  void Make(std::vector<TFloatPoint> sizes) {
    doc.SetPageCount(static_cast<int>(sizes.size()));
    for (size_t i = 0; i < sizes.size(); ++i) {
      doc.SetCurrentPageIndex(static_cast<int>(i));
      TdtpPage* page = doc.CurrentPage();
      page->SetIsDefaultPage(false);
      page->SetPageWidth(sizes[i].X);
      page->SetPageHeight(sizes[i].Y);
      doc.ShapeAdd(test::MakeFill(0, 0, 40, 40, kColours[i % 3]));
    }
    doc.SetPrinter(&printer);
    doc.OnProgress = [this](TdtpDocument*, TdtpProgressType type, int count, int total, float f) {
      EXPECT_EQ(type, ptPrint);
      events.push_back({count, total, f});
    };
  }
  // Where a page's top-left square shows on a sheet: near the top-left or bottom-left.
  static bool MarkAt(const TBitmap32& sheet, bool bottom, TColor32 colour) {
    const int32_t y = bottom ? sheet.Height() - 12 : 12;
    return test::NearColor(sheet.Pixel(12, y), colour, 40);
  }
};

TEST_F(Printing, ALandscapePageIsTurnedOnAPortraitSheetAPortraitPageIsNot) {
  struct Case { float w, h; bool turned; } cases[] = {{297, 210, true}, {210, 297, false}};
  for (const auto& c : cases) {
    Make({{c.w, c.h}});
    doc.PrintPage(0);
    ASSERT_EQ(printer.Sheets.size(), 1u);
    const TBitmap32& sheet = *printer.Sheets[0];
    EXPECT_TRUE(MarkAt(sheet, c.turned, kColours[0])) << c.w;
    EXPECT_FALSE(MarkAt(sheet, !c.turned, kColours[0])) << c.w;
  }
}

TEST_F(Printing, PagesPrintInTheGivenOrderAndTheCurrentPageReturns) {
  Make({{210, 297}, {210, 297}, {297, 210}});
  doc.SetCurrentPageIndex(1);
  doc.PrintPages({2, 0}, 2);
  ASSERT_EQ(printer.Sheets.size(), 2u);
  EXPECT_TRUE(MarkAt(*printer.Sheets[0], true, kColours[2]));
  EXPECT_TRUE(MarkAt(*printer.Sheets[1], false, kColours[0]));
  EXPECT_EQ(doc.CurrentPageIndex(), 1);
  EXPECT_EQ(printer.EndedJobs, 1);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().fraction, 100);
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    EXPECT_GE(events[i].fraction, 0);
    EXPECT_LE(events[i].fraction, 1);
    EXPECT_EQ(events[i].total, 2);
  }
}

TEST_F(Printing, MissingIndicesStartNoSheetAndCountZeroIsAnEmptyJob) {
  Make({{210, 297}, {210, 297}, {210, 297}});
  doc.PrintPages({0, 9}, 2);
  EXPECT_EQ(printer.Sheets.size(), 1u);
  EXPECT_EQ(printer.EndedJobs, 1);

  events.clear();
  doc.PrintPageRange(0, 0);
  EXPECT_EQ(printer.Jobs, 2);
  EXPECT_EQ(printer.EndedJobs, 2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events.back().count, 0);
  EXPECT_EQ(events.back().fraction, 100);
}

TEST_F(Printing, AFailingPrinterAbortsTheJobAndKeepsTheLastPrintedPage) {
  Make({{210, 297}, {210, 297}, {210, 297}});
  doc.SetCurrentPageIndex(2);
  printer.FailOnSheet = 2;
  EXPECT_THROW(doc.PrintPages({0, 1, 2}, 3), test::EPrinterFault);
  EXPECT_EQ(printer.Aborts, 1);
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.EndedJobs, 0);
  EXPECT_EQ(doc.CurrentPageIndex(), 0);
  EXPECT_EQ(doc.ProgressTotal(), 0);  // later outputs are not pages of the failed job

  // While working nothing is sent.
  printer.FailOnSheet = 0;
  doc.BeginWorking(crHourGlass);
  EXPECT_THROW(doc.PrintPage(0), EDocumentError);
  doc.EndWorking();
  EXPECT_EQ(printer.Jobs, 1);
}

}  // namespace
}  // namespace orv
