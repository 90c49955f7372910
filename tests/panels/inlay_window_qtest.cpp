// An effect editor in the main window (offscreen): a photo with a shadow is focused and
// the chain editor on the Effect tab shows the shadow's editor, bound again after every
// change. A drag of its blur slider reaches the shape's XML, and the window's Undo takes
// the whole drag back.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/shell/edit_commands.h"
#include "app/shell/frame_hosting.h"
#include "app/shell/main_window.h"
#include "app/shell/style_view.h"
#include "effects/shadow_effect.h"
#include "engine/page.h"
#include "panels/chain/effect_frame.h"
#include "panels/effects/shadow_inlay.h"
#include "platform/rtl/numtext.h"
#include "shapes/crop_bitmap.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace inlay_window_qtest {

namespace {

// The shape's effect elements as XML; the rest of the shape carries the state of its
// screen cache, which a repaint changes.
std::string EffectXml(TdtpShape& shape) {
  const std::string xml = ShapeXml(shape);
  const size_t from = xml.find("<Effect "), to = xml.rfind("</Effect>");
  return from == std::string::npos || to == std::string::npos ? std::string() : xml.substr(from, to - from);
}

}  // namespace

class InlayWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
  }

  void aBlurDragOnTheEffectTabIsOneUndoStep() {
    TfrmMain main(FProgram);
    main.resize(1100, 800);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto shape = std::make_unique<TdtpCropBitmap>();
    TBitmap32 picture;
    MakePhotoLike(picture, 120, 80);
    shape->SetDocBounds(30, 30, 80, 55);
    shape->Resource().LoadFromBitmap(&picture, ".png");
    TdtpCropBitmap* photo = shape.get();
    doc.CurrentPage()->AddShape(std::move(shape));
    auto* shadow = static_cast<TdtpShadowEffect*>(photo->AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true));
    shadow->SetBlur(3);
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    doc.ClearUndo();

    // The chain in place of the style view, as Advanced shows it, with the shadow's row.
    main.pcEdit->setCurrentWidget(main.tsEffect);
    if (main.Styles().StyleViewShown()) QTest::mouseClick(main.Styles().sAdvanced1, Qt::LeftButton);
    auto* frame = qobject_cast<TfrEffect*>(main.Frames().EffectFrame());
    QVERIFY(frame);
    frame->slabefekt1->setText("0");
    main.Frames().UpdateFrames();
    auto* inlay = qobject_cast<TfrShadowInlay*>(frame->Editor());
    QVERIFY(inlay);
    QTRY_VERIFY(inlay->trbBlur->isVisible());
    QCOMPARE(inlay->trbBlur->value(), 200);
    // Its texts come from the shipped language's section.
    QCOMPARE(inlay->trbBlur->toolTip(), QString("How soft the shadow's edge is"));
    QCOMPARE(inlay->pnlEffectName->text(), QString("  Shadow"));

    const std::string before = EffectXml(*photo);
    QVERIFY(before.find("<Blur>3</Blur>") != std::string::npos);
    const QPoint from = HandleCentre(inlay->trbBlur);
    SendMouse(inlay->trbBlur, QEvent::MouseButtonPress, from, true);
    for (int i = 1; i <= 10; ++i) SendMouse(inlay->trbBlur, QEvent::MouseMove, from + QPoint(8 * i, 0), true);
    SendMouse(inlay->trbBlur, QEvent::MouseButtonRelease, from + QPoint(80, 0), false);
    QCoreApplication::processEvents();
    QVERIFY(inlay->trbBlur->value() > 200);
    const float blur = float(inlay->trbBlur->value() / 1000.0 * 15);
    QCOMPARE(shadow->Blur(), blur);
    const std::string after = EffectXml(*photo);
    QVERIFY(after != before);
    QVERIFY(after.find("<Blur>3</Blur>") == std::string::npos);
    QVERIFY(after.find("<Blur>" + FloatToStr(blur) + "</Blur>") != std::string::npos);
    QCOMPARE(inlay->lbBlur->text(), QString::asprintf("%3.1f", blur));

    main.UpdateActionStates();
    QVERIFY(main.Edit().Action("acUndo")->isEnabled());
    main.Edit().Action("acUndo")->trigger();
    QCOMPARE(EffectXml(*photo), before);
    QCOMPARE(shadow->Blur(), 3.0f);
    QCOMPARE(inlay->trbBlur->value(), 200);  // bound again after the undo

    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace inlay_window_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.InlayInTheWindow, orv::test::RunAppTest<orv::test::inlay_window_qtest::InlayWindowTest>);

#include "inlay_window_qtest.moc"
