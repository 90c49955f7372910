// The retouch workshop under the offscreen platform, driven through its controls and
// Qt mouse events: which settings each tool shows, the clone source and its message,
// paint in a blend mode, the undo history's step limit and byte cap, the brush file
// dialog, a drawn selection moved and resized, and what the photo frame's call reports
// back.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <random>

#include "panels/colour/color_select.h"
#include "panels/retouch/workshop.h"
#include "panels/retouch/workshop_call.h"
#include "panels/retouch/workshop_view.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_panel_host.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace workshop_qtest {

namespace {

// A picture whose every pixel differs from its neighbours, so a copy shows its offset.
void Ramp(TBitmap32& b, int w, int h) {
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(uint8_t(x * 3), uint8_t(y * 3), uint8_t(x + y)));
}

// QTest takes a null point for the widget's centre, so callers stay off the corner.
QPoint ViewPoint(TRDWorkshop& w, int x, int y) { return w.View()->PictureToView(QPointF(x + 0.5, y + 0.5)).toPoint(); }

void Click(TRDWorkshop& w, int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::mouseClick(w.View(), Qt::LeftButton, modifiers, ViewPoint(w, x, y));
}

// A drag with the left button held from one picture pixel to another, in two moves.
void Drag(TRDWorkshop& w, QPoint from, QPoint to) {
  QWidget* view = w.View();
  const QPoint a = ViewPoint(w, from.x(), from.y()), b = ViewPoint(w, to.x(), to.y());
  auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  };
  send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

template <class T> T* Child(QObject& root, const char* name) {
  T* child = root.findChild<T*>(name);
  if (!child) qFatal("no control %s", name);
  return child;
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Bits(), b.Bits(), size_t(a.PixelCount()) * 4) == 0;
}

}  // namespace

class WorkshopTest : public QObject {
  Q_OBJECT
private slots:
  void EraseOpensWithTheBrushAndItsThreeSettings() {
    TFakePanelHost host;
    TRDWorkshop w(host);
    TBitmap32 picture;
    Ramp(picture, 80, 60);
    w.SetPicture(picture);
    w.DownButton(3);
    w.show();
    QVERIFY(Child<QToolButton>(w, "tbtn_3")->isChecked());
    QVERIFY(Child<QToolButton>(w, "tbtn_er3")->isChecked());
    QVERIFY(Child<QWidget>(w, "ToolErase")->isVisibleTo(&w));
    QVERIFY(!Child<QWidget>(w, "ToolPaint")->isVisibleTo(&w));
    QVERIFY(!Child<QWidget>(w, "BoxWand")->isVisibleTo(&w));
    for (const char* shown : {"RowRadius", "RowFeather", "RowBrushKind"}) QVERIFY2(Child<QWidget>(w, shown)->isVisibleTo(&w), shown);
    for (const char* hidden : {"RowOpacity", "RowBlend", "LargeSteps", "RotateBrush", "PaintOnce", "AlphaEditing"})
      QVERIFY2(!Child<QWidget>(w, hidden)->isVisibleTo(&w), hidden);
    QCOMPARE(WorkshopState().ToolCode, int(rtErase));
    QCOMPARE(WorkshopState().Interaction, 1);
    // The wand shows its selection box with tolerance and mode; the lasso without them.
    QTest::mouseClick(Child<QToolButton>(w, "tbtn_er1"), Qt::LeftButton);
    QVERIFY(Child<QWidget>(w, "BoxWand")->isVisibleTo(&w));
    QVERIFY(Child<QWidget>(w, "RowTolerance")->isVisibleTo(&w));
    QCOMPARE(WorkshopState().Interaction, 3);
    QTest::mouseClick(Child<QToolButton>(w, "tbtn_er2"), Qt::LeftButton);
    QVERIFY(!Child<QWidget>(w, "RowTolerance")->isVisibleTo(&w));
    QVERIFY(!Child<QWidget>(w, "IEMagicWandMode1")->isVisibleTo(&w));
    QVERIFY(Child<QWidget>(w, "sSpeedButton1")->isVisibleTo(&w));
    QCOMPARE(WorkshopState().Interaction, 2);
    // Fill: the tolerance only.
    QTest::mouseClick(Child<QToolButton>(w, "tbtn_9"), Qt::LeftButton);
    QVERIFY(Child<QWidget>(w, "RowTolerance")->isVisibleTo(&w));
    // With ORVELLE_PANEL_SHOTS naming a folder, the workshop's picture goes there.
    if (const QByteArray shots = qgetenv("ORVELLE_PANEL_SHOTS"); !shots.isEmpty()) {
      w.resize(1000, 760);
      QTest::mouseClick(Child<QToolButton>(w, "tbtn_8"), Qt::LeftButton);
      Click(w, 40, 30);
      QApplication::processEvents();
      w.grab().save(QString::fromUtf8(shots) + "/workshop.png");
      QTest::mouseClick(Child<QToolButton>(w, "tbtn_9"), Qt::LeftButton);
    }
    for (const char* hidden : {"RowFeather2", "MagicWandMaxFilter1", "sSpeedButton1", "sBitBtn1", "sBitBtn3", "IEMagicWandMode1"})
      QVERIFY2(!Child<QWidget>(w, hidden)->isVisibleTo(&w), hidden);
  }

  void StrokeStepAndTransparencyComeFromTheControls() {
    TFakePanelHost host;
    TRDWorkshop w(host);
    w.DownButton(8);
    struct Case { int radius; bool large; int step; } cases[] = {{20, false, 3}, {1, false, 1}, {20, true, 40}};
    for (const auto& c : cases) {
      Child<QSpinBox>(w, "SpinEdit_BrushRadius")->setValue(c.radius);
      Child<QCheckBox>(w, "LargeSteps")->setChecked(c.large);
      QCOMPARE(w.StrokeStep(), c.step);
    }
    struct Opacity { int opacity, transparency; } opacities[] = {{100, 0}, {0, 255}, {50, 127}};
    for (const auto& o : opacities) {
      Child<QSpinBox>(w, "SpinEdit_BrushOpacity")->setValue(o.opacity);
      QCOMPARE(w.StrokeSettings().Transparency, o.transparency);
    }
    // The bar and its edit mirror each other.
    Child<QSlider>(w, "RadiusBar")->setValue(33);
    QCOMPARE(Child<QSpinBox>(w, "SpinEdit_BrushRadius")->value(), 33);
  }

  void CloneNeedsASourceThenCopiesFromTheOffset() {
    for (Qt::KeyboardModifier sourceKey : {Qt::AltModifier, Qt::ControlModifier}) {
      TFakePanelHost host;
      host.Constants["DialogClone"] = "Choose where to copy from first.";
      host.Constants["DialogClon2"] = "Hold Ctrl and click there.";
      TBitmap32 picture;
      Ramp(picture, 80, 60);
      TRDWorkshop w(host);
      w.SetPicture(picture);
      w.DownButton(2);
      w.show();
      Child<QSpinBox>(w, "SpinEdit_BrushRadius")->setValue(3);
      Click(w, 50, 40);
      QCOMPARE(int(host.Messages.size()), 1);
      QCOMPARE(host.Messages[0].Text, QString("Choose where to copy from first.\nHold Ctrl and click there."));
      QVERIFY(SamePixels(w.Picture(), picture));
      Click(w, 10, 12, sourceKey);
      QCOMPARE(w.CloneSource(), (TPoint{10, 12}));
      QVERIFY(SamePixels(w.Picture(), picture));
      Click(w, 50, 40);
      QCOMPARE(int(host.Messages.size()), 1);
      QCOMPARE(w.Picture().Pixel(50, 40), picture.Pixel(10, 12));
      // A later stroke keeps the offset.
      Click(w, 60, 30);
      QCOMPARE(w.Picture().Pixel(60, 30), picture.Pixel(20, 2));
      QVERIFY(w.PictureDiffers());
    }
  }

  void PaintInMultiplyGivesTheTablesValue() {
    TFakePanelHost host;
    TBitmap32 picture(40, 40);
    picture.Clear(Color32(100, 150, 200));
    TRDWorkshop w(host);
    w.SetPicture(picture);
    w.DownButton(8);
    w.show();
    Child<QComboBox>(w, "ComboBlend")->setCurrentIndex(5);
    QCOMPARE(Child<QComboBox>(w, "ComboBlend")->currentText(), QString("Multiply"));
    Child<TsColorSelectEx>(w, "ColorPaint")->SetColorValue(TColorFromBits(0x3264C8));  // R 200, G 100, B 50
    Click(w, 20, 20);
    QCOMPARE(w.Picture().Pixel(20, 20), Color32(78, 58, 39));
    QCOMPARE(w.Picture().Pixel(0, 0), Color32(100, 150, 200));  // past the radius of 20
    QVERIFY(Child<QPushButton>(w, "btn_undo")->isEnabled());
    QTest::mouseClick(Child<QPushButton>(w, "btn_undo"), Qt::LeftButton);
    QVERIFY(SamePixels(w.Picture(), picture));
  }

  void FiftyOneFillsKeepFiftySteps() {
    TFakePanelHost host;
    TBitmap32 picture(30, 20);
    picture.Clear(clWhite32);
    TRDWorkshop w(host);
    w.SetPicture(picture);
    w.show();
    QTest::mouseClick(Child<QToolButton>(w, "tbtn_9"), Qt::LeftButton);  // records a step of its own
    Child<QSpinBox>(w, "MagicWandTolerance1")->setValue(100);
    auto* colour = Child<TsColorSelectEx>(w, "ColorPaint");
    for (int i = 1; i <= 51; ++i) {
      colour->SetColorValue(TColorFromBits(uint32_t(i)));  // red i
      Click(w, 3, 3);
      QCOMPARE(int(RedComponent(w.Picture().Pixel(29, 19))), i);
    }
    auto* undo = Child<QPushButton>(w, "btn_undo");
    auto* redo = Child<QPushButton>(w, "btn_redo");
    QVERIFY(!redo->isEnabled());
    for (int i = 0; i < 50; ++i) {
      QVERIFY(undo->isEnabled());
      QTest::mouseClick(undo, Qt::LeftButton);
    }
    QCOMPARE(int(RedComponent(w.Picture().Pixel(0, 0))), 1);  // the state after the first fill
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    QTest::mouseClick(redo, Qt::LeftButton);
    QCOMPARE(int(RedComponent(w.Picture().Pixel(0, 0))), 2);
  }

  void TheByteCapKeepsOnlyTheNewestSteps() {
    // Noise with a comb of one colour joined along the top row: a fill of the comb
    // touches the whole picture's rectangle, so each step holds 4 MB of noise that
    // does not deflate.
    TBitmap32 picture(1000, 1000);
    std::mt19937 rng(11);
    for (int64_t i = 0; i < picture.PixelCount(); ++i) picture.Bits()[i] = rng() | 0xFF000000u;
    for (int x = 0; x < 1000; ++x) picture.SetPixel(x, 0, clBlack32);
    for (int y = 0; y < 1000; ++y)
      for (int x = 0; x < 1000; x += 50) picture.SetPixel(x, y, clBlack32);
    TFakePanelHost host;
    TRDWorkshop w(host);
    w.SetPicture(picture);
    w.History().SetByteCap(16 << 20);
    w.DownButton(9);
    w.show();
    Child<QSpinBox>(w, "MagicWandTolerance1")->setValue(0);
    auto* colour = Child<TsColorSelectEx>(w, "ColorPaint");
    const int fills = 8;
    for (int i = 1; i <= fills; ++i) {
      colour->SetColorValue(TColorFromBits(uint32_t(i)));
      Click(w, 0, 500);  // on the comb's first tooth
      QCOMPARE(int(RedComponent(w.Picture().Pixel(950, 999))), i);
      QVERIFY(w.History().Bytes() <= (16 << 20));
    }
    QVERIFY(w.History().UndoCount() >= 2);
    QVERIFY(w.History().UndoCount() < fills);
    auto* undo = Child<QPushButton>(w, "btn_undo");
    int undone = 0;
    while (undo->isEnabled() && undone < fills) {
      QTest::mouseClick(undo, Qt::LeftButton);
      ++undone;
      QVERIFY(w.History().Bytes() <= (16 << 20));
    }
    QVERIFY(undone < fills);
    QCOMPARE(int(RedComponent(w.Picture().Pixel(950, 999))), fills - undone);
    QCOMPARE(w.Picture().Pixel(1, 1), picture.Pixel(1, 1));  // the noise is whole
  }

  void BrushFromFileCancelledGoesBackToDefault() {
    TFakePanelHost host;
    host.SetProgramFolder("/opt/orvelle");
    TFakePictureDialogs dialogs;  // no answers: the dialog is cancelled
    TRDWorkshop w(host);
    w.DownButton(5);
    w.show();
    Child<QRadioButton>(w, "RadioBrush2")->click();
    QCOMPARE(int(dialogs.OpenFolders.size()), 1);
    QCOMPARE(dialogs.OpenFolders[0], std::string("/opt/orvelle/brushes"));
    QVERIFY(Child<QRadioButton>(w, "RadioBrush1")->isChecked());
    QVERIFY(w.StrokeSettings().Brush.Empty());
  }

  // A drawn rectangle is dragged by its inside and resized by its bottom right handle;
  // Apply and Invert then take it where it went.
  void ADrawnSelectionMovesAndResizes() {
    TFakePanelHost host;
    TBitmap32 picture;
    Ramp(picture, 80, 60);
    TRDWorkshop w(host);
    w.SetPicture(picture);
    w.DownButton(3);
    w.DownERButton(4);
    w.show();
    Child<QSpinBox>(w, "sEdit1")->setValue(0);  // no feather: the mask's values are 0 and 255
    Drag(w, {10, 10}, {29, 19});
    QCOMPARE(w.Selection().Bounds(), (TRect{10, 10, 30, 20}));
    Drag(w, {15, 15}, {35, 25});  // inside: moved by (20, 10)
    QCOMPARE(w.Selection().Bounds(), (TRect{30, 20, 50, 30}));
    QCOMPARE(int(w.Selection().Value(12, 12)), 0);
    QCOMPARE(int(w.Selection().Value(40, 25)), 255);
    Drag(w, {50, 30}, {60, 40});  // the bottom right handle
    QCOMPARE(w.Selection().Bounds(), (TRect{30, 20, 60, 40}));
    QCOMPARE(int(w.Selection().Value(59, 39)), 255);
    QTest::mouseClick(Child<QPushButton>(w, "sSpeedButton1"), Qt::LeftButton);  // Apply
    QCOMPARE(int(AlphaComponent(w.Picture().Pixel(55, 35))), 0);
    QCOMPARE(int(AlphaComponent(w.Picture().Pixel(15, 15))), 255);
    QTest::mouseClick(Child<QPushButton>(w, "sBitBtn1"), Qt::LeftButton);  // Invert
    QCOMPARE(int(w.Selection().Value(55, 35)), 0);
    QCOMPARE(int(w.Selection().Value(15, 15)), 255);
    // A click inside without a drag still removes the selection.
    QTest::mouseClick(Child<QPushButton>(w, "sBitBtn3"), Qt::LeftButton);  // Deselect
    Drag(w, {5, 5}, {20, 20});
    QVERIFY(w.Selection().HasSelection());
    Click(w, 10, 10);
    QVERIFY(!w.Selection().HasSelection());
    // The rotate check box reaches the stroke's settings.
    Child<QCheckBox>(w, "RotateBrush")->setChecked(true);
    QVERIFY(w.StrokeSettings().RotateBrush);
  }

  void TheCallReportsAChangeOnlyWhenThePixelsDiffer() {
    TFakePanelHost host;
    TBitmap32 picture;
    Ramp(picture, 60, 40);
    TBitmap32 before;
    before.Assign(picture);
    // OK after pressing fill, with nothing filled: no change, the picture untouched.
    QTimer::singleShot(0, [] {
      auto* w = qobject_cast<TRDWorkshop*>(QApplication::activeModalWidget());
      QVERIFY(w);
      QVERIFY(Child<QToolButton>(*w, "tbtn_1")->isChecked());
      QTest::mouseClick(Child<QToolButton>(*w, "tbtn_9"), Qt::LeftButton);
      QVERIFY(w->History().CanUndo());
      QTest::mouseClick(Child<QPushButton>(*w, "btn_ok"), Qt::LeftButton);
    });
    QVERIFY(!WorkshopRun()(picture, 1, host, nullptr));
    QVERIFY(SamePixels(picture, before));

    // An edit, then Exit: no change either.
    QTimer::singleShot(0, [] {
      auto* w = qobject_cast<TRDWorkshop*>(QApplication::activeModalWidget());
      QVERIFY(w);
      Click(*w, 5, 5);
      QVERIFY(w->PictureDiffers());
      QTest::mouseClick(Child<QPushButton>(*w, "Exit1"), Qt::LeftButton);
    });
    QVERIFY(!WorkshopRun()(picture, 9, host, nullptr));
    QVERIFY(SamePixels(picture, before));

    // An erase stroke, then OK: the picture holds layer 1.
    TBitmap32 edited;
    QTimer::singleShot(0, [&edited] {
      auto* w = qobject_cast<TRDWorkshop*>(QApplication::activeModalWidget());
      QVERIFY(w);
      QVERIFY(w->isMaximized());
      QVERIFY(Child<QToolButton>(*w, "tbtn_er3")->isChecked());
      Click(*w, 30, 20);
      edited.Assign(w->Picture());
      QTest::mouseClick(Child<QPushButton>(*w, "btn_ok"), Qt::LeftButton);
    });
    QVERIFY(WorkshopRun()(picture, 3, host, nullptr));
    QCOMPARE(int(AlphaComponent(picture.Pixel(30, 20))), 0);
    QVERIFY(SamePixels(picture, edited));
  }
};

}  // namespace workshop_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.Workshop, orv::test::RunQtTestMain<orv::test::workshop_qtest::WorkshopTest>);
#include "workshop_qtest.moc"
