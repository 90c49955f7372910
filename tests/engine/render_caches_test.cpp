// An output of a page keeps its pass to itself: its caches at the output's resolution go
// with it, the screen's caches, the page's angle and the undo list are as they were, and
// an output on another thread draws what it draws alone while the screen repaints.
#include "engine/render_caches.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/page.h"
#include "platform/ui/canvas.h"
#include "tests/support/compare.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_printer.h"

namespace orv {
namespace {

using test::FakeControlHost;
using test::MakeFill;
using test::TestFillShape;

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int64_t i = 0; i < a.PixelCount(); ++i)
    if (a.Bits()[i] != b.Bits()[i]) return false;
  return true;
}

std::unique_ptr<TBitmap32> CopyOf(const TBitmap32& b) {
  auto c = std::make_unique<TBitmap32>();
  c->Assign(b);
  return c;
}

// A page with a shape drawn straight, a turned and a translucent one (both through their
// caches) and a turned group whose child is turned too, on a window at 0.5 px/mm.
struct PageOutput : ::testing::Test {
  TdtpDocument doc;
  FakeControlHost host{doc, 110, 150};
  TdtpPage* page = nullptr;
  std::vector<TestFillShape*> cached;

  void SetUp() override {
    doc.SetScreenDpm(0.5f);
    page = doc.CurrentPage();
    const TFloatPoint o = page->LocalToDoc({0, 0});
    doc.SetWindowLeft(o.X);
    doc.SetWindowTop(o.Y);
    page->AddShape(MakeFill(10, 10, 80, 50, 0xFF2050C0));
    cached.push_back(Add(MakeFill(40, 80, 90, 70, 0xFF30A050, 0xFFE02020)));
    cached.back()->SetDocAngle(25);
    cached.push_back(Add(MakeFill(100, 150, 90, 100, 0xFFC04020)));
    cached.back()->SetMasterAlpha(128);
    auto group = std::make_unique<test::TestGroupShape>();
    group->SetDocBounds(20, 200, 70, 60);
    TdtpShape* g = group.get();
    page->AddShape(std::move(group));
    auto child = MakeFill(10, 10, 40, 30, 0xFF8040C0, 0xFF101010);
    TestFillShape* c = child.get();
    g->AddShape(std::move(child));
    c->SetDocAngle(-40);
    g->SetDocAngle(10);
    cached.push_back(c);
    doc.ClearUndo();
  }
  TestFillShape* Add(std::unique_ptr<TestFillShape> s) {
    TestFillShape* raw = s.get();
    page->AddShape(std::move(s));
    return raw;
  }

  std::unique_ptr<TBitmap32> Screen() {
    host.PaintAll();
    return CopyOf(host.Surface());
  }
  // The whole page rendered for output at dpm as the page's outputs render each tile.
  std::unique_ptr<TBitmap32> Output(float dpm) {
    TRenderCaches caches;
    TDeviceContext device;
    device.DeviceType = dtPrinter;
    device.BackColor = ColorToColor32(page->PageColor()) & 0x00FFFFFF;
    device.Dpm = device.OutputDpm = dpm;
    device.ExactResolution = true;
    device.Printing = true;
    device.Caches = &caches;
    auto b = std::make_unique<TBitmap32>(static_cast<int32_t>(std::lround(page->PageWidth() * dpm)),
                                         static_cast<int32_t>(std::lround(page->PageHeight() * dpm)));
    page->Render(*b, {0, 0, page->PageWidth(), page->PageHeight()}, device, true);
    return b;
  }
};

TEST_F(PageOutput, EveryOutputLeavesTheScreenTheAngleAndTheUndoListAsTheyWere) {
  test::FakePrinter printer;
  doc.SetPrinter(&printer);
  // exact: the output makes its own caches at its resolution (the others take the
  // screen's as they are).
  struct Case {
    std::string name;
    bool exact;
    void (*run)(TdtpPage& page, TCanvas& canvas);
  } cases[] = {
      {"DrawToCanvas", true,
       [](TdtpPage& p, TCanvas& c) { p.DrawToCanvas(c, {0, 0, 420, 594}, 0, 0, false, false, true); }},
      {"DrawToCanvasWithProgress", false,
       [](TdtpPage& p, TCanvas& c) { p.DrawToCanvasWithProgress(c, {0, 0, 594, 420}, 0, 1, true, false); }},
      {"PrintToCanvas", true, [](TdtpPage& p, TCanvas& c) { p.PrintToCanvas(c, {0, 0, 420, 594}, 3, 0, false, true); }},
      {"PrintWithMarks", true,
       [](TdtpPage& p, TCanvas& c) { p.PrintWithMarks(c, {0, 0, 420, 594}, 2, 0, false, false); }},
      {"PaintPreview", false, [](TdtpPage& p, TCanvas& c) { p.PaintPreview(c, {0, 0, 420, 594}, 2, true); }},
  };
  for (const float angle : {0.0f, 90.0f}) {
    page->SetDocAngle(angle);
    doc.ClearUndo();
    for (const Case& c : cases) {
      const auto before = Screen();
      std::vector<std::pair<const TBitmap32*, float>> caches;
      std::vector<int> paints;
      for (TestFillShape* s : cached) {
        ASSERT_TRUE(s->CacheValid()) << c.name;
        caches.emplace_back(s->Cache(), s->CacheDPM());
        paints.push_back(s->PaintCount);
      }

      TBitmap32 sheet(600, 600);
      TCanvas canvas(sheet);
      printer.BeginDoc("job");
      c.run(*page, canvas);
      printer.EndDoc();
      EXPECT_FALSE(doc.IsPrinting()) << c.name;
      EXPECT_EQ(page->DocAngle(), angle) << c.name;
      EXPECT_EQ(doc.UndoCount(), 0) << c.name;
      for (size_t i = 0; i < cached.size(); ++i) {
        // The screen's own caches were neither rebuilt nor replaced...
        EXPECT_EQ(cached[i]->Cache(), caches[i].first) << c.name << " " << i;
        EXPECT_EQ(cached[i]->CacheDPM(), caches[i].second) << c.name << " " << i;
      }
      // ... so the next repaint draws nothing again and shows the same pixels.
      const auto after = Screen();
      EXPECT_TRUE(SamePixels(*before, *after)) << c.name << " at " << angle;
      for (size_t i = 0; i < cached.size(); ++i)
        EXPECT_EQ(cached[i]->PaintCount, paints[i] + (c.exact ? 1 : 0)) << c.name << " " << i;
    }
  }
}

TEST_F(PageOutput, TheTilesOfAnOutputShareItsCachesAndTheyGoWithIt) {
  // At 8 px/mm into 2 px/mm of device the page is cut into four tiles, and the cached
  // shapes reach over more than one of them: each is still drawn once.
  TBitmap32 sheet(420, 594);
  TCanvas canvas(sheet);
  page->DrawToCanvas(canvas, {0, 0, 420, 594}, 8, 0, false, false, true);
  for (TestFillShape* s : cached) {
    EXPECT_EQ(s->PaintCount, 1);
    EXPECT_FALSE(s->HasCache()) << "the output left its cache on the shape";
  }
  EXPECT_EQ(sheet.Pixel(2 * 50, 2 * 30), 0xFF2050C0u);
}

TEST_F(PageOutput, AnOutputOnAnotherThreadDrawsWhatItDrawsAloneWhileTheScreenRepaints) {
  const auto screenAlone = Screen();
  const std::unique_ptr<TBitmap32> outputAlone = Output(3);
  ASSERT_EQ(outputAlone->Pixel(3 * 50, 3 * 30), 0xFF2050C0u);

  constexpr int kOutputs = 3;
  std::vector<std::unique_ptr<TBitmap32>> outputs(kOutputs);
  std::atomic<bool> done{false};
  std::thread output([&] {
    for (auto& o : outputs) o = Output(3);
    done = true;
  });
  // The screen meanwhile builds its caches again and again, as edits make it.
  int repaints = 0;
  do {
    for (TestFillShape* s : cached) s->Rerender();
    EXPECT_TRUE(SamePixels(*Screen(), *screenAlone)) << "repaint " << repaints;
    ++repaints;
  } while (!done && repaints < 1000);
  output.join();
  for (int i = 0; i < kOutputs; ++i) EXPECT_TRUE(SamePixels(*outputs[size_t(i)], *outputAlone)) << "output " << i;
}

}  // namespace
}  // namespace orv
