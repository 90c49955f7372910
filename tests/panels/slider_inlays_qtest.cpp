// The effect editors of sliders, spin edits, check boxes and colour panels, offscreen,
// driven through their widgets on a fake host and bound again after every change as
// the chain editor binds them: the exact conversions, apply on release, one undo step
// per drag with the shape adjusting meanwhile, the mask's and the reflection's rules,
// the white balance's pick with the effect off, and a re-bind that writes nothing.
// Last, an editor on the main window's Effect tab, dragged.
#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <stdexcept>

#include "app/shell/frame_hosting.h"
#include "app/shell/main_window.h"
#include "effects/border_effects.h"
#include "effects/colour_effects.h"
#include "effects/effect_defaults.h"
#include "effects/effect_shape.h"
#include "effects/filter_effects.h"
#include "effects/mask_effect.h"
#include "effects/reflection_effect.h"
#include "effects/shadow_effect.h"
#include "engine/page.h"
#include "panels/colour/color_panel.h"
#include "panels/effects/inlay_classes.h"
#include "panels/effects/inlay_conventions.h"
#include "panels/effects/slider_inlays.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace slider_inlays_qtest {

namespace {

// An editor of one class on the fake host, over a rectangle holding one effect of its
// class; every change of the shape binds the editor again.
struct TEditorScene : TPanelScene {
  TdtpRectangleShape* Shape = nullptr;
  TdtpEffect* Effect = nullptr;
  std::unique_ptr<TfrInlay> Editor;

  explicit TEditorScene(const char* inlayClass, float height = 30) {
    Host.Constants["Enabled"] = "Enabled";
    Host.Constants["Disabled"] = "Disabled";
    RegisterEffectInlays();
    SetDefaultValues();  // a new effect starts from its class's values, not an earlier test's
    Shape = Add<TdtpRectangleShape>(10, 10, 40, height);
    const TInlayTable* table = FindSliderInlayTable(inlayClass);
    if (table) Effect = Shape->GetEffects(Shape->AddEffect(table->EffectClass->Create()));
    Editor = CreateInlay(inlayClass, Host);
    Doc().OnShapeChanged = [this](TdtpDocument*, TdtpShape*) {
      if (Editor) Editor->BindEffect(Editor->Effect());
    };
    Editor->BindEffect(Effect);
    Settle();
  }
  ~TEditorScene() { Doc().OnShapeChanged = nullptr; }
  template <class T> T& As() { return static_cast<T&>(*Effect); }
  template <class W = QSlider> W* Find(const char* name) { return Editor->findChild<W*>(name); }
  void Show() {
    Editor->resize(451, 420);
    Editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(Editor.get()));
  }
  // A drag of the slider's handle by steps pixels to the right, one move per step, each
  // seen by check while the button is held.
  template <class F> void Drag(QSlider* slider, int dx, int steps, F&& check) {
    const QPoint from = HandleCentre(slider);
    SendMouse(slider, QEvent::MouseButtonPress, from, true);
    check();
    for (int i = 1; i <= steps; ++i) {
      SendMouse(slider, QEvent::MouseMove, from + QPoint(dx * i / steps, 0), true);
      check();
    }
    SendMouse(slider, QEvent::MouseButtonRelease, from + QPoint(dx, 0), false);
    QCoreApplication::processEvents();  // the release's end of the undo group
  }
  void Drag(QSlider* slider, int dx, int steps) { Drag(slider, dx, steps, [] {}); }
};

// An editor class whose refresh fails, for the base's guard.
class TfrFailingInlay : public TfrInlay {
public:
  using TfrInlay::TfrInlay;
  void RefreshControls() override { throw std::runtime_error("refresh failed"); }
};

// A click on a check or radio button's box, which alone takes clicks in a wide button.
void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2)); }

class TdtpDerivedBlurEffect : public TdtpBlurEffect {};

}  // namespace

class SliderInlaysTest : public QObject {
  Q_OBJECT

private slots:
  // ---- the base and the registry --------------------------------------------------

  void titleAndEnabledLabel() {
    TEditorScene scene("TfrBlurInlay");
    TfrInlay& editor = *scene.Editor;
    QCOMPARE(editor.pnlEffectName->text(), QString("  Blur"));
    QCOMPARE(editor.lbEnabled->text(), QString("Enabled"));
    scene.Effect->SetEnabled(false);  // its change binds the editor again
    QCOMPARE(editor.pnlEffectName->text(), QString("  Blur"));  // the blanks come once
    QCOMPARE(editor.lbEnabled->text(), QString("Disabled"));
    editor.BindEffect(nullptr);
    QCOMPARE(editor.lbEnabled->text(), QString());
  }

  void bindClearsTheGuardWhenRefreshFails() {
    TFakePanelHost host;
    TfrFailingInlay editor(host);
    TdtpBlurEffect blur;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, editor.BindEffect(&blur));
    QCOMPARE(editor.Effect(), &blur);
    QVERIFY(!editor.Updating());
  }

  void editorClassOfAnEffect() {
    RegisterEffectInlays();
    TdtpBlurEffect blur;
    TdtpDerivedBlurEffect derived;
    TdtpVignetteEffect vignette;
    TdtpShadowEffect shadow;
    TdtpEffect plain;
    QCOMPARE(InlayClassForEffect(&blur), std::string("TfrBlurInlay"));
    QCOMPARE(InlayClassForEffect(&derived), std::string("TfrBlurInlay"));  // the ancestor's editor
    QCOMPARE(InlayClassForEffect(&vignette), std::string("TfrVignetteInlay"));
    QCOMPARE(InlayClassForEffect(&shadow), std::string("TfrShadowInlay"));
    QCOMPARE(InlayClassForEffect(&plain), std::string("TfrInlay"));
    QCOMPARE(InlayClassForEffect(nullptr), std::string("TfrInlay"));
  }

  // Every editor of the tables: made by its class name for an effect of its class, and
  // bound again to the same effect it writes nothing, however the effect is set.
  void rebindWritesNothing_data() {
    QTest::addColumn<QString>("inlay");
    QTest::addColumn<bool>("nan");
    for (const TInlayTable& table : SliderInlayTables()) {
      QTest::addRow("%s", table.ClassName) << QString(table.ClassName) << false;
      QTest::addRow("%s, NaN", table.ClassName) << QString(table.ClassName) << true;
    }
  }
  void rebindWritesNothing() {
    QFETCH(QString, inlay);
    QFETCH(bool, nan);
    TEditorScene scene(inlay.toLatin1().constData());
    QCOMPARE(std::string(scene.Editor->InlayClassName()), inlay.toStdString());
    QCOMPARE(InlayClassForEffect(scene.Effect), inlay.toStdString());
    // Values off the sliders' grid and outside their ranges, or floats that are no
    // number, as a file may hold them.
    for (const char* name : {"Brightness", "Contrast", "Hue", "Depth", "Blur", "Sharpen", "Amount", "Pencil",
                             "DeltaY", "DeltaX", "DeltaZ", "Coverage", "Rounded", "Intensity", "Range"}) {
      const TEffectRow* row = scene.Effect->Properties().Find(name);
      if (!row) continue;
      if (!nan) row->Store(*scene.Effect, 1.3e4 + 0.37);
      else if (row->Kind == pkFloat || row->Kind == pkMm) row->Store(*scene.Effect, std::nan(""));
    }
    scene.Effect->SetEnabled(false);
    scene.Settle();
    const std::string before = scene.Xml();
    scene.Editor->BindEffect(scene.Effect);
    scene.Editor->BindEffect(scene.Effect);
    QCOMPARE(scene.Xml(), before);
    QCOMPARE(scene.Doc().UndoCount(), 0);
  }

  void otherClassShowsOnlyTitleAndLabel() {
    TEditorScene scene("TfrBlurInlay");
    TdtpSepiaEffect& sepia = *static_cast<TdtpSepiaEffect*>(
        scene.Shape->GetEffects(scene.Shape->AddEffect(std::make_unique<TdtpSepiaEffect>())));
    scene.As<TdtpBlurEffect>().SetBlur(7);
    scene.Settle();
    scene.Editor->BindEffect(&sepia);
    QCOMPARE(scene.Editor->lbEnabled->text(), QString("Enabled"));
    QSlider* depth = scene.Find("trbDepth");
    QCOMPARE(depth->value(), 7);  // left as the blur showed it
    const std::string before = scene.Xml();
    depth->setValue(12);  // a key on the slider
    QCOMPARE(scene.Xml(), before);
    QCOMPARE(scene.Doc().UndoCount(), 0);
  }

  // ---- conversions and labels ------------------------------------------------------

  void positionsValuesAndLabels_data() {
    QTest::addColumn<QString>("inlay");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("property");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("brightness") << "TfrBrightContrInlay" << "trbBrightness" << 500 << "Brightness" << 100.0
                                << "lbBrightness" << "100.0";
    QTest::newRow("darker") << "TfrBrightContrInlay" << "trbBrightness" << -1000 << "Brightness" << -200.0
                            << "lbBrightness" << "-200.0";
    QTest::newRow("contrast") << "TfrBrightContrInlay" << "trbContrast" << 500 << "Contrast" << 2.25 << "lbContrast"
                              << "2.25";
    QTest::newRow("hue") << "TfrHslAdjustInlay" << "trbHue" << 250 << "Hue" << 0.25 << "lbHue" << "0.250";
    QTest::newRow("lightness") << "TfrHslAdjustInlay" << "trbLightness" << -5 << "Lightness" << -0.005
                               << "lbLightness" << "-0.005";
    QTest::newRow("sepia") << "TfrSepiaInlay" << "trbDepth" << 40 << "Depth" << 40.0 << "lbDepth" << "40";
    QTest::newRow("noise") << "TfrNoiseInlay" << "trbDepth" << 75 << "Amount" << 75.0 << "lbDepth" << "75";
    QTest::newRow("reflection size") << "TfrReflectInlay" << "trbLightness" << 30 << "DeltaZ" << 30.0
                                     << "lbLightness" << "30";
  }
  void positionsValuesAndLabels() {
    QFETCH(QString, inlay);
    QFETCH(QString, slider);
    QFETCH(int, pos);
    QFETCH(QString, property);
    QFETCH(double, value);
    QFETCH(QString, label);
    QFETCH(QString, text);
    TEditorScene scene(inlay.toLatin1().constData());
    scene.Find(slider.toLatin1().constData())->setValue(pos);
    QCOMPARE(float(EffectValue(*scene.Effect, property.toLatin1().constData())), float(value));
    QCOMPARE(scene.Find<QLabel>(label.toLatin1().constData())->text(), text);
  }

  void typedContrastIsQuantisedToTheSlider() {
    TEditorScene scene("TfrBrightContrInlay");
    scene.Show();
    auto* spin = scene.Find<QDoubleSpinBox>("DSEContrast");
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, "1.5");
    QCOMPARE(scene.Find("trbContrast")->value(), 225);
    QCOMPARE(scene.As<TdtpBrightContrEffect>().Contrast(), 1.500625f);  // 1.225 squared
    QCOMPARE(spin->text(), QString("1.5"));  // what is typed stays
    QCOMPARE(scene.Find<QLabel>("lbContrast")->text(), QString("1.50"));
  }

  // Intensity is 0..255 and shown in per cent, converted in integers: a double 2.55
  // would give 127 and 229 for 50 and 90.
  void edgeIntensityPerCent_data() {
    QTest::addColumn<QString>("inlay");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("intensity");
    for (const char* inlay : {"TfrVignetteInlay", "TfrImageBorderInlay"}) {
      QTest::addRow("%s 40", inlay) << inlay << 40 << 102;
      QTest::addRow("%s 50", inlay) << inlay << 50 << 128;
      QTest::addRow("%s 90", inlay) << inlay << 90 << 230;
    }
  }
  void edgeIntensityPerCent() {
    QFETCH(QString, inlay);
    QFETCH(int, percent);
    QFETCH(int, intensity);
    TEditorScene scene(inlay.toLatin1().constData());
    auto& edge = scene.As<TdtpEdgeEffect>();
    QSlider* slider = scene.Find("trbIntensity");
    auto* spin = scene.Find<QDoubleSpinBox>("DSEIntensity");
    slider->setValue(percent);
    QCOMPARE(edge.Intensity(), intensity);
    QCOMPARE(scene.Doc().UndoCount(), 1);
    slider->setValue(0);
    spin->setValue(percent);  // typed: through the slider
    QCOMPARE(edge.Intensity(), intensity);
    slider->setValue(0);
    edge.SetIntensity(intensity);  // read back
    QCOMPARE(slider->value(), percent);
    QCOMPARE(spin->value(), double(percent));
  }

  void roundingInIntegers() {
    struct Case { int64_t n, d, q; } cases[] = {
        {12750, 100, 128}, {22950, 100, 230}, {12650, 100, 126}, {-12750, 100, -128}, {-12650, 100, -126},
        {-12651, 100, -127}, {7, 7, 1}, {0, 255, 0},
    };
    for (const Case& c : cases) QCOMPARE(DivRoundHalfEven(c.n, c.d), c.q);
    QCOMPARE(RoundHalfEven(2.5), 2);
    QCOMPARE(RoundHalfEven(-3.5), -4);
    QCOMPARE(RoundHalfEven(std::nan("")), 0);
    QCOMPARE(RoundHalfEven(1e30), std::numeric_limits<int32_t>::max());
  }

  // ---- drags ------------------------------------------------------------------------

  // Blur renders slowly: a drag changes it once, on release, while the spin edit shows
  // the position; a key applies at once.
  void blurAppliesOnRelease() {
    TEditorScene scene("TfrBlurInlay");
    scene.Show();
    auto& blur = scene.As<TdtpBlurEffect>();
    QSlider* slider = scene.Find("trbDepth");
    auto* spin = scene.Find<QDoubleSpinBox>("DSEBlur");
    blur.SetBlur(0);
    scene.Settle();
    QCOMPARE(slider->value(), 0);
    const std::string before = scene.Xml();
    scene.Drag(slider, slider->width(), 5, [&] {
      if (!slider->isSliderDown()) return;
      QCOMPARE(scene.Xml(), before);
      QCOMPARE(spin->value(), double(slider->sliderPosition()));
    });
    QCOMPARE(slider->value(), 20);
    QCOMPARE(blur.Blur(), 20);
    QCOMPARE(spin->value(), 20.0);
    QCOMPARE(scene.Doc().UndoCount(), 1);

    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageDown);
    QCOMPARE(blur.Blur(), 15);
    QCOMPARE(spin->value(), 15.0);
    QCOMPARE(scene.Doc().UndoCount(), 2);
    scene.Doc().Undo();
    scene.Doc().Undo();
    QCOMPARE(blur.Blur(), 0);
  }

  void dragIsOneUndoStepWithTheShapeAdjusting() {
    TEditorScene scene("TfrVignetteInlay");
    scene.Show();
    auto& vignette = scene.As<TdtpVignetteEffect>();
    QSlider* slider = scene.Find("trbBlur");
    const std::string before = scene.Xml();
    int steps = 0;
    scene.Drag(slider, slider->width() / 2, 10, [&] {
      QVERIFY(scene.Shape->Adjusting());
      ++steps;
    });
    QCOMPARE(steps, 11);
    QVERIFY(!scene.Shape->Adjusting());
    QVERIFY(vignette.Blur() > 20);
    QCOMPARE(scene.Find<QDoubleSpinBox>("DSEBlur")->value(), double(vignette.Blur()));
    QVERIFY(scene.Doc().UndoCount() > 1);  // every step recorded, since effect records never fold
    scene.Doc().Undo();  // once: the whole drag
    QCOMPARE(scene.Xml(), before);
    QCOMPARE(scene.Doc().UndoCount(), 0);
  }

  void adjustingEndsWhenTheSliderIsHidden() {
    TEditorScene scene("TfrSepiaInlay");
    scene.Show();
    QSlider* slider = scene.Find("trbDepth");
    SendMouse(slider, QEvent::MouseButtonPress, HandleCentre(slider), true);
    QVERIFY(scene.Shape->Adjusting());
    scene.Editor->hide();
    QVERIFY(!scene.Shape->Adjusting());
  }

  // ---- the editors' own rules -------------------------------------------------------

  void maskInvertNeedsAMask() {
    TEditorScene scene("TfrMaskInlay");
    auto* invert = scene.Find<QCheckBox>("sInvert1");
    QVERIFY(!invert->isEnabled());
    auto& maskEffect = scene.As<TdtpMaskEffect>();
    TdtpMask* mask = maskEffect.AddMaskOfClass("TdtpFeatherMask", true);
    scene.Editor->BindEffect(scene.Effect);
    QVERIFY(invert->isEnabled());
    QVERIFY(!invert->isChecked());
    scene.Show();
    Click(invert);
    QVERIFY(mask->FlipAlphaChannel());
    mask->SetFlipAlphaChannel(false);
    scene.Editor->BindEffect(scene.Effect);
    QVERIFY(!invert->isChecked());
  }

  void noiseMonochromatic() {
    TEditorScene scene("TfrNoiseInlay");
    scene.Show();
    auto& noise = scene.As<TdtpNoiseEffect>();
    noise.SetTypeNoise(1);
    auto* mono = scene.Find<QCheckBox>("sMono1");
    QVERIFY(!mono->isChecked());
    Click(mono);
    QCOMPARE(noise.TypeNoise(), 0);
    Click(mono);
    QCOMPARE(noise.TypeNoise(), 1);
  }

  void reflectionGapFollowsTheShapesHeight() {
    TEditorScene scene("TfrReflectInlay", 35.6f);
    QSlider* gap = scene.Find("trbHue");
    QCOMPARE(gap->minimum(), -35);
    QCOMPARE(gap->maximum(), 35);
    QCOMPARE(gap->singleStep(), 7);
    QCOMPARE(gap->pageStep(), 7);
    QCOMPARE(gap->tickInterval(), 7);
    gap->setValue(-12);
    QCOMPARE(scene.As<TdtpReflectionEffect>().DeltaY(), -12.0f);
    QCOMPARE(scene.Find<QLabel>("lbHue")->text(), QString("-12.000"));

    // An effect of no shape has no height: the bind keeps the range and does not fail.
    TdtpReflectionEffect loose;
    scene.Editor->BindEffect(&loose);
    QCOMPARE(gap->maximum(), 35);
    QCOMPARE(gap->value(), 2);  // its DeltaY
    scene.Editor->BindEffect(nullptr);
    QCOMPARE(gap->maximum(), 35);

    struct Case { double height; int max, step; } cases[] = {{35.6, 35, 7}, {12, 12, 2}, {4.9, 4, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
      const TInlayRange r = ReflectionGapRange(c.height);
      QCOMPARE(r.Max, c.max);
      QCOMPARE(r.Step, c.step);
    }
  }

  void whiteBalanceRadios() {
    TEditorScene scene("TfrWhiteInlay");
    scene.Show();
    auto& wb = scene.As<TdtpWhiteBalanceEffect>();
    auto* panel = scene.Find<TsColorPanel>("sColorPanel1");
    auto* atColour = scene.Find<QRadioButton>("sRadioColor1");
    auto* automatic = scene.Find<QRadioButton>("sRadioAuto1");
    QVERIFY(automatic->isChecked());
    QVERIFY(!panel->sSpeedButton1->isEnabled());
    Click(atColour);
    QCOMPARE(wb.Blur(), 1);
    QVERIFY(panel->sSpeedButton1->isEnabled());
    Click(automatic);
    QCOMPARE(wb.Blur(), 0);
    QVERIFY(!panel->sSpeedButton1->isEnabled());
    wb.SetBlur(1);  // from elsewhere: the bind shows it
    QVERIFY(atColour->isChecked());
    QVERIFY(panel->sSpeedButton1->isEnabled());
  }

  // The pick switches the effect off while the screen is copied and puts back what the
  // user had, whatever the pick's end; only the colour picked is recorded.
  void pickKeepsTheUsersEnabled_data() {
    QTest::addColumn<QString>("inlay");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("end");
    for (const char* inlay : {"TfrWhiteInlay", "TfrAccentInlay"})
      for (bool enabled : {true, false})
        for (const char* end : {"new colour", "same colour", "escape"})
          QTest::addRow("%s, %s, %s", inlay, enabled ? "on" : "off", end) << inlay << enabled << end;
  }
  void pickKeepsTheUsersEnabled() {
    QFETCH(QString, inlay);
    QFETCH(bool, enabled);
    QFETCH(QString, end);
    TEditorScene scene(inlay.toLatin1().constData());
    const char* property = inlay == "TfrWhiteInlay" ? "Color" : "SelColor";
    constexpr TColor kOld = 0x00306090, kPicked = 0x00102030;
    SetEffectValue(*scene.Effect, property, kOld);
    scene.Effect->SetEnabled(enabled);
    scene.Settle();
    auto* panel = scene.Find<TsColorPanel>("sColorPanel1");
    QCOMPARE(panel->Color(), kOld);

    emit panel->pickStarted();
    QVERIFY(!scene.Effect->Enabled());  // the picture under the effect is sampled
    if (end != "escape") panel->SetColor(end == "new colour" ? kPicked : kOld);
    emit panel->pickEnded(end != "escape");
    QCOMPARE(scene.Effect->Enabled(), enabled);
    const bool changed = end == "new colour";
    QCOMPARE(EffectValue(*scene.Effect, property), double(changed ? kPicked : kOld));
    const int entries = changed ? 1 : 0;
    QCOMPARE(scene.Doc().UndoCount(), entries);
    if (entries) {
      scene.Doc().Undo();
      QCOMPARE(EffectValue(*scene.Effect, property), double(kOld));
      QCOMPARE(scene.Effect->Enabled(), enabled);
    }
  }

  void typedHexLeavesEnabledAlone() {
    TEditorScene scene("TfrVignetteInlay");
    scene.Show();
    scene.Effect->SetEnabled(false);
    auto* panel = scene.Find<TsColorPanel>("sColorPanel1");
    panel->sEditHex->setFocus();
    panel->sEditHex->selectAll();
    QTest::keyClicks(panel->sEditHex, "FF0000");
    QCOMPARE(scene.As<TdtpVignetteEffect>().BorderColor(), TColor(0x0000FF));  // red, in the window's order
    QVERIFY(!scene.Effect->Enabled());
  }

  // ---- in the main window -----------------------------------------------------------

  // The editor on the Effect tab, bound to the focused photo's effect as the chain
  // editor binds it, in the shipped language: a drag of its slider is one Undo away.
  void dragOnTheEffectTab() {
    QTemporaryDir home;
    TfrmMain main(MakeProgramHome(home, ORVELLE_DATA));
    main.resize(1100, 800);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto photo = std::make_unique<TdtpCropBitmap>();
    photo->SetDocBounds(20, 20, 60, 40);
    TdtpCropBitmap* shape = photo.get();
    doc.CurrentPage()->AddShape(std::move(photo));
    auto* vignette = static_cast<TdtpVignetteEffect*>(
        shape->GetEffects(shape->AddEffect(std::make_unique<TdtpVignetteEffect>())));
    doc.ClearSelection();
    shape->SetSelected(true);
    doc.SetFocusedShape(shape);
    QCOMPARE(main.Frames().FFocusedEffectShape, static_cast<TdtpShape*>(shape));
    doc.ClearUndo();

    main.pcEdit->setCurrentWidget(main.tsEffect);
    std::unique_ptr<TfrInlay> editor = CreateInlay(InlayClassForEffect(vignette), main.PanelHost(), main.tsEffect);
    QCOMPARE(std::string(editor->InlayClassName()), std::string("TfrVignetteInlay"));
    editor->BindEffect(static_cast<TdtpEffectShape*>(main.Frames().FFocusedEffectShape)->GetEffects(0));
    // Its texts are the shipped language's, the title with its two blanks.
    QCOMPARE(editor->pnlEffectName->text(), QString("  Vignette"));
    QCOMPARE(editor->findChild<QLabel*>("Label1")->text(), QString("Softness"));
    QCOMPARE(editor->lbEnabled->text(), QString("On"));
    editor->resize(main.tsEffect->size());
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));

    const std::string before = ShapeXml(*shape);
    const float blurBefore = vignette->Blur();
    auto* slider = editor->findChild<QSlider*>("trbBlur");
    const QPoint from = HandleCentre(slider);
    SendMouse(slider, QEvent::MouseButtonPress, from, true);
    for (int i = 1; i <= 5; ++i) SendMouse(slider, QEvent::MouseMove, from + QPoint(20 * i, 0), true);
    SendMouse(slider, QEvent::MouseButtonRelease, from + QPoint(100, 0), false);
    QCoreApplication::processEvents();
    QVERIFY(vignette->Blur() > blurBefore);
    const std::string after = ShapeXml(*shape);
    QVERIFY(after != before);
    QVERIFY(after.find("<Blur>") != std::string::npos);
    doc.Undo();  // once: the whole drag
    QCOMPARE(ShapeXml(*shape), before);
    QCOMPARE(doc.UndoCount(), 0);

    editor.reset();
    doc.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace slider_inlays_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.SliderInlays, orv::test::RunAppTest<orv::test::slider_inlays_qtest::SliderInlaysTest>);

#include "slider_inlays_qtest.moc"
