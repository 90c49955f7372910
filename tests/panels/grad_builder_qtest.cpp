// The gradient builder driven through the mouse and its edits: markers added by a click,
// made current by hovering, dragged, edited and deleted, the ends' rules, the preset
// strip, and a run that writes the stops back into the effect.
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include "effects/effect_defaults.h"
#include "effects/gradient_effect.h"
#include "panels/colour/color_select.h"
#include "panels/gradient/grad_builder.h"
#include "qtbridge/thumbnail_view.h"
#include "tests/panels/colour_kit.h"
#include "tests/support/fake_panel_host.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace grad_builder_qtest {

namespace {

constexpr TColor Grey(int v) { return TColor(v | (v << 8) | (v << 16)); }

TColor32 OpacityStop(int opacity) {
  const uint8_t g = OpacityToGrey(opacity);
  return Color32(g, g, g);
}

std::vector<double> Positions(TdtpColorStopList& list) {
  std::vector<double> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetItems(i)->Position);
  return out;
}

std::vector<int> Locations(const StopBar& bar) {
  std::vector<int> out;
  for (int i = 0; i < bar.Count(); ++i) out.push_back(bar.Location(i));
  return out;
}

bool SameStartValues(const TGradientStartValues& a, const TGradientStartValues& b) {
  return a.Color1 == b.Color1 && a.Color2 == b.Color2 && a.Direction == b.Direction &&
         a.FillMethod == b.FillMethod && a.PaletteMethod == b.PaletteMethod && a.Preset == b.Preset;
}

QPoint Centre(TGradBar* bar, int index) { return bar->MarkerRect(index).center(); }

}  // namespace

class GradBuilderTest : public QObject {
  Q_OBJECT

  TFakePanelHost FHost;

private slots:
  // White to black, opaque, with both bars holding just their ends; every stop control
  // starts disabled, and showing makes the colour "FirstPoint" current.
  void aNewBuilderRunsWhiteToBlackOpaque() {
    TGradBuilder b(&FHost);
    QCOMPARE(FHost.Translations.back().Section, QString("gradbuild"));
    QCOMPARE(b.windowTitle(), QString("Gradient builder"));
    QCOMPARE(b.size(), QSize(532, 544));
    for (QWidget* w : std::initializer_list<QWidget*>{b.slcolor1, b.scolorsel1, b.DeleteColorStop, b.slopacity1, b.sopacity1, b.DeleteOpacityStop})
      QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(b.sopacity1->value(), 100);

    b.show();
    QCOMPARE(b.ColorBar().Count(), 2);
    QCOMPARE(b.OpacityBar().Count(), 2);
    QCOMPARE(b.Preview().Pixel(0, 25), Color32(255, 255, 255));
    QCOMPARE(b.Preview().Pixel(399, 25), Color32(0, 0, 0));
    QCOMPARE(b.Preview().Pixel(200, 10) >> 24, 255u);
    QCOMPARE(b.CurrentBar(), &b.ColorBar());
    QCOMPARE(b.CurrentIndex(), b.ColorBar().FirstPoint());
    QVERIFY(b.scolorsel1->isEnabled());
    QCOMPARE(b.scolorsel1->ColorValue(), clWhite);
    QVERIFY(!b.slcolor1->isEnabled());
    QVERIFY(!b.DeleteColorStop->isEnabled());
  }

  // A click on the empty part of a bar adds a stop where it was, current at once: white
  // on the colour bar, opacity 100 on the opacity bar.
  void aClickAddsAStopThatBecomesCurrent() {
    TGradBuilder b(&FHost);
    b.show();
    QTest::mouseClick(b.ColorStopBar, Qt::LeftButton, {}, QPoint(100, 13));
    QCOMPARE(b.ColorBar().Count(), 3);
    QCOMPARE(b.CurrentBar(), &b.ColorBar());
    QCOMPARE(b.CurrentIndex(), 2);
    QCOMPARE(b.ColorBar().Point(2).Color, clWhite);
    QCOMPARE(b.slcolor1->value(), 25);
    QVERIFY(b.slcolor1->isEnabled());
    QVERIFY(b.DeleteColorStop->isEnabled());
    QCOMPARE(b.ColorSegments().size(), size_t(3));

    QTest::mouseClick(b.OpacityStopBar, Qt::LeftButton, {}, QPoint(300, 13));
    QCOMPARE(b.OpacityBar().Count(), 3);
    QCOMPARE(b.CurrentBar(), &b.OpacityBar());
    QCOMPARE(b.slopacity1->value(), 75);
    QCOMPARE(b.sopacity1->value(), 100);
    QVERIFY(b.DeleteOpacityStop->isEnabled());
    QVERIFY(!b.DeleteColorStop->isEnabled());
    QVERIFY(!b.scolorsel1->isEnabled());
  }

  // Hovering without a button makes a marker current; a press and a 40-pixel move drag
  // an inner marker by Location 10; the ends never move.
  void hoverMakesCurrentAndADragMovesTheMarker() {
    TdtpGradientEffect effect;
    effect.ColorStops().AddStop(0xFFFFFFFF, 0);
    effect.ColorStops().AddStop(0xFFFF0000, 0.5);
    effect.ColorStops().AddStop(0xFF000000, 1);
    TGradBuilder b(&FHost);
    b.LoadEffect(effect);
    b.show();
    const int inner = 2;
    QCOMPARE(b.ColorBar().Location(inner), 50);

    QTest::mouseMove(b.OpacityStopBar, Centre(b.OpacityStopBar, b.OpacityBar().LastPoint()));
    QCOMPARE(b.CurrentBar(), &b.OpacityBar());
    QCOMPARE(b.CurrentIndex(), b.OpacityBar().LastPoint());
    QVERIFY(b.sopacity1->isEnabled());
    QVERIFY(!b.slopacity1->isEnabled());

    const QPoint from = Centre(b.ColorStopBar, inner);
    QTest::mouseMove(b.ColorStopBar, from);
    QCOMPARE(b.CurrentBar(), &b.ColorBar());
    QCOMPARE(b.CurrentIndex(), inner);
    QTest::mousePress(b.ColorStopBar, Qt::LeftButton, {}, from);
    QTest::mouseMove(b.ColorStopBar, from + QPoint(40, 0));
    QTest::mouseRelease(b.ColorStopBar, Qt::LeftButton, {}, from + QPoint(40, 0));
    QCOMPARE(b.ColorBar().Location(inner), 60);
    QCOMPARE(b.slcolor1->value(), 60);
    QVERIFY(!b.Dragging());
    QCOMPARE(b.ColorSegments()[0].Width, uint16_t(240));

    const int last = b.ColorBar().LastPoint();
    const QPoint end = Centre(b.ColorStopBar, last);
    QTest::mousePress(b.ColorStopBar, Qt::LeftButton, {}, end);
    QTest::mouseMove(b.ColorStopBar, end - QPoint(60, 0));
    QTest::mouseRelease(b.ColorStopBar, Qt::LeftButton, {}, end - QPoint(60, 0));
    QCOMPARE(b.ColorBar().Point(last).Left, 400);
    QCOMPARE(b.ColorBar().Count(), 3);

    // Dragged far past "LastPoint", the marker stays inside it.
    const QPoint again = Centre(b.ColorStopBar, inner);
    QTest::mousePress(b.ColorStopBar, Qt::LeftButton, {}, again);
    QTest::mouseMove(b.ColorStopBar, again + QPoint(300, 0));
    QTest::mouseRelease(b.ColorStopBar, Qt::LeftButton, {}, again + QPoint(300, 0));
    QCOMPARE(b.ColorBar().Point(inner).Left, 399);
  }

  // The edits of the current marker: Opacity 50 is grey 127 and shows 50 again, a
  // Location of 100 is held inside the ends, the colour button recolours, and an end's
  // opacity changes while its Location stays disabled.
  void theEditsChangeTheCurrentMarker() {
    TGradBuilder b(&FHost);
    b.show();
    QTest::mouseClick(b.OpacityStopBar, Qt::LeftButton, {}, QPoint(200, 13));
    const int inner = b.CurrentIndex();
    b.sopacity1->setValue(50);
    QCOMPARE(b.OpacityBar().Point(inner).Color, Grey(127));
    b.SetCurrent(&b.OpacityBar(), b.OpacityBar().FirstPoint());
    b.ShowOpacityPoint();
    b.SetCurrent(&b.OpacityBar(), inner);
    b.ShowOpacityPoint();
    QCOMPARE(b.sopacity1->value(), 50);
    QCOMPARE(b.Preview().Pixel(200, 0) >> 24, 128u);

    b.slopacity1->setValue(100);
    QCOMPARE(b.OpacityBar().Point(inner).Left, 399);
    QCOMPARE(b.slopacity1->value(), 99);
    for (const TsGradPie& s : b.OpacitySegments()) QVERIFY(s.Width <= 397);

    b.SetCurrent(&b.OpacityBar(), b.OpacityBar().FirstPoint());
    b.ShowOpacityPoint();
    QVERIFY(b.sopacity1->isEnabled());
    QVERIFY(!b.slopacity1->isEnabled());
    QVERIFY(!b.DeleteOpacityStop->isEnabled());
    b.sopacity1->setValue(40);
    QCOMPARE(GreyToOpacity(b.OpacityBar().Point(b.OpacityBar().FirstPoint()).Color), 40);

    b.SetCurrent(&b.ColorBar(), b.ColorBar().LastPoint());
    b.ShowColorPoint();
    b.scolorsel1->SetColorValue(clRed);
    emit b.scolorsel1->OnChange();
    QCOMPARE(b.ColorBar().Point(b.ColorBar().LastPoint()).Color, clRed);
    QCOMPARE(b.Preview().Pixel(399, 0) & 0xFFFFFF, 0xFF0000u);
  }

  // "Change color" runs the builder's own colour dialog on the marker's colour: OK
  // recolours the marker and the button, Cancel leaves both.
  void changeColorRecoloursTheMarker() {
    TGradBuilder b(&FHost);
    b.show();
    QTest::mouseClick(b.ColorStopBar, Qt::LeftButton, {}, QPoint(120, 13));
    const int inner = b.CurrentIndex();
    WhenShown<TsColorDialogFormEx>([](TsColorDialogFormEx* f) {
      QCOMPARE(f->sEditHex->text(), "FFFFFF");
      f->sEditHex->setText("336699");
      f->OkButton->click();
    });
    b.Changecolor1->trigger();
    QCOMPARE(Hex(b.ColorBar().Point(inner).Color), "336699");
    QCOMPARE(Hex(b.scolorsel1->ColorValue()), "336699");
    QCOMPARE(b.Preview().Pixel(120, 0), Color32(0x33, 0x66, 0x99));
    WhenShown<TsColorDialogFormEx>([](TsColorDialogFormEx* f) {
      f->sEditHex->setText("000000");
      f->CancelButton->click();
    });
    b.Changecolor1->trigger();
    QCOMPARE(Hex(b.ColorBar().Point(inner).Color), "336699");
  }

  // Deleting two inner stops leaves the others in their order; the ends are not
  // deletable by the button or the popup.
  void deletingInnerStopsKeepsTheOthers() {
    TdtpGradientEffect effect;
    for (double p : {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}) effect.ColorStops().AddStop(0xFF000000 | uint32_t(p * 200), p);
    TGradBuilder b(&FHost);
    b.LoadEffect(effect);
    b.show();
    QCOMPARE(Locations(b.ColorBar()), (std::vector<int>{0, 100, 20, 40, 60, 80}));

    b.pmGradientMenuPopup();
    QVERIFY(!b.Delete1->isEnabled());
    QVERIFY(!b.DeleteColorStop->isEnabled());
    b.sBitBtn1Click();
    QCOMPARE(b.ColorBar().Count(), 6);

    QTest::mouseMove(b.ColorStopBar, Centre(b.ColorStopBar, 3));
    b.pmGradientMenuPopup();
    QVERIFY(b.Delete1->isEnabled());
    QTest::mouseClick(b.DeleteColorStop, Qt::LeftButton);
    QCOMPARE(b.CurrentBar(), nullptr);
    QVERIFY(!b.DeleteColorStop->isEnabled());
    QTest::mouseMove(b.ColorStopBar, Centre(b.ColorStopBar, 4));  // the 80 now
    b.Delete1->trigger();
    QCOMPARE(Locations(b.ColorBar()), (std::vector<int>{0, 100, 20, 60}));
    QCOMPARE(b.ColorSegments().size(), size_t(4));
  }

  // OK writes both lists back, the last stop at 0.9925, end opacities of 40 and 60 as
  // they were, and builds the palette again; Cancel leaves the effect alone.
  void aRunWritesTheStopsBackOnOk() {
    TdtpGradientEffect effect;
    effect.SetPaletteMethod(pmStops);
    effect.ColorStops().AddStop(0xFFFF0000, 0);
    effect.ColorStops().AddStop(0xFF0000FF, 1);
    effect.AlphaStops().AddStop(OpacityStop(40), 0);
    effect.AlphaStops().AddStop(OpacityStop(60), 1);

    auto answer = [](bool ok) {
      QTimer::singleShot(0, [ok] {
        auto* b = qobject_cast<TGradBuilder*>(QApplication::activeModalWidget());
        QVERIFY(b);
        QCOMPARE(b->ColorBar().Count(), 2);
        QTest::mouseClick(ok ? b->OkButton : b->CancelButton, Qt::LeftButton);
      });
    };
    answer(false);
    QVERIFY(!RunGradBuilder(FHost, effect, nullptr));
    QCOMPARE(Positions(effect.ColorStops()), (std::vector<double>{0, 1}));

    answer(true);
    QVERIFY(RunGradBuilder(FHost, effect, nullptr));
    QCOMPARE(Positions(effect.ColorStops()), (std::vector<double>{0, 0.9925}));
    QCOMPARE(effect.ColorStops().GetItems(0)->Color, 0xFFFF0000u);
    QCOMPARE(effect.ColorStops().GetItems(1)->Color, 0xFF0000FFu);
    QCOMPARE(GreyToOpacity(Color32ToColor(effect.AlphaStops().GetItems(0)->Color)), 40);
    QCOMPARE(GreyToOpacity(Color32ToColor(effect.AlphaStops().GetItems(1)->Color)), 60);
    QCOMPARE(effect.PaletteMethod(), pmStops);
  }

  // A thumbnail of the strip loads its preset (the name with ".vlg" for ".jpg") into a
  // temporary effect, here filled by a loader of the test's, and the bars take its
  // stops. Two colours and "Rainbow" give the ends the two colours; a preset that
  // fails leaves the bars; no start value of a new gradient changes.
  void theStripLoadsAPresetsStops() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("gradients"));
    QImage thumb(102, 102, QImage::Format_RGB32);
    thumb.fill(Qt::darkCyan);
    for (const char* name : {"a_stops", "b_two", "c_rainbow", "d_missing"})
      QVERIFY(thumb.save(dir.filePath(QString("gradients/%1.jpg").arg(name)), "JPG"));
    FHost.SetProgramFolder(dir.path().toStdString());

    // A remembered setter on a gradient outside any preview does change the start
    // values, so what follows shows the builder putting them back.
    const TGradientStartValues before = EffectStartValues().Gradient;
    {
      TdtpGradientEffect probe;
      probe.SetDirection(8);
      QVERIFY(!SameStartValues(EffectStartValues().Gradient, before));
      EffectStartValues().Gradient = before;
    }

    std::vector<std::string> asked;
    TGradBuilder b(&FHost);
    b.PresetLoader = [&](const std::string& file, TdtpGradientEffect& e) {
      asked.push_back(file);
      e.ColorStops().Clear();
      e.AlphaStops().Clear();
      e.SetDirection(8);
      e.SetFillMethod(3);
      e.SetColor1(0xFFC00000);
      e.SetColor2(0xFF0000A0);
      if (file.find("a_stops") != std::string::npos) {
        e.SetPaletteMethod(pmStops);
        e.ColorStops().AddStop(0xFF00FF00, 0);
        e.ColorStops().AddStop(0xFFFF00FF, 0.25);
        e.ColorStops().AddStop(0xFF00FFFF, 1);
        e.AlphaStops().AddStop(OpacityStop(100), 0);
        e.AlphaStops().AddStop(OpacityStop(50), 0.5);
        e.AlphaStops().AddStop(OpacityStop(20), 0.75);
        e.AlphaStops().AddStop(OpacityStop(0), 1);
      } else if (file.find("b_two") != std::string::npos) {
        e.SetPaletteMethod(pmTwoColors);
      } else if (file.find("c_rainbow") != std::string::npos) {
        e.SetPreset(gpRainbow);
        e.SetPaletteMethod(pmPreset);
      } else {
        return false;
      }
      return true;
    };
    b.show();
    QCOMPARE(b.ImageEnMGrad2->Count(), 4);
    QVERIFY(FHost.SkinnedViews > 0);

    auto click = [&](int index) {
      QTest::mouseClick(b.ImageEnMGrad2->viewport(), Qt::LeftButton, {}, b.ImageEnMGrad2->ItemRect(index).center());
    };
    click(0);
    QCOMPARE(QString::fromStdString(asked.back()), dir.filePath("gradients/a_stops.vlg"));
    QCOMPARE(Locations(b.ColorBar()), (std::vector<int>{0, 100, 25}));
    QCOMPARE(b.ColorBar().Point(b.ColorBar().FirstPoint()).Color, clLime);
    QCOMPARE(Locations(b.OpacityBar()), (std::vector<int>{0, 100, 50, 75}));
    QCOMPARE(GreyToOpacity(b.OpacityBar().Point(3).Color), 20);
    QCOMPARE(GreyToOpacity(b.OpacityBar().Point(b.OpacityBar().LastPoint()).Color), 0);
    QCOMPARE(b.CurrentBar(), &b.ColorBar());
    QCOMPARE(b.CurrentIndex(), b.ColorBar().FirstPoint());
    QVERIFY(SameStartValues(EffectStartValues().Gradient, before));
    // The builder's picture, for a person to look at, when the variable names a file.
    if (const QString shot = qEnvironmentVariable("ORVELLE_GRADBUILDER_SHOT"); !shot.isEmpty())
      QVERIFY(b.grab().save(shot));

    for (int index : {1, 2}) {
      click(index);
      QCOMPARE(b.ColorBar().Count(), 2);
      QCOMPARE(b.ColorBar().Point(b.ColorBar().FirstPoint()).Color, Color32ToColor(0xFFC00000));
      QCOMPARE(b.ColorBar().Point(b.ColorBar().LastPoint()).Color, Color32ToColor(0xFF0000A0));
      QCOMPARE(b.OpacityBar().Count(), 2);
      QCOMPARE(GreyToOpacity(b.OpacityBar().Point(0).Color), 100);
      QCOMPARE(GreyToOpacity(b.OpacityBar().Point(1).Color), 100);
    }

    // After a failing preset the bars stay, and the edits still answer.
    click(3);
    QCOMPARE(asked.size(), size_t(4));
    QCOMPARE(b.ColorBar().Count(), 2);
    QTest::mouseClick(b.ColorStopBar, Qt::LeftButton, {}, QPoint(200, 13));
    QCOMPARE(b.ColorBar().Count(), 3);
    QCOMPARE(b.CurrentIndex(), 2);
    QVERIFY(SameStartValues(EffectStartValues().Gradient, before));
  }
};

}  // namespace grad_builder_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.GradBuilder, orv::test::RunQtTestMain<orv::test::grad_builder_qtest::GradBuilderTest>);
#include "grad_builder_qtest.moc"
