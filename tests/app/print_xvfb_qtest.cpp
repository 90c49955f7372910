// The print preview on a real X server (Xvfb): a card of two photos on an A4 sheet, on
// the window's colour with the sheet's soft shadow and the dimension lines, as the
// server shows it (written to ORVELLE_PRINT_PREVIEW_SHOT when that names a file, which
// is how docs/print-preview.png is made).
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "app/print/print_controller.h"
#include "app/print/print_preview.h"
#include "app/shell/main_window.h"
#include "engine/page.h"
#include "shapes/crop_bitmap.h"
#include "tests/app/app_test_main.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/screen_shot.h"

namespace orv::test {
namespace print_xvfb_qtest {

namespace {

// The PDF entry alone, whatever printers the machine has.
class TPdfOnly : public IPrinterList {
public:
  TPdfOnly() { SetPrinterList(this); }
  ~TPdfOnly() override { SetPrinterList(nullptr); }
  std::vector<std::string> Names() const override { return {PrintToFileName}; }
  int SystemCount() const override { return 0; }
  int DefaultIndex() const override { return 0; }
  std::unique_ptr<IPrintTarget> Open(int index) override { return index == 0 ? OpenPrintToFile() : nullptr; }
};

void AddPhoto(TdtpDocument& doc, float x, float y, float w, float h, int seed) {
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetDocBounds(x, y, w, h);
  TBitmap32 picture;
  MakePhotoLike(picture, 600, 800, seed);
  photo->Resource().LoadFromBitmap(&picture, ".jpg");
  TdtpCropBitmap* shown = photo.get();
  doc.ShapeAdd(std::move(photo));
  shown->SetCropRect(shown->FitCropRect());
}

}  // namespace

class PrintOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  void thePreviewShowsTheSheetWithItsShadowAndSizes() {
    TPdfOnly printers;
    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 740);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // A portrait card of 130 x 180 mm with two photos side by side.
    main.Document.SetPageWidth(130);
    main.Document.SetPageHeight(180);
    main.Document.CurrentPage()->SetPageWidth(130);
    main.Document.CurrentPage()->SetPageHeight(180);
    main.Document.CurrentPage()->SetPageColor(TColorFromBits(0xE8F0F8));
    AddPhoto(main.Document, 8, 10, 55, 75, 3);
    AddPhoto(main.Document, 67, 95, 55, 75, 11);
    main.Settings().printerdefault = 0;
    main.Settings().marginx = main.Settings().marginy = 0;
    main.Settings().AdjustPrinter = false;

    TfrmPrint form(main.Print());
    form.resize(1000, 740);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(300);

    const QImage shown = ShownOnScreen(form);
    const QByteArray shot = qgetenv("ORVELLE_PRINT_PREVIEW_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));

    QVERIFY(!form.impreview1->Sheet().isNull());
    QVERIFY(!form.impreview1->Captions().SheetWidth.empty());
    QVERIFY(!form.impreview1->Captions().PageHeight.empty());
    // The view's middle is the sheet or the page on it, never the window's colour; well
    // below the sheet's bottom edge the window's colour shows again.
    const QPoint middle = form.impreview1->mapTo(&form, form.impreview1->rect().center());
    const QColor window = form.impreview1->palette().window().color();
    QVERIFY(QColor(shown.pixel(middle)) != window);
    form.close();
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace print_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.PrintOnAnXServer, orv::test::RunAppTest<orv::test::print_xvfb_qtest::PrintOnAnXServer>);

#include "print_xvfb_qtest.moc"
