// The effect editors with a knob or a picture on the fake host, driven through their
// widgets: the shadow's angle between knob and edit, its depth and its labels, a knob
// drag as one undo step; the bevel and the motion blur applying on release; the frame's
// picture loaded and cleared; the texture library's folders, thumbnails, browser and
// tiling. After each change the editor is bound again, as the chain editor does, and
// binding writes nothing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include "effects/colour_effects.h"
#include "effects/filter_effects.h"
#include "effects/frame_effect.h"
#include "effects/shadow_effect.h"
#include "effects/texture_effect.h"
#include "engine/app_services.h"
#include "panels/effects/bevel_motion_inlays.h"
#include "panels/effects/inlay_classes.h"
#include "panels/effects/knob.h"
#include "panels/effects/picture_inlays.h"
#include "panels/effects/shadow_inlay.h"
#include "panels/num_field.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/bitmap_shape.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace knob_inlays_qtest {

namespace {

// A photo with one effect of the class, and an editor of the class bound to it, bound
// again after every change the document reports.
template <class Inlay, class Effect> struct TInlayScene : TPanelScene {
  TdtpBitmapShape* Photo = nullptr;
  Effect* Fx = nullptr;
  std::unique_ptr<Inlay> Editor;

  TInlayScene() {
    Photo = Add<TdtpBitmapShape>(20, 20, 60, 40);
    TBitmap32 picture;
    MakePicture(picture, 60, 40);
    Photo->Resource().LoadFromBitmap(&picture, ".png");
    Photo->SetDocBounds(20, 20, 60, 40);
    Fx = static_cast<Effect*>(Photo->AddEffectOfClass(EffectClassOf<Effect>(), true));
    Host.Constants["Enabled"] = "Enabled";
    Host.Constants["Disabled"] = "Disabled";
    Doc().OnShapeChanged = [this](TdtpDocument*, TdtpShape*) {
      if (Editor) Editor->BindEffect(Editor->Effect());
    };
    Settle();
  }
  void Show() {
    Editor = std::make_unique<Inlay>(Host);
    Editor->resize(451, 600);
    Editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(Editor.get()));
    Editor->BindEffect(Fx);
  }
};

using TShadowScene = TInlayScene<TfrShadowInlay, TdtpShadowEffect>;

void Press(TmKnob* knob, QPoint at) { SendMouse(knob, QEvent::MouseButtonPress, at, true); }
void Move(TmKnob* knob, QPoint at) { SendMouse(knob, QEvent::MouseMove, at, true); }
void Release(TmKnob* knob, QPoint at) {
  SendMouse(knob, QEvent::MouseButtonRelease, at, false);
  QCoreApplication::processEvents();
}

// A held slider dragged from its handle by dx pixels in steps, then let go.
void DragSlider(QSlider* slider, int dx, int steps) {
  const QPoint from = HandleCentre(slider);
  SendMouse(slider, QEvent::MouseButtonPress, from, true);
  for (int i = 1; i <= steps; ++i) SendMouse(slider, QEvent::MouseMove, from + QPoint(dx * i / steps, 0), true);
  SendMouse(slider, QEvent::MouseButtonRelease, from + QPoint(dx, 0), false);
  QCoreApplication::processEvents();  // the release's end of the undo group
}

void WritePicture(const QString& file, int w, int h, QColor colour = QColor(200, 120, 40)) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  QVERIFY(image.save(file));
}

// The library folders the test names, for the frame's open dialog.
class TFolderServices : public IAppServices {
public:
  std::string FolderForRole(const std::string& role) const override { return role == "Frame" ? "/lib/frames/" : ""; }
};

}  // namespace

class KnobInlaysTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    QLocale::setDefault(QLocale::c());
    RegisterEffectInlays();
  }

  // ---- every editor -----------------------------------------------------------------

  // Each editor is made under its class name; bound to another class or to none it
  // shows only its title and the enabled label, and binding its own effect again
  // writes nothing to it.
  void editorsShowOnlyTheirOwnEffect() {
    struct Case {
      const char* inlay;
      std::function<TdtpEffect*(TdtpBitmapShape*)> add;
    } cases[] = {
        {"TfrShadowInlay", [](TdtpBitmapShape* s) { return s->AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true); }},
        {"TfrBevelInlay", [](TdtpBitmapShape* s) { return s->AddEffectOfClass(EffectClassOf<TdtpBevelEffect>(), true); }},
        {"TfrMotionBlurInlay",
         [](TdtpBitmapShape* s) { return s->AddEffectOfClass(EffectClassOf<TdtpMotionBlurEffect>(), true); }},
        {"TfrFrameInlay", [](TdtpBitmapShape* s) { return s->AddEffectOfClass(EffectClassOf<TdtpFrameEffect>(), true); }},
        {"TfrTextureInlay", [](TdtpBitmapShape* s) { return s->AddEffectOfClass(EffectClassOf<TdtpTextureEffect>(), false); }},
    };
    for (const Case& c : cases) {
      TInlayScene<TfrInlay, TdtpSepiaEffect> s;
      TdtpEffect* own = c.add(s.Photo);
      s.Settle();
      QCOMPARE(QString::fromStdString(InlayClassForEffect(own)), QString(c.inlay));
      std::unique_ptr<TfrInlay> editor = CreateInlay(c.inlay, s.Host);
      QCOMPARE(QString(editor->InlayClassName()), QString(c.inlay));
      editor->resize(451, 500);
      editor->show();
      const auto bodyShown = [&] {
        for (QWidget* w : editor->sPanel1->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
          if (w->isVisible()) return true;
        return false;
      };
      editor->BindEffect(nullptr);
      QVERIFY2(!bodyShown(), c.inlay);
      QCOMPARE(editor->lbEnabled->text(), QString());
      editor->BindEffect(s.Fx);
      QVERIFY2(!bodyShown(), c.inlay);
      QCOMPARE(editor->lbEnabled->text(), QString("Enabled"));

      const std::string before = s.Xml();
      editor->BindEffect(own);
      QVERIFY2(bodyShown(), c.inlay);
      QCOMPARE(editor->lbEnabled->text(), QString(own->Enabled() ? "Enabled" : "Disabled"));
      QVERIFY(editor->pnlEffectName->text().startsWith("  "));
      QVERIFY(!editor->pnlEffectName->text().startsWith("   "));
      editor->BindEffect(own);
      QVERIFY(!editor->pnlEffectName->text().startsWith("   "));  // the blanks come once
      QCOMPARE(s.Xml(), before);
      QCOMPARE(s.Doc().UndoCount(), 0);
    }
  }

  // ---- shadow -------------------------------------------------------------------------

  // The knob turns clockwise from the top, the angle counter-clockwise from the right.
  void shadowAngleFollowsTheKnobAndTheEdit() {
    TShadowScene s;
    s.Show();
    TfrShadowInlay& e = *s.Editor;
    struct Knob {
      int position, angle;
    } knobs[] = {{0, 90}, {-120, -150}, {90, 0}, {200, -110}};
    for (const Knob& k : knobs) {
      e.mKnob1->SetPosition(k.position);
      QCOMPARE(s.Fx->DeltaA(), k.position);
      QCOMPARE(e.sDecimalSpinEdit1->Value(), std::optional<double>(k.angle));
      QCOMPARE(e.sLabAng1->text(), QString::number(k.angle));
    }
    struct Typed {
      const char* angle;
      int position;
    } typed[] = {{"-100", -170}, {"0", 90}, {"135", -45}};
    for (const Typed& t : typed) {
      TypeInto(e.sDecimalSpinEdit1, t.angle);
      QCOMPARE(e.mKnob1->Position(), t.position);
      QCOMPARE(s.Fx->DeltaA(), t.position);
      QCOMPARE(e.sDecimalSpinEdit1->text(), QString(t.angle));  // the refresh left the typing alone
    }
  }

  void shadowDepthIsTenthsOfAMillimetre() {
    TShadowScene s;
    s.Show();
    TfrShadowInlay& e = *s.Editor;
    TypeInto(e.shsize, "25");
    QCOMPARE(s.Fx->DeltaS(), 2.5f);
    int undo = s.Doc().UndoCount();
    ClickArrow(e.shsize, 1);
    QCOMPARE(e.shsize->text(), QString("26"));
    QCOMPARE(s.Fx->DeltaS(), 2.6f);
    QCOMPARE(s.Doc().UndoCount(), undo + 1);
    ClickArrow(e.shsize, -1);
    ClickArrow(e.shsize, -1);
    QCOMPARE(s.Fx->DeltaS(), 2.4f);
    QTest::keyClick(e.shsize, Qt::Key_Up);
    QCOMPARE(s.Fx->DeltaS(), 2.5f);
    // Leaving the edit as it shows the distance records nothing.
    undo = s.Doc().UndoCount();
    e.shsize->clearFocus();
    QCOMPARE(s.Doc().UndoCount(), undo);
    // The arrows stop at the ends of the range.
    TypeInto(e.shsize, "50");
    ClickArrow(e.shsize, 1);
    QCOMPARE(s.Fx->DeltaS(), 5.0f);
  }

  // Blur and intensity: slider positions in thousandths, labels in the user's separator,
  // a typed value quantised to the slider.
  void shadowBlurAndIntensity() {
    TShadowScene s;
    s.Show();
    TfrShadowInlay& e = *s.Editor;
    struct Blur {
      int position;
      float blur;
      const char* label;
    } blurs[] = {{200, 3.0f, "3.0"}, {1000, 15.0f, "15.0"}, {35, 0.525f, "0.5"}};
    for (const Blur& b : blurs) {
      e.trbBlur->setValue(b.position);
      QCOMPARE(s.Fx->Blur(), b.blur);
      QCOMPARE(e.lbBlur->text(), QString(b.label));
      QCOMPARE(e.DSEBlur->Value(), std::optional<double>(b.blur));
    }
    e.trbIntensity->setValue(700);
    QCOMPARE(s.Fx->Intensity(), 1.4f);
    QCOMPARE(e.lbIntensity->text(), QString("140.0%"));
    TypeInto(e.DSEIntensity, "55");  // 55 / 2 / 100 x 1000 = 275
    QCOMPARE(e.trbIntensity->value(), 275);
    QCOMPARE(s.Fx->Intensity(), 0.55f);
    QCOMPARE(e.DSEIntensity->text(), QString("55"));
    TypeInto(e.DSEBlur, "1.5");
    QCOMPARE(e.trbBlur->value(), 100);
    QCOMPARE(s.Fx->Blur(), 1.5f);

    QLocale::setDefault(QLocale(QLocale::German));
    e.trbBlur->setValue(200);
    QCOMPARE(e.lbBlur->text(), QString("3,0"));
    QLocale::setDefault(QLocale::c());
  }

  // A drag over five positions: the shadow takes each, and one Undo gives back the angle
  // from before the press.
  void shadowKnobDragIsOneUndoStep() {
    TShadowScene s;
    s.Fx->SetDeltaA(45);
    s.Settle();
    s.Show();
    TfrShadowInlay& e = *s.Editor;
    QCOMPARE(e.mKnob1->Position(), 45);
    const std::string before = s.Xml();
    const QPoint path[] = {{44, 10}, {70, 18}, {80, 44}, {70, 70}, {44, 84}};
    Press(e.mKnob1, path[0]);
    QCOMPARE(s.Fx->DeltaA(), 0);
    int seen = 1;
    for (size_t i = 1; i < std::size(path); ++i) {
      const int was = s.Fx->DeltaA();
      Move(e.mKnob1, path[i]);
      QVERIFY(s.Fx->DeltaA() != was);
      QCOMPARE(s.Fx->DeltaA(), e.mKnob1->Position());
      ++seen;
    }
    Release(e.mKnob1, path[4]);
    QCOMPARE(seen, 5);
    QCOMPARE(s.Fx->DeltaA(), -180);
    QCOMPARE(e.sLabAng1->text(), QString("-90"));
    s.Doc().Undo();
    QCOMPARE(s.Fx->DeltaA(), 45);
    QCOMPARE(s.Xml(), before);
    QCOMPARE(s.Doc().UndoCount(), 0);
  }

  // ---- bevel and motion blur ----------------------------------------------------------

  // The knob and the size slider apply once, when the mouse lets go; keys at once.
  void bevelAppliesOnRelease() {
    TInlayScene<TfrBevelInlay, TdtpBevelEffect> s;
    s.Fx->SetAzimuth(10);
    s.Fx->SetBlur(0);
    s.Settle();
    s.Show();
    TfrBevelInlay& e = *s.Editor;
    QCOMPARE(e.mKnob1->Position(), 10);
    Press(e.mKnob1, {80, 44});
    for (QPoint at : {QPoint(44, 84), QPoint(10, 44)}) {
      const int previous = e.mKnob1->Position();
      Move(e.mKnob1, at);
      QCOMPARE(e.sLabAng1->text(), QString::number(previous));  // what the last move reached
      QCOMPARE(s.Fx->Azimuth(), 10.0f);
    }
    Release(e.mKnob1, {10, 44});
    const int last = e.mKnob1->Position();
    QCOMPARE(s.Fx->Azimuth(), float(last));
    QCOMPARE(e.sLabAng1->text(), QString::number(last));
    QCOMPARE(s.Doc().UndoCount(), 1);

    DragSlider(e.trbDepth, 120, 6);
    QVERIFY(e.trbDepth->value() > 0);
    QCOMPARE(s.Fx->Blur(), e.trbDepth->value());
    QCOMPARE(e.DSEBlur->Value(), std::optional<double>(e.trbDepth->value()));
    QCOMPARE(s.Doc().UndoCount(), 2);
    const int blur = s.Fx->Blur();
    e.trbDepth->setFocus();
    QTest::keyClick(e.trbDepth, Qt::Key_PageUp);
    QCOMPARE(s.Fx->Blur(), blur + 10);
    QCOMPARE(s.Doc().UndoCount(), 3);

    e.sDepth1->setValue(4);
    QCOMPARE(s.Fx->Depth(), 4);
    TypeInto(e.DSEElev, "7");
    QCOMPARE(e.sElevation1->value(), 7);
    QCOMPARE(s.Fx->Elevation(), 7.0f);
  }

  // While the slider is held the spin edit follows it and the effect waits.
  void bevelSliderShowsThePositionWhileHeld() {
    TInlayScene<TfrBevelInlay, TdtpBevelEffect> s;
    s.Fx->SetBlur(0);
    s.Settle();
    s.Show();
    TfrBevelInlay& e = *s.Editor;
    const QPoint from = HandleCentre(e.trbDepth);
    SendMouse(e.trbDepth, QEvent::MouseButtonPress, from, true);
    SendMouse(e.trbDepth, QEvent::MouseMove, from + QPoint(150, 0), true);
    QVERIFY(e.trbDepth->sliderPosition() > 0);
    QCOMPARE(e.DSEBlur->Value(), std::optional<double>(e.trbDepth->sliderPosition()));
    QCOMPARE(s.Fx->Blur(), 0);
    SendMouse(e.trbDepth, QEvent::MouseButtonRelease, from + QPoint(150, 0), false);
    QCoreApplication::processEvents();
    QCOMPARE(s.Fx->Blur(), e.trbDepth->value());
  }

  // Right of the top the angle is 90 - position, left of it -90 - position; one release
  // is one undo step for both properties.
  void motionBlurAngleOfTheKnob() {
    struct Case {
      int position, angle;
    } cases[] = {{30, 60}, {-30, -60}, {0, 90}, {150, -60}, {-170, 80}};
    for (const Case& c : cases) {
      TInlayScene<TfrMotionBlurInlay, TdtpMotionBlurEffect> s;
      s.Show();
      TfrMotionBlurInlay& e = *s.Editor;
      const std::string before = s.Xml();
      e.mKnob1->SetPosition(c.position);
      e.ApplyKnob();
      QCOMPARE(s.Fx->Azimuth(), c.angle);
      QCOMPARE(s.Fx->AzimuthK(), c.position);
      QCOMPARE(e.sLabAng1->text(), QString::number(c.angle));
      QCOMPARE(e.sDecimalSpinEdit1->Value(), std::optional<double>(c.angle));
      s.Doc().Undo();
      QCOMPARE(s.Xml(), before);
      QCOMPARE(s.Doc().UndoCount(), 0);
    }
    // A drag applies once, on release.
    TInlayScene<TfrMotionBlurInlay, TdtpMotionBlurEffect> s;
    s.Show();
    TfrMotionBlurInlay& e = *s.Editor;
    const int azimuthK = s.Fx->AzimuthK();
    Press(e.mKnob1, {80, 44});
    Move(e.mKnob1, {60, 12});
    QCOMPARE(s.Fx->AzimuthK(), azimuthK);
    QCOMPARE(e.sLabAng1->text(), QString::number(TfrMotionBlurInlay::AngleOf(90)));  // the press's position
    Release(e.mKnob1, {60, 12});
    QCOMPARE(s.Fx->AzimuthK(), e.mKnob1->Position());
    s.Doc().Undo();
    QCOMPARE(s.Fx->AzimuthK(), azimuthK);
    QCOMPARE(s.Doc().UndoCount(), 0);
  }

  // ---- frame --------------------------------------------------------------------------

  void frameLoadsAPictureAndClearsIt() {
    QTemporaryDir dir;
    const QString file = dir.filePath("oak.png");
    WritePicture(file, 64, 48);
    TFolderServices services;
    SetAppServices(&services);
    TFakePictureDialogs dialogs;
    TInlayScene<TfrFrameInlay, TdtpFrameEffect> s;
    s.Show();
    TfrFrameInlay& e = *s.Editor;
    QCOMPARE(s.Fx->FillMethod(), fmDrawnFrame);

    // A cancelled dialog and a file that is gone change nothing.
    dialogs.Files = {std::nullopt, dir.filePath("gone.png").toStdString(), file.toStdString()};
    const std::string before = s.Xml();
    QTest::mouseClick(e.btnChange, Qt::LeftButton);
    QTest::mouseClick(e.btnChange, Qt::LeftButton);
    QCOMPARE(s.Xml(), before);
    QTest::mouseClick(e.btnChange, Qt::LeftButton);
    QCOMPARE(dialogs.OpenFolders.at(0), std::string("/lib/frames/"));
    QCOMPARE(s.Fx->FillMethod(), fmPictureFrame);
    {
      TdtpBitmapAccess picture = s.Fx->Frame().Bitmap();
      QVERIFY(picture);
      QCOMPARE(picture->Width(), 64);  // full size: no reduction
      QCOMPARE(picture->Height(), 48);
    }
    QTest::mouseClick(e.DrawnFrameButton, Qt::LeftButton);
    QCOMPARE(s.Fx->FillMethod(), fmDrawnFrame);
    QVERIFY(s.Fx->Frame().IsEmpty());
    SetAppServices(nullptr);

    // The drawn frame's values.
    TypeInto(e.edFrameWidth, "2.5");
    QCOMPARE(s.Fx->FrameWidth(), 2.5f);
    const float radius = s.Fx->FrameRadius();
    ClickArrow(e.edFrameRadius, 1);
    QCOMPARE(s.Fx->FrameRadius(), radius + 0.5f);
    e.trbFillAlpha->setValue(77);
    QCOMPARE(s.Fx->FillAlpha(), 77);
    QCOMPARE(e.lbFillAlpha->text(), QString("77"));
  }

  // ---- texture ------------------------------------------------------------------------

  // The library's sub-folders in name order without hidden ones; the view shows the
  // first, and a folder gone since keeps the view as it was.
  void textureFoldersAndMissingFolder() {
    QTemporaryDir program;
    QDir root(program.path());
    for (const char* folder : {"textures/Wood", "textures/Cloth", "textures/.x"}) QVERIFY(root.mkpath(folder));
    WritePicture(root.filePath("textures/Cloth/a.png"), 40, 40);
    WritePicture(root.filePath("textures/Cloth/b.png"), 40, 40);
    WritePicture(root.filePath("textures/Wood/c.png"), 40, 40);
    WritePicture(root.filePath("textures/top.png"), 40, 40);
    TInlayScene<TfrTextureInlay, TdtpTextureEffect> s;
    s.Host.SetProgramFolder(program.path().toStdString());
    s.Show();
    TfrTextureInlay& e = *s.Editor;
    QStringList items;
    for (int i = 0; i < e.FolderBox->count(); ++i) items << e.FolderBox->itemText(i);
    QCOMPARE(items, (QStringList{"Cloth", "Wood"}));
    QCOMPARE(e.ImageEnMTexture2->Count(), 2);
    QVERIFY(e.ImageEnMTexture2->FileName(0).endsWith("textures/Cloth/a.png"));
    QVERIFY(s.Host.SkinnedViews > 0);

    e.FolderBox->setCurrentIndex(1);
    QCOMPARE(e.ImageEnMTexture2->Count(), 1);
    QVERIFY(e.ImageEnMTexture2->FileName(0).endsWith("textures/Wood/c.png"));
    QVERIFY(QDir(root.filePath("textures/Cloth")).removeRecursively());
    e.FolderBox->setCurrentIndex(0);
    QCOMPARE(e.ImageEnMTexture2->Count(), 1);
    QVERIFY(e.ImageEnMTexture2->FileName(0).endsWith("textures/Wood/c.png"));
  }

  // Without sub-folders the list stays empty and the view shows the top folder; a click
  // on a thumbnail loads its picture.
  void textureThumbnailClickLoadsIt() {
    QTemporaryDir program;
    QDir root(program.path());
    QVERIFY(root.mkpath("textures"));
    WritePicture(root.filePath("textures/paper.png"), 32, 32);
    WritePicture(root.filePath("textures/linen.png"), 24, 24, Qt::darkGreen);
    TInlayScene<TfrTextureInlay, TdtpTextureEffect> s;
    s.Host.SetProgramFolder(program.path().toStdString());
    s.Show();
    TfrTextureInlay& e = *s.Editor;
    QCOMPARE(e.FolderBox->count(), 0);
    QCOMPARE(e.ImageEnMTexture2->Count(), 2);
    const QRect tile = e.ImageEnMTexture2->ItemRect(1);
    SendMouse(e.ImageEnMTexture2->viewport(), QEvent::MouseButtonPress, tile.center(), true);
    SendMouse(e.ImageEnMTexture2->viewport(), QEvent::MouseButtonRelease, tile.center(), false);
    QCOMPARE(e.SelectedTextureIndex, 1);
    const QString chosen = e.ImageEnMTexture2->FileName(1);
    QVERIFY(chosen.endsWith("paper.png"));
    QCOMPARE(QString::fromStdString(s.Fx->Texture().Filename()), chosen);
    QCOMPARE(e.edFileName->text(), chosen);
    TdtpBitmapAccess picture = s.Fx->Texture().Bitmap();
    QVERIFY(picture);
    QCOMPARE(picture->Width(), 32);
  }

  void textureTilingAndReplace() {
    TInlayScene<TfrTextureInlay, TdtpTextureEffect> s;
    s.Fx->SetRenderDpm(11.811f);
    s.Fx->SetTiled(true);
    s.Settle();
    s.Show();
    TfrTextureInlay& e = *s.Editor;
    QCOMPARE(e.edTextureDpi->text(), QString("300"));
    QVERIFY(!e.edTextureDpi->isEnabled());
    QVERIFY(e.edOffsetX->isVisible());
    e.chbTiled->click();
    QVERIFY(!s.Fx->Tiled());
    for (QWidget* w : std::initializer_list<QWidget*>{e.edOffsetX, e.edOffsetY, e.edTextureDpi, e.OffsetXLabel, e.DpiLabel})
      QVERIFY(!w->isVisible());
    e.chbTiled->click();
    QVERIFY(e.edOffsetY->isVisible());
    TypeInto(e.edOffsetX, "3");
    QCOMPARE(s.Fx->OffsetX(), 3.0f);

    QRadioButton* buttons[] = {e.rbRed, e.rbGreen, e.rbBlue, e.rbAlpha};
    for (int i = 3; i >= 0; --i) {
      buttons[i]->click();
      QCOMPARE(int(s.Fx->Replace()), i);
    }
    s.Fx->SetReplace(4);
    QVERIFY(e.rbAny->isChecked());
    QVERIFY(!e.rbAny->isVisible());
  }

  // The template browser's choice loads; a host without a browser disables the button.
  void textureFromTheBrowserAndElsewhere() {
    QTemporaryDir dir;
    const QString file = dir.filePath("kraft.png");
    WritePicture(file, 20, 20);
    {
      TInlayScene<TfrTextureInlay, TdtpTextureEffect> s;
      s.Show();
      QVERIFY(!s.Editor->BrowseButton->isEnabled());
    }
    TInlayScene<TfrTextureInlay, TdtpTextureEffect> s;
    s.Host.TextureBrowser = true;
    s.Host.ChosenTexture = dir.filePath("none.png");
    s.Show();
    TfrTextureInlay& e = *s.Editor;
    QVERIFY(e.BrowseButton->isEnabled());
    QTest::mouseClick(e.BrowseButton, Qt::LeftButton);
    QCOMPARE(s.Host.TextureBrowserShown, 1);
    QVERIFY(s.Fx->Texture().Filename().empty());  // no such file: nothing loaded
    s.Host.ChosenTexture = file;
    QTest::mouseClick(e.BrowseButton, Qt::LeftButton);
    QCOMPARE(QString::fromStdString(s.Fx->Texture().Filename()), file);

    TFakePictureDialogs dialogs;
    const QString other = dir.filePath("other.png");
    WritePicture(other, 16, 16);
    dialogs.Files = {other.toStdString()};
    QTest::mouseClick(e.btnChange, Qt::LeftButton);
    QCOMPARE(QString::fromStdString(s.Fx->Texture().Filename()), other);
    QCOMPARE(e.edFileName->text(), other);
  }
};

}  // namespace knob_inlays_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.KnobInlays, orv::test::RunQtTestMain<orv::test::knob_inlays_qtest::KnobInlaysTest>);
#include "knob_inlays_qtest.moc"
