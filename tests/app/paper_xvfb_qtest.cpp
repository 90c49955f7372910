// The paper on a real X server (Xvfb): a card turned to the 13 x 18 format standing,
// with the settings tab's paper controls and the paper dialog over the shipped list, as
// the server shows them (written to ORVELLE_PAPER_SHOT when that names a file, which is
// how docs/paper.png is made).
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "app/paper/paper_controller.h"
#include "app/paper/paper_dialog.h"
#include "app/shell/main_window.h"
#include "tests/app/app_test_main.h"
#include "tests/app/card.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/screen_shot.h"

namespace orv::test {
namespace paper_xvfb_qtest {

class PaperOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  void theSettingsTabAndThePaperDialog() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 740);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    MakeCard(main.Document);
    main.Paper().sori2->click();
    main.Paper().sformat3->click();
    QCOMPARE(main.Document.PageWidth(), 127.0f);
    QCOMPARE(main.Paper().sPaperName->count(), 10);  // the shipped list, seeded on the first start

    TfrmPaper dialog(main.Paper(), &main);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.move(main.mapToGlobal(QPoint(main.width() - dialog.width() - 10, main.height() - dialog.height() - 30)));
    QCOMPARE(dialog.Model()->rowCount(), 10);
    QTest::qWait(400);

    const QImage shown = ShownOnScreen(main);
    const QByteArray shot = qgetenv("ORVELLE_PAPER_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));

    // The chosen format's button shows its picture bright, a released one faded.
    const auto darkest = [&](QToolButton* b) {
      const QRect r(b->mapTo(&main, QPoint(0, 0)), b->size());
      int least = 255;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x < r.left() + 30 && x <= r.right(); ++x)
          least = std::min(least, QColor(shown.pixel(x, y)).lightness());
      return least;
    };
    QVERIFY2(darkest(main.Paper().sformat3) + 40 < darkest(main.Paper().sformat1),
             qPrintable(QString("%1 %2").arg(darkest(main.Paper().sformat3)).arg(darkest(main.Paper().sformat1))));
    dialog.close();
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace paper_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.PaperOnAnXServer, orv::test::RunAppTest<orv::test::paper_xvfb_qtest::PaperOnAnXServer>);

#include "paper_xvfb_qtest.moc"
