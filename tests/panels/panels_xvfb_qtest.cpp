// The panels in the maximised main window on a real X server (Xvfb): what the server
// shows is what the window drew. With ORVELLE_PANEL_SHOTS naming a folder, each picture
// is written there under its name (shape-frame.png: a rectangle selected, its frame on
// the Shape tab; colour-dialog.png: the colour dialog over the window; photo-frame.png: a
// photo selected, its frame on the Shape tab; effect-chain.png: a photo's effects on the
// Effect tab with the selected one's editor; effect-editor.png: a photo's shadow editor
// with its knob on the Effect tab; gradient-builder.png: the gradient builder over the
// window, on the stops of a shape's gradient), which is how the
// pictures in docs/ are made. A later panel adds a slot that sets its scene up and calls
// CheckAndShoot.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "app/shell/frame_hosting.h"
#include "app/shell/main_window.h"
#include "app/shell/style_view.h"
#include "effects/border_effects.h"
#include "effects/colour_effects.h"
#include "effects/gradient_effect.h"
#include "effects/shadow_effect.h"
#include "engine/page.h"
#include "panels/chain/effect_frame.h"
#include "panels/colour/color_dialog.h"
#include "panels/effects/inlay.h"
#include "panels/effects/inlay_classes.h"
#include "panels/effects/knob.h"
#include "panels/effects/shadow_inlay.h"
#include "panels/frame_base.h"
#include "panels/frames/bitmap_frame.h"
#include "panels/frames/text_frame.h"
#include "panels/gradient/grad_builder.h"
#include "panels/shape_frame.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "shapes/text_shape.h"
#include "tests/app/app_test_main.h"
#include "tests/panels/colour_kit.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/screen_shot.h"

namespace orv::test {
namespace panels_xvfb_qtest {

class PanelsOnAnXServer : public QObject {
  Q_OBJECT

  // The server's picture of the window matches the window's own drawing (but for a
  // hundredth of its pixels: the cursor, a caret), and goes to the shots folder.
  void CheckAndShoot(QWidget& window, const QString& name) {
    QTest::qWait(300);
    const QImage own = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = ShownOnScreen(window);
    QCOMPARE(shown.size(), own.size());
    int differ = 0;
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x) differ += own.pixel(x, y) != shown.pixel(x, y);
    QVERIFY2(differ < own.width() * own.height() / 100, qPrintable(QString("%1 pixels differ").arg(differ)));
    const QString folder = qEnvironmentVariable("ORVELLE_PANEL_SHOTS");
    if (!folder.isEmpty()) {
      QDir().mkpath(folder);
      QVERIFY(shown.save(folder + "/" + name, "PNG"));
    }
  }

private slots:
  void theShapeFrameOnTheShapeTab() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto shape = std::make_unique<TdtpRectangleShape>();
    shape->SetDocBounds(40, 50, 120, 80);
    shape->RotateAroundCenter(15);
    shape->SetMasterAlpha(200);
    TdtpShape* rectangle = shape.get();
    doc.CurrentPage()->AddShape(std::move(shape));
    rectangle->SetSelected(true);
    doc.SetFocusedShape(rectangle);
    main.pcEdit->setCurrentWidget(main.tsShape);
    auto* frame = qobject_cast<TfrShape*>(main.Frames().ShapeFrame());
    QVERIFY(frame);
    QTRY_VERIFY(frame->isVisible());
    QVERIFY(frame->trbAlpha->isVisible());
    QCOMPARE(frame->trbAlpha->value(), 200);
    CheckAndShoot(main, "shape-frame.png");
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // The colour dialog over the maximised window, with the palettes the program ships.
  void theColourDialogOverTheWindow() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TsColorDialogEx::SetRememberedPalette("");
    TsColorDialogEx dialog(&main.PanelHost(), &main);
    dialog.SetColor(0x3399FF);
    bool shown = false;
    WhenShown<TsColorDialogFormEx>([&](TsColorDialogFormEx* form) {
      shown = true;
      QTest::qWait(300);
      QCOMPARE(form->scpal->currentText(), "HuesAndBrightnesses");
      const QImage own = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QImage screen = ShownOnScreen(main);
      const QImage dialogShown = screen.copy(QRect(form->mapTo(&main, QPoint(0, 0)), form->size()));
      int differ = 0;
      for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) differ += own.pixel(x, y) != dialogShown.pixel(x, y);
      QVERIFY2(differ < own.width() * own.height() / 100, qPrintable(QString("%1 pixels differ").arg(differ)));
      const QString folder = qEnvironmentVariable("ORVELLE_PANEL_SHOTS");
      if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QVERIFY(screen.save(folder + "/colour-dialog.png", "PNG"));
      }
      form->reject();
    });
    QVERIFY(!dialog.Execute());
    QVERIFY(shown);
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // text-frame.png: a text selected, its frame on the Shape tab.
  void theTextFrameOnTheShapeTab() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto shape = std::make_unique<TdtpTextShape>();
    shape->SetDocBounds(40, 50, 120, 30);
    TdtpTextShape* text = shape.get();
    doc.CurrentPage()->AddShape(std::move(shape));
    text->SetFontName("DejaVu Serif");
    text->SetFontSizePt(48);
    text->SetFontColor(0x2050C0);
    text->SetText(u"Happy birthday");
    text->SetSelected(true);
    doc.SetFocusedShape(text);
    main.pcEdit->setCurrentWidget(main.tsShape);
    auto* frame = qobject_cast<TfrTextShape*>(main.Frames().ShapeFrame());
    QVERIFY(frame);
    QTRY_VERIFY(frame->isVisible());
    QCOMPARE(frame->edText->text(), QString("Happy birthday"));
    CheckAndShoot(main, "text-frame.png");
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // A photo selected: its thumbnail, turn, crop, tools and transparency on the Shape tab.
  void thePhotoFrameOnTheShapeTab() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto shape = std::make_unique<TdtpCropBitmap>();
    shape->SetDocBounds(20, 20, 90, 60);
    TdtpCropBitmap* photo = shape.get();
    doc.CurrentPage()->AddShape(std::move(shape));
    TBitmap32 picture;
    MakePhotoLike(picture, 600, 400, 3);
    photo->Resource().LoadFromBitmap(&picture, ".png");
    photo->SetCropRect(photo->FitCropRect());
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    main.pcEdit->setCurrentWidget(main.tsShape);
    auto* frame = qobject_cast<TfrBitmapShape*>(main.Frames().ShapeFrame());
    QVERIFY(frame);
    QTRY_VERIFY(frame->isVisible());
    QVERIFY(frame->srotate1->isEnabled());
    QVERIFY(!frame->ImageEnView2->pixmap().isNull());
    CheckAndShoot(main, "photo-frame.png");
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // effect-chain.png: a photo with a shadow, a colour effect and a vignette, the
  // vignette selected on the Effect tab with its editor below the lists.
  void theEffectChainOnTheEffectTab() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    // A picture of our own: a sky over hills, drawn here.
    TBitmap32 picture(480, 320);
    for (int32_t y = 0; y < 320; ++y)
      for (int32_t x = 0; x < 480; ++x) {
        const int hill = 200 + int(40 * std::sin(x / 70.0)) + int(15 * std::sin(x / 23.0 + 1));
        picture.SetPixel(x, y, y < hill ? Color32(uint8_t(120 + y / 4), uint8_t(170 + y / 6), 235)
                                        : Color32(uint8_t(60 + (y - hill) / 3), uint8_t(130 - (y - hill) / 4), 50));
      }
    auto shape = std::make_unique<TdtpCropBitmap>();
    TdtpCropBitmap* photo = shape.get();
    doc.CurrentPage()->AddShape(std::move(shape));
    photo->Resource().LoadFromBitmap(&picture, ".png");
    photo->SetDocBounds(20, 14, 105, 70);
    auto shadow = std::make_unique<TdtpShadowEffect>();
    shadow->SetDeltaS(4);
    shadow->SetBlur(3);
    photo->AddEffect(std::move(shadow));
    photo->AddEffect(std::make_unique<TdtpSepiaEffect>());
    photo->AddEffect(std::make_unique<TdtpVignetteEffect>());
    doc.ClearUndo();
    main.pcEdit->setCurrentWidget(main.tsEffect);
    // The chain in place of the style view, as Advanced shows it.
    if (main.Styles().StyleViewShown()) QTest::mouseClick(main.Styles().sAdvanced1, Qt::LeftButton);
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    auto* frame = qobject_cast<TfrEffect*>(main.Frames().EffectFrame());
    QVERIFY(frame);
    // The vignette's row, as the effect command selects it.
    frame->slabefekt1->setText("2");
    main.Frames().UpdateFrames();
    QTRY_VERIFY(frame->isVisible());
    QCOMPARE(frame->clbInstalled->currentRow(), 2);
    QVERIFY(frame->Editor() && frame->Editor()->isVisible());
    QCOMPARE(frame->Editor()->Effect(), photo->GetEffects(2));
    CheckAndShoot(main, "effect-chain.png");
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // effect-editor.png: a photo with a shadow selected, the shadow's editor with its knob
  // below the chain on the Effect tab.
  void theShadowEditorOnTheEffectTab() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto shape = std::make_unique<TdtpCropBitmap>();
    TBitmap32 picture;
    MakePhotoLike(picture, 600, 400, 7);
    shape->SetDocBounds(30, 30, 90, 60);
    shape->Resource().LoadFromBitmap(&picture, ".png");
    TdtpCropBitmap* photo = shape.get();
    doc.CurrentPage()->AddShape(std::move(shape));
    auto* shadow = static_cast<TdtpShadowEffect*>(photo->AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true));
    shadow->SetDeltaA(135);
    shadow->SetDeltaS(4);
    shadow->SetBlur(3);
    doc.ClearUndo();
    main.pcEdit->setCurrentWidget(main.tsEffect);
    // The chain in place of the style view, as Advanced shows it.
    if (main.Styles().StyleViewShown()) QTest::mouseClick(main.Styles().sAdvanced1, Qt::LeftButton);
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    auto* frame = qobject_cast<TfrEffect*>(main.Frames().EffectFrame());
    QVERIFY(frame);
    frame->slabefekt1->setText("0");
    main.Frames().UpdateFrames();
    QTRY_VERIFY(frame->isVisible());
    auto* inlay = qobject_cast<TfrShadowInlay*>(frame->Editor());
    QVERIFY(inlay);
    QTRY_VERIFY(inlay->mKnob1->isVisible());
    QCOMPARE(inlay->mKnob1->Position(), 135);
    CheckAndShoot(main, "effect-editor.png");
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // gradient-builder.png: a shape's gradient of colour and opacity stops in the gradient
  // builder over the window, with the gradient's chain on the Effect tab behind it.
  void theGradientBuilderOverTheWindow() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto shape = std::make_unique<TdtpRectangleShape>();
    shape->SetDocBounds(30, 30, 110, 70);
    shape->SetUseOutline(false);
    TdtpRectangleShape* rectangle = shape.get();
    doc.CurrentPage()->AddShape(std::move(shape));
    auto* gradient =
        static_cast<TdtpGradientEffect*>(rectangle->AddEffectOfClass(EffectClassOf<TdtpGradientEffect>(), true));
    gradient->ColorStops().Clear();
    gradient->ColorStops().AddStop(Color32(20, 40, 140), 0);
    gradient->ColorStops().AddStop(Color32(200, 60, 150), 0.35);
    gradient->ColorStops().AddStop(Color32(250, 150, 40), 0.7);
    gradient->ColorStops().AddStop(Color32(255, 235, 120), 1);
    gradient->AlphaStops().Clear();
    gradient->AlphaStops().AddStop(Color32(0, 0, 0), 0);
    gradient->AlphaStops().AddStop(Color32(0, 0, 0), 0.55);
    gradient->AlphaStops().AddStop(Color32(230, 230, 230), 1);
    gradient->SetPaletteMethod(pmStops);
    doc.ClearUndo();
    main.pcEdit->setCurrentWidget(main.tsEffect);
    if (main.Styles().StyleViewShown()) QTest::mouseClick(main.Styles().sAdvanced1, Qt::LeftButton);
    rectangle->SetSelected(true);
    doc.SetFocusedShape(rectangle);
    auto* frame = qobject_cast<TfrEffect*>(main.Frames().EffectFrame());
    QVERIFY(frame);
    frame->slabefekt1->setText("0");
    main.Frames().UpdateFrames();
    QTRY_VERIFY(frame->isVisible());

    TGradBuilder builder(&main.PanelHost(), &main);
    builder.LoadEffect(*gradient);
    builder.move(main.geometry().center() - QPoint(builder.width() / 2, builder.height() / 2));
    builder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&builder));
    QCOMPARE(builder.ColorBar().Count(), 4);
    QCOMPARE(builder.OpacityBar().Count(), 3);
    QTest::qWait(300);
    const QImage own = builder.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage screen = ShownOnScreen(main);
    const QImage shown = screen.copy(QRect(builder.mapTo(&main, QPoint(0, 0)), builder.size()));
    int differ = 0;
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x) differ += own.pixel(x, y) != shown.pixel(x, y);
    QVERIFY2(differ < own.width() * own.height() / 100, qPrintable(QString("%1 pixels differ").arg(differ)));
    const QString folder = qEnvironmentVariable("ORVELLE_PANEL_SHOTS");
    if (!folder.isEmpty()) {
      QDir().mkpath(folder);
      QVERIFY(screen.save(folder + "/gradient-builder.png", "PNG"));
    }
    builder.reject();
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace panels_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.OnAnXServer, orv::test::RunAppTest<orv::test::panels_xvfb_qtest::PanelsOnAnXServer>);

#include "panels_xvfb_qtest.moc"
