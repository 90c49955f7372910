// The export commands in the main window under the offscreen platform: a page at 300 dpi
// as JPEG, PNG with transparency and PDF, read back by tools that are not ours; what a
// cancel, an unwritable folder, a shape that fails to draw and a page too large leave
// behind; and the web export's sizes, quality, page buttons and the undo it holds off.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/output/export_cmyk.h"
#include "app/output/export_controller.h"
#include "app/output/image_export.h"
#include "app/output/web_export.h"
#include "app/print/print_controller.h"
#include "app/print/print_preview.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/printer_list.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "shapes/text_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/app/card.h"
#include "tests/support/compare.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace export_qtest {

namespace {

// Mean and largest channel differences a JPEG at quality 100 keeps to against the
// pixels it was made from, on a page of photos, text and white.
constexpr double kJpegMean = 1.5;
constexpr int kJpegMax = 60;

std::optional<QString> Run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// An A4 card: a photo (opaque, 30..130 x 40..115 mm) and a line of text, white around.
void MakeA4Card(TdtpDocument& doc) {
  doc.SetPageWidth(210);
  doc.SetPageHeight(297);
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetDocBounds(30, 40, 100, 75);
  TBitmap32 picture;
  MakePhotoLike(picture, 400, 300, 11);
  photo->Resource().LoadFromBitmap(&picture, ".png");
  TdtpCropBitmap* shown = photo.get();
  doc.ShapeAdd(std::move(photo));
  shown->SetCropRect(shown->FitCropRect());
  auto text = std::make_unique<TdtpTextShape>();
  text->SetDocBounds(30, 150, 150, 20);
  text->SetFontSizePt(30);
  text->SetFontColor(0x00803020);
  text->SetText(u"Happy birthday!");
  doc.ShapeAdd(std::move(text));
}

// A shape that fails to draw for anything but the screen while Raise is set.
class TRaisingShape : public TdtpShape {
public:
  void Paint(TBitmap32&, TDeviceContext& device) override {
    if (Raise && device.DeviceType != dtScreen) throw Exception("the shape failed to draw");
  }
  bool Raise = false;
};

int Mm(double mm) { return int(mm / 25.4 * 300 + 0.5); }

}  // namespace

class ExportTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;
  std::unique_ptr<TFakePictureDialogs> FDialogs;

  QString Out(const QString& name) const { return FHome->path() + "/out/" + name; }
  std::unique_ptr<TfrmMain> Start() {
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->resize(1000, 700);
    main->show();
    return main;
  }
  void Answer(const QString& file, int filterIndex = -1) {
    FDialogs->SaveAnswers.push_back(TSaveDialogResult{file.toStdString(), filterIndex});
  }
  // What every export gives back, on every path.
  static void CheckRestored(TfrmMain& main) {
    QCOMPARE(main.Document.RenderDpm(), 11.811024f);
    QVERIFY(main.Document.UndoEnabled());
    QVERIFY(!main.Document.IsPrinting());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }
  // The page drawn straight, as the export should have drawn it.
  static void Direct(TfrmMain& main, TBitmap32& b, int32_t w, int32_t h) {
    main.Document.SetRenderDPI(300);
    RenderPageOpaque(*main.Document.CurrentPage(), b, w, h);
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    QDir().mkpath(FHome->path() + "/out");
    FDialogs = std::make_unique<TFakePictureDialogs>();
  }
  void cleanup() {
    FDialogs.reset();
    FHome.reset();
  }

  // An A4 card at 300 dpi: the size, white corners, the pixels of the page drawn
  // straight, the name proposed from the project, and everything given back.
  void anA4CardAt300DpiAsJpeg() {
    auto main = Start();
    MakeA4Card(main->Document);
    QVERIFY(main->Project().SaveProjectFile(FHome->path() + "/card.ort"));
    Answer(Out("card.jpg"));
    main->Export().ExportImageAtDpi(300);
    CheckRestored(*main);
    QCOMPARE(FDialogs->SaveRequests.size(), size_t(1));
    const TSaveDialogOptions& asked = FDialogs->SaveRequests[0];
    QCOMPARE(QString::fromStdString(asked.FileName), QString("card"));
    QCOMPARE(asked.FilterIndex, ExportTypeIndex(ifJpeg));
    QCOMPARE(QString::fromStdString(asked.DefaultExtension), QString(".jpg"));
    QVERIFY(asked.OverwritePrompt);

    TBitmap32 written;
    DecodeImageFile(Out("card.jpg").toStdString(), written);
    QCOMPARE(written.Width(), 2480);
    QCOMPARE(written.Height(), 3508);
    for (TPoint p : {TPoint{0, 0}, TPoint{2479, 0}, TPoint{0, 3507}, TPoint{2479, 3507}})
      QVERIFY(NearColor(written.Pixel(p.X, p.Y), Color32(255, 255, 255), 2));
    TBitmap32 direct;
    Direct(*main, direct, 2480, 3508);
    QVERIFY2(MeanChannelDifference(written, direct) < kJpegMean, "the JPEG is not the page");
    QVERIFY(MaxChannelDifference(written, direct, false) < kJpegMax);
    // A photo pixel, so that a blank page does not pass.
    QVERIFY(!NearColor(written.Pixel(Mm(80), Mm(77)), Color32(255, 255, 255), 30));

    // An untitled project proposes no name.
    auto untitled = Start();
    untitled->Export().ExportImageAtDpi(300);
    QCOMPARE(QString::fromStdString(FDialogs->SaveRequests.back().FileName), QString());
  }

  // Transparency outside the shapes, opaque inside the photo, and the page paints again.
  void transparentPng() {
    auto main = Start();
    MakeA4Card(main->Document);
    Answer(Out("card.png"));
    main->Export().ExportTransparentPng(300);
    CheckRestored(*main);
    QCOMPARE(FDialogs->SaveRequests.back().FilterIndex, ExportTypeIndex(ifPng));
    QCOMPARE(QString::fromStdString(FDialogs->SaveRequests.back().DefaultExtension), QString(".png"));
    TBitmap32 written;
    const TImageInfo info = DecodeImageFile(Out("card.png").toStdString(), written);
    QVERIFY(info.HasAlpha);
    QCOMPARE(written.Width(), 2480);
    QCOMPARE(AlphaComponent(written.Pixel(5, 5)), uint8_t(0));
    QCOMPARE(AlphaComponent(written.Pixel(Mm(190), Mm(280))), uint8_t(0));
    QCOMPARE(AlphaComponent(written.Pixel(Mm(80), Mm(77))), uint8_t(255));
    // The document paints to the screen again.
    QVERIFY(!main->Document.IsPrinting());

    // Chosen as JPEG, which keeps no alpha, the clear page lies on white.
    Answer(Out("clear.jpg"));
    main->Export().ExportTransparentPng(300);
    DecodeImageFile(Out("clear.jpg").toStdString(), written);
    QVERIFY(NearColor(written.Pixel(5, 5), Color32(255, 255, 255), 2));
  }

  // One page of 595 x 842 points holding one JPEG image of 2480 x 3508 at 300 ppi, which
  // a PDF reader draws as the JPEG export is.
  void pdfOfOnePage() {
    auto main = Start();
    MakeA4Card(main->Document);
    Answer(Out("card.pdf"), ExportTypeIndex(ifUnknown));
    Answer(Out("card.jpg"));
    main->Export().ExportImageAtDpi(300);
    main->Export().ExportImageAtDpi(300);
    CheckRestored(*main);
    const std::optional<QString> info = Run("pdfinfo", {Out("card.pdf")});
    QVERIFY2(info, "pdfinfo (poppler-utils) did not run");
    QVERIFY2(info->contains(QRegularExpression("Pages:\\s+1\\b")), qPrintable(*info));
    QVERIFY2(info->contains(QRegularExpression("Page size:\\s+595 x 842 pts")), qPrintable(*info));
    QVERIFY2(info->contains(QRegularExpression("Creator:\\s+Orvelle")), qPrintable(*info));
    const std::optional<QString> images = Run("pdfimages", {"-list", Out("card.pdf")});
    QVERIFY(images);
    const QStringList lines = images->split('\n', Qt::SkipEmptyParts).mid(2);  // after the two header lines
    QCOMPARE(lines.size(), 1);
    const QStringList f = lines[0].simplified().split(' ');
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    QCOMPARE(f.value(3), QString("2480"));
    QCOMPARE(f.value(4), QString("3508"));
    QCOMPARE(f.value(8), QString("jpeg"));
    QCOMPARE(f.value(12), QString("300"));
    QCOMPARE(f.value(13), QString("300"));
    QVERIFY(Run("pdftoppm", {"-r", "300", "-png", "-singlefile", Out("card.pdf"), Out("drawn")}));
    TBitmap32 drawn, jpeg;
    DecodeImageFile(Out("drawn.png").toStdString(), drawn);
    DecodeImageFile(Out("card.jpg").toStdString(), jpeg);
    // 595 x 842 pt at 300 dpi is 2479.2 x 3508.3 pixels: compare what both cover.
    QVERIFY(std::abs(drawn.Width() - 2480) <= 1 && std::abs(drawn.Height() - 3508) <= 1);
    TBitmap32 a(2479, 3507), b(2479, 3507);
    a.Draw(0, 0, drawn);
    b.Draw(0, 0, jpeg);
    QVERIFY2(MeanChannelDifference(a, b) < 2 * kJpegMean, "the PDF does not show the page");
  }

  // PostScript: one page in whole points (150 x 100 mm is 425.2 x 283.5, so 425 x 283 pt)
  // holding the page losslessly. On a 6 x 4 inch card Ghostscript draws it as poppler
  // draws the PDF export: the same size, the same pixels within the PDF's JPEG loss.
  void postScriptLikeThePdf() {
    auto main = Start();
    MakeCard(main->Document);
    Answer(Out("rounded.ps"));
    main->Export().ExportImageAtDpi(300);
    const QByteArray rounded = Slurp(Out("rounded.ps"));
    QVERIFY2(rounded.startsWith("%!PS-Adobe-3.0"), rounded.left(40).constData());
    QVERIFY2(rounded.contains("%%BoundingBox: 0 0 425 283"), "the page is not 425 x 283 points");

    main->Document.SetPageWidth(152.4f);
    main->Document.SetPageHeight(101.6f);
    Answer(Out("card.ps"));
    Answer(Out("card.pdf"));
    main->Export().ExportImageAtDpi(300);
    main->Export().ExportImageAtDpi(300);
    CheckRestored(*main);
    QVERIFY(Slurp(Out("card.ps")).contains("%%BoundingBox: 0 0 432 288"));
    QCOMPARE(QDir(FHome->path() + "/out").entryList(QDir::Files | QDir::Hidden).size(), 3);
    // Ghostscript and poppler each draw a page at 150 dpi: the same size. The pixels are
    // compared where neither renderer resamples the image, at its own 300 dpi: at 150
    // their rules for which pixel an image's sample lands on differ by one pixel, which
    // alone makes 4 levels on a photo (gs and pdftoppm reading the same PDF differ so).
    const auto drawn = [this](const QString& file, int dpi, const QString& name, TBitmap32& into) {
      const QString png = Out(name + ".png");
      const bool ps = file.endsWith(".ps");
      const bool ran = ps ? bool(Run("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                                            "-r" + QString::number(dpi), "-sOutputFile=" + png, file}))
                          : bool(Run("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", file, Out(name)}));
      if (ran) DecodeImageFile(png.toStdString(), into);
      return ran;
    };
    TBitmap32 fromPs, fromPdf;
    QVERIFY2(drawn(Out("card.ps"), 150, "ps150", fromPs), "gs (ghostscript) did not run");
    QVERIFY(drawn(Out("card.pdf"), 150, "pdf150", fromPdf));
    QCOMPARE(fromPs.Width(), 900);  // 432 pt at 150 dpi
    QCOMPARE(fromPs.Height(), 600);
    QCOMPARE(fromPdf.Width(), fromPs.Width());
    QCOMPARE(fromPdf.Height(), fromPs.Height());
    QVERIFY(drawn(Out("card.ps"), 300, "ps300", fromPs));
    QVERIFY(drawn(Out("card.pdf"), 300, "pdf300", fromPdf));
    QCOMPARE(fromPs.Width(), 1800);
    const double mean = MeanChannelDifference(fromPs, fromPdf);
    QVERIFY2(mean < 2, qPrintable(QString("mean difference %1").arg(mean)));
    // A photo pixel, so that two blank pages do not pass.
    QVERIFY(!NearColor(fromPs.Pixel(600, 500), Color32(255, 255, 255), 30));
  }

  // An empty photo spot tells the user what to do on the screen only: the export at
  // 300 dpi, the transparent PNG, the page the CMYK export converts and a print to file
  // show its white sheet alone; the screen, before and after them, the text. The screen
  // paints first, so that its cache of the spot is there to be taken. A black square in
  // the page's corner shows that the outputs are not blank.
  void anEmptyPhotoSpotPrintsNoHint() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.SetPageWidth(100);
    doc.SetPageHeight(70);
    auto mark = std::make_unique<TdtpRectangleShape>();
    mark->SetDocBounds(2, 2, 5, 5);
    mark->SetFillColor(TColorFromBits(0x000000));
    mark->SetOutlineWidth(0);
    doc.ShapeAdd(std::move(mark));
    auto photo = std::make_unique<TdtpCropBitmap>();
    photo->SetDocBounds(20, 15, 60, 40);
    TdtpCropBitmap* spot = photo.get();
    doc.ShapeAdd(std::move(photo));
    QVERIFY(spot->GetPlaceholderMemo());
    spot->GetPlaceholderMemo()->SetText(main->Constant("strplaceimage").toStdU16String());
    auto dark = [](TColor32 c) {
      return AlphaComponent(c) > 128 && RedComponent(c) < 128 && GreenComponent(c) < 128 && BlueComponent(c) < 128;
    };
    // The dark pixels of a picture of the page beyond the square, which starts at the
    // picture's first dark pixel; -1 when there is none (a blank picture).
    auto beyondTheSquare = [&](const TBitmap32& b, double pxPerMm) {
      int left = b.Width(), top = b.Height();
      for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
          if (dark(b.Pixel(x, y))) {
            left = std::min(left, x);
            top = std::min(top, y);
          }
      if (left == b.Width()) return -1;
      const int side = int(std::ceil(6 * pxPerMm));
      int n = 0;
      for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x) n += dark(b.Pixel(x, y)) && (x > left + side || y > top + side);
      return n;
    };
    auto onScreen = [&] {
      main->DocumentWidget->repaint();
      const QImage shown = main->DocumentWidget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
      const TRect r = spot->GetScreenRect();
      int n = 0;
      for (int y = std::max(r.Top + 3, 0); y < std::min(r.Bottom - 3, shown.height()); ++y)
        for (int x = std::max(r.Left + 3, 0); x < std::min(r.Right - 3, shown.width()); ++x)
          n += qGray(shown.pixel(x, y)) < 128;
      return n;
    };
    QVERIFY(onScreen() > 20);

    const double at300 = 300 / 25.4;
    TBitmap32 written;
    Answer(Out("spot.png"));
    main->Export().ExportImageAtDpi(300);
    DecodeImageFile(Out("spot.png").toStdString(), written);
    QCOMPARE(beyondTheSquare(written, at300), 0);
    Answer(Out("clear.png"));
    main->Export().ExportTransparentPng(300);
    DecodeImageFile(Out("clear.png").toStdString(), written);
    QCOMPARE(AlphaComponent(written.Pixel(int(50 * at300), int(35 * at300))), uint8_t(255));  // the white sheet
    QCOMPARE(beyondTheSquare(written, at300), 0);
    QCOMPARE(RenderPageForCMYK(main->Export(), 300, written), 300);
    QCOMPARE(beyondTheSquare(written, at300), 0);

    {
      TfrmPrint window(main->Print());
      window.show();
      for (QAction* printer : window.printers1->actions())
        if (printer->text() == PrintToFileName) printer->trigger();
      QCOMPARE(window.labprinter1->text(), QString(PrintToFileName));
      TPrintDialogSettings settings;
      settings.PrintToFile = true;
      settings.OutputFile = Out("spot.pdf").toStdString();
      FDialogs->PrintAnswers.push_back(settings);
      window.PrintButton->click();
    }
    QVERIFY(Run("pdftoppm", {"-r", "300", "-png", "-singlefile", Out("spot.pdf"), Out("printed")}));
    DecodeImageFile(Out("printed.png").toStdString(), written);
    QCOMPARE(beyondTheSquare(written, at300), 0);

    QVERIFY(onScreen() > 20);
  }

  // Cancel writes nothing; an unwritable folder reports why and keeps the file that was
  // there byte for byte; a shape that fails reports it; everything is given back.
  void failuresLeaveNothingBehind() {
    auto main = Start();
    MakeA4Card(main->Document);
    main->Export().ExportImageAtDpi(300);  // no answer: cancelled
    CheckRestored(*main);
    QCOMPARE(QDir(FHome->path() + "/out").entryList(QDir::Files | QDir::Hidden).size(), 0);

    const QString locked = FHome->path() + "/locked";
    QDir().mkpath(locked);
    Spit(locked + "/card.jpg", "the old picture");
    QVERIFY(MakeReadOnly(locked, true));
    {
      TMessageWatch watch;
      Answer(locked + "/card.jpg");
      main->Export().ExportImageAtDpi(300);
      QVERIFY(MakeReadOnly(locked, false));
      QCOMPARE(watch.Shown.size(), 1);
      QVERIFY2(watch.Shown[0].startsWith("save file error !!!"), qPrintable(watch.Shown[0]));
      QVERIFY2(watch.Shown[0].contains("card.jpg"), qPrintable(watch.Shown[0]));
    }
    CheckRestored(*main);
    QCOMPARE(Slurp(locked + "/card.jpg"), QByteArray("the old picture"));
    QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden).size(), 1);

    auto raising = std::make_unique<TRaisingShape>();
    raising->SetDocBounds(150, 200, 30, 30);
    TRaisingShape* shape = raising.get();
    main->Document.ShapeAdd(std::move(raising));
    shape->Raise = true;
    for (bool transparent : {false, true}) {
      TMessageWatch watch;
      Answer(Out("never.png"));
      transparent ? main->Export().ExportTransparentPng(600) : main->Export().ExportImageAtDpi(600);
      QCOMPARE(watch.Shown.size(), 1);
      QVERIFY2(watch.Shown[0].contains("the shape failed to draw"), qPrintable(watch.Shown[0]));
      CheckRestored(*main);
      FDialogs->SaveAnswers.clear();
    }
    shape->Raise = false;
    QVERIFY(!QFile::exists(Out("never.png")));
  }

  // A 6 m page at 600 dpi is still 1.25e9 pixels at 150 dpi: refused before anything is
  // drawn or asked.
  void aPageTooLargeIsRefused() {
    auto main = Start();
    main->Document.SetPageWidth(6000);
    main->Document.SetPageHeight(6000);
    TMessageWatch watch;
    main->Export().ExportImageAtDpi(600);
    QCOMPARE(watch.Shown.size(), 1);
    QVERIFY(FDialogs->SaveRequests.empty());
    CheckRestored(*main);
  }

  // The sizes start from the page at 300 dpi (halved from 1000 pixels up) and keep its
  // aspect; the file is the preview's bytes at 96 dpi.
  void webSizes() {
    struct Case { double w, h; int width, height, maxWidth, maxHeight; } cases[] = {
      {210, 297, 1240, 1754, 2480, 3508},
      {80, 50, 945, 591, 945, 591},
    };
    for (const auto& c : cases) {
      auto main = Start();
      main->Document.SetPageWidth(float(c.w));
      main->Document.SetPageHeight(float(c.h));
      TfrmExport form(main->Export());
      QCOMPARE(form.sdwidth->value(), c.width);
      QCOMPARE(form.sdheight->value(), c.height);
      QCOMPARE(form.sdwidth->maximum(), c.maxWidth);
      QCOMPARE(form.sdheight->maximum(), c.maxHeight);
    }

    auto main = Start();
    MakeA4Card(main->Document);
    TfrmExport form(main->Export());
    form.show();
    QCOMPARE(form.FullRendering().Width(), 2480);
    QCOMPARE(form.Preview().Width(), 1240);
    QVERIFY(!main->Document.UndoEnabled());
    form.sdwidth->setValue(600);
    QCOMPARE(form.sdheight->value(), 849);
    QCOMPARE(form.Preview().Width(), 600);
    QCOMPARE(form.Preview().Height(), 849);
    QCOMPARE(form.sLSize1->text(), QString("Current Size : 600 x 849"));
    // The texts of the language's "exportweb" section (English is the active language).
    QCOMPARE(form.SaveButton->text(), QString("Save"));
    QCOMPARE(form.windowTitle(), QString("Save for Web"));
    // Both page buttons are off on a one-page document.
    QVERIFY(!form.PriorPageButton->isEnabled());
    QVERIFY(!form.NextPageButton->isEnabled());

    const QString sizeAt95 = form.sroz1->text();
    QVERIFY2(sizeAt95.startsWith("File Size : ") && sizeAt95.endsWith(" kB"), qPrintable(sizeAt95));
    form.squ1->setValue(57);
    QVERIFY(form.sroz1->text() != sizeAt95);
    QCOMPARE(form.squal1->text(), QString("57%"));

    Answer(Out("web.jpg"));
    form.SaveButton->click();
    const QByteArray file = Slurp(Out("web.jpg"));
    QCOMPARE(file, form.PreviewFile());
    TBitmap32 written;
    DecodeImageFile(Out("web.jpg").toStdString(), written);
    QCOMPARE(written.Width(), 600);
    QCOMPARE(written.Height(), 849);
    // JFIF: units 1 (inches), then the two densities, big-endian.
    QVERIFY(file.mid(6, 5) == QByteArray("JFIF\0", 5));
    QCOMPARE(int(file[13]), 1);
    QCOMPARE((uint8_t(file[14]) << 8) | uint8_t(file[15]), 96);
    QCOMPARE(main->DocumentsFolder, FHome->path() + "/out");

    form.CloseButton->click();
    QVERIFY(main->Document.UndoEnabled());
    QCOMPARE(main->Settings().ResizeWidth, 600);
    QCOMPARE(main->Settings().ResizeHeight, 849);
    QCOMPARE(main->Settings().ResizeQuality, 57);
  }

  // The page buttons move through the pages without changing the document's own page.
  void webPages() {
    auto main = Start();
    main->Document.SetPageCount(2);
    main->Document.SetCurrentPageIndex(0);
    main->Document.GetPages(1)->SetPageWidth(80);
    main->Document.GetPages(1)->SetPageHeight(50);
    TfrmExport form(main->Export());
    form.show();
    QVERIFY(!form.PriorPageButton->isEnabled());
    QVERIFY(form.NextPageButton->isEnabled());
    form.NextPageButton->click();
    QCOMPARE(form.PageIndex(), 1);
    QCOMPARE(form.PageNumberLabel->text(), QString("2"));
    QCOMPARE(form.FullRendering().Width(), 945);
    QVERIFY(form.PriorPageButton->isEnabled());
    QVERIFY(!form.NextPageButton->isEnabled());
    QCOMPARE(main->Document.CurrentPageIndex(), 0);
  }

  // The menus reach the commands.
  void theMenus() {
    auto main = Start();
    for (const char* name : {"mniN300DPI1", "mniN600DPI1", "mniN1200DPI1", "C1", "mniN300DPI", "mniN600DPI",
                             "mniN1200DPI", "CmykExport1", "mniN300DPi3", "mniN600DPI3", "mniSavetoWeb1",
                             "mniN300DPI2", "mniN600DPI2", "CmykExport2"})
      QVERIFY2(main->findChild<QAction*>(name), name);
    QVERIFY(main->Project().mniFile1->actions().contains(main->Export().mniExportAsImage1->menuAction()));
    auto* button = main->findChild<QToolButton*>("ToolButton1");
    QVERIFY(button && button->menu() == main->Export().pmSaveAs);
    Answer(Out("menu.png"));
    main->findChild<QAction*>("mniN300DPi3")->trigger();
    QVERIFY(QFile::exists(Out("menu.png")));
  }
};

}  // namespace export_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.Export, orv::test::RunAppTest<orv::test::export_qtest::ExportTest>);

#include "export_qtest.moc"
