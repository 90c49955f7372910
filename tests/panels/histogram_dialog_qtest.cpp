// The histogram dialog: the counts of the bound shape, the boxes that hide a series
// without counting again, and Auto-Levels adding and removing its effect, before a
// final CMYK proof, never touching the effects already there.
#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include <array>
#include <memory>

#include "effects/cmyk_effect.h"
#include "effects/colour_effects.h"
#include "effects/filter_effects.h"
#include "engine/page.h"
#include "panels/histogram_dialog.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/fake_panel_host.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace histogram_dialog_qtest {

class HistogramDialogTest : public QObject {
  Q_OBJECT

  TFakePanelHost FHost;

  TdtpRectangleShape* RedSquare(float side) {
    auto shape = std::make_unique<TdtpRectangleShape>();
    shape->SetDocBounds(10, 10, side, side);
    shape->SetFillColor(TColorFromBits(0x0000FF));
    shape->SetUseOutline(false);
    TdtpRectangleShape* s = shape.get();
    FHost.Doc.CurrentPage()->AddShape(std::move(shape));
    FHost.Doc.ClearUndo();
    return s;
  }

private slots:
  void initTestCase() { RegisterShapeKinds(); }

  // The bound shape's counts fill the chart; a channel box hides its bars without a
  // second count, and the dialog reads its texts from its own section.
  void countsTheShapeAndHidesASeriesWithoutRecounting() {
    TfmHistogram dialog(&FHost);
    QCOMPARE(FHost.Translations.back().Section, QString("fmhistogram"));
    QCOMPARE(dialog.windowTitle(), QString("Histogram"));
    QCOMPARE(dialog.size(), QSize(393, 289));
    dialog.AnalyzeShape(RedSquare(10));
    QVERIFY(dialog.Chart1->HasBars());
    QVERIFY(dialog.chbAutoLevels->isEnabled());
    QCOMPARE(dialog.Histogram().Red[255], 100u);
    QCOMPARE(dialog.Histogram().Gray[255], 23u);
    QCOMPARE(dialog.Histogram().Gray[0], 76u);

    dialog.show();
    // The dialog's picture, for a person to look at, when the variable names a file.
    if (const QString shot = qEnvironmentVariable("ORVELLE_HISTOGRAM_SHOT"); !shot.isEmpty())
      QVERIFY(dialog.grab().save(shot));
    QTest::mouseClick(dialog.chbRed, Qt::LeftButton);
    QVERIFY(!dialog.Chart1->SeriesVisible(THistogramChart::srRed));
    QVERIFY(dialog.Chart1->SeriesVisible(THistogramChart::srGray));
    QCOMPARE(dialog.AnalyzeCount(), 1);
    QTest::mouseClick(dialog.chbRed, Qt::LeftButton);
    QVERIFY(dialog.Chart1->SeriesVisible(THistogramChart::srRed));
  }

  void aShapeWithoutAChainHasNoAutoLevels() {
    TfmHistogram dialog;
    auto plain = MakeFill(0, 0, 20, 20);
    dialog.AnalyzeShape(plain.get());
    QVERIFY(!dialog.chbAutoLevels->isEnabled());
    QVERIFY(dialog.Chart1->HasBars());
  }

  // On, off, on: one effect added, removed, added anew, counting again each time; the
  // blur already there stays first and the proof stays last.
  void autoLevelsAddsAndRemovesItsEffectBeforeTheProof() {
    TdtpRectangleShape* shape = RedSquare(10);
    TdtpEffect* blur = shape->AddEffectOfClass(EffectClassOf<TdtpBlurEffect>(), true);
    shape->AddEffectOfClass(EffectClassOf<TdtpCMYKEffect>(), true);
    TfmHistogram dialog(&FHost);
    dialog.AnalyzeShape(shape);
    dialog.show();
    const int counts[] = {3, 2, 3};
    for (int i = 0; i < 3; ++i) {
      QTest::mouseClick(dialog.chbAutoLevels, Qt::LeftButton);
      QCOMPARE(shape->EffectCount(), counts[i]);
      QCOMPARE(dialog.AnalyzeCount(), 2 + i);
      QCOMPARE(shape->GetEffects(0), blur);
      QCOMPARE(shape->GetEffects(shape->EffectCount() - 1)->ClassName(), std::string("TdtpCMYKEffect"));
      if (counts[i] == 3) QCOMPARE(shape->IndexOfEffect(dialog.AddedEffect()), 1);
    }
    QVERIFY(dialog.AddedEffect());
  }

  // A shape too small for one pixel gives no bars; its levels come from the empty grey
  // series as the levels rule gives them.
  void aShapeTooSmallToRenderShowsNothing() {
    TdtpRectangleShape* shape = RedSquare(0.3f);
    TfmHistogram dialog;
    dialog.AnalyzeShape(shape);
    QVERIFY(!dialog.Chart1->HasBars());
    dialog.SetAutoLevels(true);
    QVERIFY(dialog.AddedEffect());
    float brightness = 0, contrast = 1;
    LevelsFromHistogram(std::array<uint32_t, 256>{}, brightness, contrast);
    QCOMPARE(dialog.AddedEffect()->Brightness(), brightness);
    QCOMPARE(dialog.AddedEffect()->Contrast(), contrast);
  }
};

}  // namespace histogram_dialog_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.HistogramDialog,
                    orv::test::RunQtTestPlain<orv::test::histogram_dialog_qtest::HistogramDialogTest>);

#include "histogram_dialog_qtest.moc"
