// Printing an A4 page of 20 photo-like shapes at 300 dpi to a PDF file through QPrinter:
// the document's print loop renders the page onto the sheet and Qt's PDF writer stores
// the picture. Beside it cairo writing the same picture (the page as our print loop
// drew it, taken from a sheet in memory) as a one-page A4 PDF, stored as Qt's writer
// stores it: as a JPEG at Qt's quality (94, 4:2:0), made by TurboJPEG and handed to
// cairo as the picture's MIME data, which cairo embeds as it is. And our write alone:
// the drawn page handed to the printer's canvas and stored by Qt's PDF writer.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <turbojpeg.h>

#include <QGuiApplication>
#include <QPrinter>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/page.h"
#include "qtbridge/qt_printer.h"
#include "bench/repaint_scene.h"
#include "tests/support/fake_printer.h"

namespace {

using namespace orv;

constexpr int kDpi = 300;
// What Qt's PDF engine gives its JPEG writer for a picture it does not store losslessly.
constexpr int kQtPdfJpegQuality = 94;

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "print_pdf_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

void BuildPage(TdtpDocument& doc) {
  for (int i = 0; i < 20; ++i) {
    auto s = std::make_unique<bench::PhotoShape>(static_cast<uint32_t>(i));
    s->SetDocBounds(8 + 40.0f * (i % 5), 10 + 70.0f * (i / 5), 36, 60);
    if (i % 4 == 1) s->SetDocAngle(10.0f * (i / 4 + 1));
    doc.ShapeAdd(std::move(s));
  }
  doc.SetPrintQuality(pqMedium);  // 300 dpi
}

std::string OutFile(const char* name) { return std::string(P_tmpdir) + "/" + name; }

// An A4 PDF at the bench's resolution, the whole sheet printable.
void SetUpPdf(QPrinter& printer, const std::string& file) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file));
  printer.setResolution(kDpi);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(true);
}

void BM_PrintPdfOurs(benchmark::State& state) {
  App();
  TdtpDocument doc;
  BuildPage(doc);
  const std::string file = OutFile("orvelle_print_bench.pdf");
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, file);
    TQtPrinter job(printer);
    doc.SetPrinter(&job);
    doc.PrintPage(0);
    doc.SetPrinter(nullptr);
  }
  std::remove(file.c_str());
}
BENCHMARK(BM_PrintPdfOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picture our print loop draws, from a sheet in memory of the same size: the page
// fits one print tile, so the loop hands the printer's canvas this one picture.
const TBitmap32& DrawnPage() {
  static const std::unique_ptr<TBitmap32> picture = [] {
    TdtpDocument doc;
    BuildPage(doc);
    test::FakePrinter sheet(2480, 3508, 0, 0, 2480, 3508, kDpi);
    doc.SetPrinter(&sheet);
    doc.PrintPage(0);
    return std::move(sheet.Sheets.at(0));
  }();
  return *picture;
}

// Our write alone: the drawn page handed to the printer's canvas as the print loop hands
// it, and Qt's PDF writer storing it.
void BM_PrintPdfWrite(benchmark::State& state) {
  App();
  const TBitmap32& picture = DrawnPage();
  const std::string file = OutFile("orvelle_print_bench_write.pdf");
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, file);
    TQtPrinter job(printer);
    job.BeginDoc("print_pdf_bench");
    job.Canvas().Draw(0, 0, picture);
    job.EndDoc();
  }
  std::remove(file.c_str());
}
BENCHMARK(BM_PrintPdfWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintPdfCairo(benchmark::State& state) {
  const TBitmap32& picture = DrawnPage();
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.Width(), picture.Height());
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < picture.Height(); ++y)
    std::copy_n(picture.ScanLine(y), picture.Width(), reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)));
  cairo_surface_mark_dirty(image);
  tjhandle jpeg = tjInitCompress();
  std::vector<unsigned char> encoded(tjBufSize(picture.Width(), picture.Height(), TJSAMP_420));
  const std::string file = OutFile("orvelle_print_bench_cairo.pdf");
  for (auto _ : state) {
    unsigned char* out = encoded.data();
    unsigned long size = encoded.size();
    if (tjCompress2(jpeg, reinterpret_cast<const unsigned char*>(picture.Bits()), picture.Width(), 0, picture.Height(),
                    TJPF_BGRX, &out, &size, TJSAMP_420, kQtPdfJpegQuality, TJFLAG_NOREALLOC) != 0) {
      state.SkipWithError(tjGetErrorStr2(jpeg));
      break;
    }
    cairo_surface_set_mime_data(image, CAIRO_MIME_TYPE_JPEG, encoded.data(), size, nullptr, nullptr);
    cairo_surface_t* pdf = cairo_pdf_surface_create(file.c_str(), 595.276, 841.89);
    cairo_t* cr = cairo_create(pdf);
    cairo_scale(cr, 72.0 / kDpi, 72.0 / kDpi);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    cairo_surface_destroy(pdf);
  }
  tjDestroy(jpeg);
  cairo_surface_destroy(image);
  std::remove(file.c_str());
}
BENCHMARK(BM_PrintPdfCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
