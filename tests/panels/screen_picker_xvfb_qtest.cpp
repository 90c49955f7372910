// The eyedropper on a real X server started with a white root (-wr): a point outside
// every window of ours reads white, and a window of ours painted #336699 reads 336699.
// Our own windows hold no white root, so the copy came from the server.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "panels/colour/color_panel.h"
#include "tests/panels/colour_kit.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace screen_picker_xvfb_qtest {

class ScreenPickerOnAnXServer : public QObject {
  Q_OBJECT
private slots:
  void picksWhatTheServerShows() {
    QCOMPARE(QGuiApplication::platformName(), "xcb");
    QWidget patch(nullptr, Qt::FramelessWindowHint);
    patch.setAutoFillBackground(true);
    QPalette colours;
    colours.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    patch.setPalette(colours);
    patch.setGeometry(400, 300, 120, 80);
    patch.show();
    TsColorPanel panel;
    panel.setWindowFlag(Qt::FramelessWindowHint);
    panel.move(20, 20);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&patch));
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTest::qWait(300);

    const QPoint outside(900, 700), onPatch = patch.mapToGlobal(QPoint(60, 40));
    for (const auto& [at, expected] : {std::pair{outside, QString("FFFFFF")}, std::pair{onPatch, QString("336699")}}) {
      WhenShown<TScreenForm>([at = at](TScreenForm* picker) {
        QTest::qWait(100);
        MouseAt(picker, QEvent::MouseButtonPress, picker->mapFromGlobal(at));
        MouseAt(picker, QEvent::MouseButtonRelease, picker->mapFromGlobal(at));
      });
      panel.sSpeedButton1->click();
      QCOMPARE(Hex(panel.Color()), expected);
    }
  }
};

}  // namespace screen_picker_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.ScreenPickerOnAnXServer,
                    orv::test::RunQtTestMain<orv::test::screen_picker_xvfb_qtest::ScreenPickerOnAnXServer>);
#include "screen_picker_xvfb_qtest.moc"
