// The Qt host showing a whole 1920 x 1080 repaint of the document, end to end: the
// control paints into the window's pixels and the widget puts them on its backing
// store. The time the document's own paint took inside it is counted apart (engine_ms),
// so that the host's share is the rest. Beside it the floor: a plain widget painting a
// 1920 x 1080 picture it holds in memory (not in the caches); and the engine's repaint
// alone, into a bitmap.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/repaint_scene.h"
#include "engine/document.h"
#include "platform/gfx/row_workers.h"
#include "platform/ui/canvas.h"
#include "qtbridge/control_widget.h"

namespace {

using namespace orv;

constexpr int kW = bench::kRepaintWidth, kH = bench::kRepaintHeight;

void BuildScene(TdtpDocument& doc) {
  doc.SetBorderStyle(bsNone);
  bench::BuildRepaintScene(doc);
}

void PlaceView(TdtpDocument& doc) { bench::PlaceRepaintView(doc); }

QApplication& App() {
  static int argc = 1;
  static char name[] = "host_repaint_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

void BM_EngineRepaint(benchmark::State& state) {
  TdtpDocument doc;
  BuildScene(doc);
  PlaceView(doc);
  TBitmap32 target(kW, kH);
  auto paint = [&] {
    TCanvas canvas(target);
    doc.PaintBuffered(canvas, {0, 0, kW, kH});
  };
  paint();  // the caches
  for (auto _ : state) {
    paint();
    benchmark::DoNotOptimize(target.Bits());
  }
}
BENCHMARK(BM_EngineRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts the time its paints take.
class TTimedDocument : public TdtpDocument {
public:
  double Seconds = 0;
  void Paint(TCanvas& canvas, const TRect& clip) override {
    const auto start = std::chrono::steady_clock::now();
    TdtpDocument::Paint(canvas, clip);
    Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

void BM_HostRepaint(benchmark::State& state) {
  App();
  TTimedDocument doc;
  BuildScene(doc);
  TControlWidget widget(doc);
  widget.resize(kW, kH);
  widget.show();
  QApplication::processEvents();
  PlaceView(doc);
  if (doc.ClientWidth() != kW || doc.ClientHeight() != kH) {
    state.SkipWithError("the client area is not 1920 x 1080");
    return;
  }
  doc.Invalidate();
  widget.repaint();  // the caches
  doc.Seconds = 0;
  for (auto _ : state) {
    doc.Invalidate();
    widget.repaint();
  }
  state.counters["engine_ms"] = benchmark::Counter(doc.Seconds * 1e3 / double(state.iterations()));
}
BENCHMARK(BM_HostRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

class TPictureWidget : public QWidget {
public:
  TPictureWidget() : FPicture(kW, kH, QImage::Format_RGB32) { FPicture.fill(Qt::gray); }
  // Written afresh by the row workers, as the host's pixels are by each repaint (the
  // back buffer's rows copied over) before they are shown.
  void Rewrite(int shade) {
    const QRgb c = qRgb(shade & 255, 128, 128);
    ParallelRows(0, kH, [this, c](int32_t y) {
      QRgb* row = reinterpret_cast<QRgb*>(FPicture.scanLine(y));
      std::fill(row, row + kW, c);
    });
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, FPicture);
  }

private:
  QImage FPicture;
};

void BM_PlainWidget(benchmark::State& state) {
  App();
  TPictureWidget widget;
  widget.setAttribute(Qt::WA_OpaquePaintEvent);
  widget.resize(kW, kH);
  widget.show();
  QApplication::processEvents();
  widget.repaint();
  // The host's pixels come from memory: a repaint's rendering passes through far more
  // than the caches hold. So does this picture: the caches are filled with other bytes
  // before each paint.
  std::vector<uint8_t> other(64u << 20);
  int shade = 0;
  for (auto _ : state) {
    state.PauseTiming();
    widget.Rewrite(++shade);
    std::fill(other.begin(), other.end(), static_cast<uint8_t>(shade));
    benchmark::ClobberMemory();
    state.ResumeTiming();
    widget.repaint();
  }
}
BENCHMARK(BM_PlainWidget)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
