// The web export's dialog on a real X server (Xvfb): the preview of a card on the
// window's colour with its soft shadow, as the server shows it (written to
// ORVELLE_WEB_EXPORT_SHOT when that names a file, which is how docs/web-export.png is
// made).
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "app/output/export_controller.h"
#include "app/output/web_export.h"
#include "app/shell/main_window.h"
#include "tests/app/app_test_main.h"
#include "tests/app/card.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/screen_shot.h"

namespace orv::test {
namespace export_xvfb_qtest {

class ExportOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  void theWebExportShowsThePreviewWithItsShadow() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 720);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    MakeCard(main.Document);
    TfrmExport form(main.Export());
    form.setGeometry(main.geometry());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.sdwidth->setValue(600);
    form.squ1->setValue(80);
    QTest::qWait(300);

    const QImage shown = ShownOnScreen(form);
    const QByteArray shot = qgetenv("ORVELLE_WEB_EXPORT_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));

    // The picture's top left corner on the screen; the shadow shows below its bottom
    // edge and right of its right edge, darker than the window's colour further out.
    const QPoint origin = form.impreview2->mapTo(&form, QPoint(24, 24));
    const int w = form.Preview().Width(), h = form.Preview().Height();
    QCOMPARE(w, 600);
    const QColor window = form.sPanel2->palette().window().color();
    const auto lightness = [&](int x, int y) { return QColor(shown.pixel(x, y)).lightness(); };
    const int below = lightness(origin.x() + w / 2, origin.y() + h + 4);
    const int right = lightness(origin.x() + w + 4, origin.y() + h / 2);
    QVERIFY2(below < window.lightness() - 20, qPrintable(QString("below %1, window %2").arg(below).arg(window.lightness())));
    QVERIFY2(right < window.lightness() - 20, qPrintable(QString("right %1").arg(right)));
    // The preview itself: the card's photo, not the window's colour.
    QVERIFY(QColor(shown.pixel(origin.x() + w / 4, origin.y() + h / 3)) != window);
    form.close();
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace export_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.ExportOnAnXServer, orv::test::RunAppTest<orv::test::export_xvfb_qtest::ExportOnAnXServer>);

#include "export_xvfb_qtest.moc"
