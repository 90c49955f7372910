// The photo and clipart frames on a fake host, driven through their widgets: what an
// empty photo offers, the tolerance label, the quarter turn and its undo, a replace that
// fails or succeeds, the transparency's place in the chain and its drag, the colour
// adjustment recorded through the dialog, the thumbnail's key, and the workshop's
// hand-back through a fake workshop.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

#include "effects/effect_registry.h"
#include "effects/recorded_ops_effect.h"
#include "effects/transparent_effect.h"
#include "engine/app_services.h"
#include "engine/io/xml_factory.h"
#include "engine/page.h"
#include "panels/colour/color_panel.h"
#include "panels/frames/bitmap_frame.h"
#include "panels/frames/color_adjust_dialog.h"
#include "panels/frames/metafile_frame.h"
#include "panels/num_field.h"
#include "panels/retouch/workshop_call.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/exception.h"
#include "platform/xml/xml.h"
#include "shapes/crop_bitmap.h"
#include "shapes/metafile_shape.h"
#include "shapes/polygon_shape.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace bitmap_frame_qtest {

namespace {

// The picture-open dialog answers with the file the test gives and records the folder.
class TScriptedServices : public IAppServices {
public:
  std::optional<std::string> Answer;
  std::string AskedFolder;
  std::optional<std::string> OpenPicture(const std::string& initialFolder) override {
    AskedFolder = initialFolder;
    return Answer;
  }
  std::string FolderForRole(const std::string& role) const override { return "/library/" + role + "/"; }
};

// A frame of class F on the scene's host, bound again after every change as the main
// window binds it.
template <class F> struct TFrameScene : TPanelScene {
  std::unique_ptr<F> Frame;
  TScriptedServices Services;
  TFrameScene() {
    Host.Captions["acShapeAddBitmap"] = "&Image";
    Host.Captions["acShapeAddMeta"] = "Clipart";
    SetAppServices(&Services);
    Frame = std::make_unique<F>(Host);
    Doc().OnShapeChanged = [this](TdtpDocument*, TdtpShape*) {
      if (Frame && Frame->Document()) Frame->BindDocument(Frame->Document());
    };
  }
  ~TFrameScene() {
    Doc().OnShapeChanged = nullptr;
    Frame.reset();
    SetAppServices(nullptr);
  }
  void Bind() { Frame->BindDocument(&Doc()); }
  // A photo holding a picture of w x h pixels (a different one for each seed).
  TdtpCropBitmap* Photo(float left, float top, int w, int h, uint32_t seed = 1) {
    auto* s = Add<TdtpCropBitmap>(left, top, 60, 40);
    TBitmap32 picture;
    MakePhotoLike(picture, w, h, seed);
    s->Resource().LoadFromBitmap(&picture, ".png");
    s->SetCropRect(s->FitCropRect());
    return s;
  }
};

// A copy of the photo's picture, to compare with later.
std::unique_ptr<TBitmap32> PictureOf(TdtpBitmapShape* s) {
  auto copy = std::make_unique<TBitmap32>();
  const TdtpBitmapAccess picture = s->Resource().Bitmap();
  if (picture) copy->Assign(*picture);
  return copy;
}

bool Same(const std::unique_ptr<TBitmap32>& x, const std::unique_ptr<TBitmap32>& y) {
  const TBitmap32 &a = *x, &b = *y;
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits());
}

QImage Thumbnail(TfrBitmapShape& f) { return f.ImageEnView2->pixmap().toImage(); }

// The controls a person works with, of the frame's own and its base's.
QList<QWidget*> Controls(QWidget* root) {
  QList<QWidget*> out;
  for (QWidget* w : root->findChildren<QWidget*>())
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QLineEdit*>(w))
      out.push_back(w);
  return out;
}

// Answers the next modal dialog from the event loop, once it is up.
void WhenModal(std::function<void(QWidget*)> answer) {
  QTimer::singleShot(0, [answer] {
    QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
    answer(QApplication::activeModalWidget());
  });
}

std::string EffectXml(TdtpEffect& e) {
  auto xml = CreateXmlDocument("effect");
  e.WriteEffectXml(xml->Root());
  return xml->WriteToString();
}

}  // namespace

class BitmapFrameTest : public QObject {
  Q_OBJECT

private slots:
  void cleanup() { WorkshopRun() = [](TBitmap32&, int, IPanelHost&, QWidget*) { return false; }; }

  void anEmptyPhotoOffersOnlyTheReplaceButton() {
    TFrameScene<TfrBitmapShape> s;
    s.Add<TdtpCropBitmap>(10, 10, 50, 40);
    s.Bind();
    QCOMPARE(s.Frame->lblTitle->text(), QString("Image"));
    QStringList enabled;
    for (QWidget* w : Controls(s.Frame->sPanel1->widget()))
      if (w->isEnabled()) enabled << w->objectName();
    QCOMPARE(enabled, QStringList{"sBitBtn1"});

    // With a picture everything works again.
    s.Photo(70, 10, 40, 30);
    s.Doc().CurrentPage()->GetShapes(0)->SetSelected(false);
    s.Bind();
    QVERIFY(s.Frame->srotate1->isEnabled() && s.Frame->sTrackBar1->isEnabled() && s.Frame->edWidth->isEnabled());
  }

  void toleranceLabel() {
    struct {
      int position;
      const char* text;
    } cases[] = {{125, "50%"}, {251, "100%"}, {250, "100%"}, {1, "0%"}, {2, "1%"}, {0, "0%"}, {-5, "0%"}};
    TFrameScene<TfrBitmapShape> s;
    for (const auto& c : cases) {
      QCOMPARE(TfrBitmapShape::ToleranceText(c.position), QString(c.text));
      s.Frame->sTrackBar1->setValue(c.position);
      QCOMPARE(s.Frame->stol->text(), QString(c.text));
    }
  }

  void quarterTurnsAndTheirUndo() {
    TFrameScene<TfrBitmapShape> s;
    TdtpCropBitmap* p = s.Photo(10, 10, 48, 32);
    s.ReadBack();  // its pixels those of its stored picture, which an Undo puts back
    s.Bind();
    const auto first = PictureOf(p);
    const TRect crop = p->CropRect();
    const QImage thumb = Thumbnail(*s.Frame);
    const std::string before = s.Xml();

    QTest::mouseClick(s.Frame->srotate1, Qt::LeftButton);
    QCOMPARE(p->ImageRotate(), 90);
    QCOMPARE(PictureOf(p)->Width(), 32);
    // The thumbnail is made again from the turned picture.
    QVERIFY(Thumbnail(*s.Frame) != thumb);
    // One Undo takes angle, pixels and crop back together.
    s.Doc().Undo();
    QCOMPARE(p->ImageRotate(), 0);
    QVERIFY(Same(PictureOf(p), first));
    QCOMPARE(p->CropRect(), crop);
    QCOMPARE(s.Xml(), before);

    for (int i = 0; i < 4; ++i) QTest::mouseClick(s.Frame->srotate1, Qt::LeftButton);
    QCOMPARE(p->ImageRotate(), 0);
    QVERIFY(Same(PictureOf(p), first));
    QCOMPARE(Thumbnail(*s.Frame), thumb);
  }

  void aReplaceThatFailsKeepsThePhoto() {
    QTemporaryDir dir;
    const std::string broken = dir.filePath("broken.png").toStdString();
    FILE* f = fopen(broken.c_str(), "wb");
    fputs("not a picture", f);
    fclose(f);
    for (const std::string& file : {broken, dir.filePath("vanished.jpg").toStdString()}) {
      TFrameScene<TfrBitmapShape> s;
      TdtpCropBitmap* p = s.Photo(10, 10, 48, 32);
      p->SetFlipped(true);
      p->SetMirrored(true);
      s.Settle();
      s.Bind();
      const std::string before = s.Xml();
      const auto picture = PictureOf(p);
      s.Services.Answer = file;
      QTest::mouseClick(s.Frame->ReplaceButton, Qt::LeftButton);
      QCOMPARE(s.Xml(), before);
      QVERIFY(Same(PictureOf(p), picture));
      QVERIFY(p->Flipped() && p->Mirrored());
      QCOMPARE(s.Doc().UndoCount(), 0);
      QCOMPARE(int(s.Host.Messages.size()), 1);
      QVERIFY(s.Host.Messages[0].Text.contains(QString::fromStdString(file)));
      QCOMPARE(s.Host.DocumentChangedCount, 1);
    }
  }

  void replaceKeepsPlaceAndSizeByName() {
    QTemporaryDir dir;
    TBitmap32 tall;
    MakePhotoLike(tall, 30, 90, 7);
    const std::string file = dir.filePath("tall.png").toStdString();
    EncodeImageFile(tall, ifPng, file);
    for (const char* name : {"Photo", "Clipart"}) {
      TFrameScene<TfrBitmapShape> s;
      TdtpCropBitmap* p = s.Photo(10, 20, 48, 32);
      p->SetName(name);
      p->SetFlipped(true);
      p->SetAdaptAspectToImage(true);  // a loaded picture gives the shape its proportions
      s.Settle();
      s.Bind();
      s.Services.Answer = file;
      const float w = p->DocWidth(), h = p->DocHeight();
      QTest::mouseClick(s.Frame->ReplaceButton, Qt::LeftButton);
      QCOMPARE(s.Services.AskedFolder, std::string("/library/") + (std::string(name) == "Photo" ? "Photo" : "Clipart") + "/");
      QCOMPARE(PictureOf(p)->Height(), 90);
      QVERIFY(!p->Flipped());
      QCOMPARE(p->DocLeft(), 10.0f);
      QCOMPARE(p->DocTop(), 20.0f);
      if (std::string(name) == "Photo") {
        QCOMPARE(p->DocWidth(), w);
        QCOMPARE(p->DocHeight(), h);
      } else {
        QVERIFY(p->DocHeight() > p->DocWidth());  // the size the tall picture gives it
      }
      QCOMPARE(s.Host.ImageFolder, dir.path() + "/");
      QVERIFY(s.Host.Messages.empty());
      // The next replace starts where the current picture's file is.
      QTest::mouseClick(s.Frame->ReplaceButton, Qt::LeftButton);
      QCOMPARE(s.Services.AskedFolder, dir.path().toStdString() + "/");
    }
  }

  void aspectLockSparesTheBackground() {
    TFrameScene<TfrBitmapShape> s;
    TdtpCropBitmap* photo = s.Photo(10, 10, 48, 32);
    TdtpCropBitmap* back = s.Photo(0, 0, 48, 32, 2);
    back->SetName("tlo");
    auto* rect = s.Add<TdtpRectangleShape>(80, 10, 20, 20);
    s.Bind();
    s.Frame->chbPreserveAspect->setChecked(false);
    QTest::mouseClick(s.Frame->chbPreserveAspect, Qt::LeftButton);
    QVERIFY(photo->PreserveAspect());
    QVERIFY(!back->PreserveAspect());
    QVERIFY(!rect->PreserveAspect());
    QCOMPARE(s.Frame->lblTitle->text(), QString("Image (3)"));
  }

  void flipAndMirrorEveryBoundShape() {
    TFrameScene<TfrBitmapShape> s;
    TdtpCropBitmap* photo = s.Photo(10, 10, 48, 32);
    auto* rect = s.Add<TdtpRectangleShape>(80, 10, 20, 20);
    s.Settle();
    s.Bind();
    QTest::mouseClick(s.Frame->chbFlipped, Qt::LeftButton);
    QTest::mouseClick(s.Frame->chbMirrored, Qt::LeftButton);
    QVERIFY(photo->Flipped() && rect->Flipped() && photo->Mirrored() && rect->Mirrored());
    // One step per click, over both shapes.
    s.Doc().Undo();
    QVERIFY(photo->Flipped() && rect->Flipped() && !photo->Mirrored() && !rect->Mirrored());
    s.Doc().Undo();
    QVERIFY(!photo->Flipped() && !rect->Flipped());
  }

  void transparencyFindsItsPlaceInTheChain() {
    // With the colour adjustments first, a new transparency goes after them.
    {
      TFrameScene<TfrBitmapShape> s;
      TdtpCropBitmap* p = s.Photo(10, 10, 48, 32);
      p->InsertEffectOfClass(0, EffectClassOf<TdtpImageEnEffect>(), true);
      s.Settle();
      s.Bind();
      QTest::mouseClick(s.Frame->sTrans1, Qt::LeftButton);
      QCOMPARE(p->EffectCount(), 2);
      auto* t = dynamic_cast<TdtpTransparentEffect*>(p->GetEffects(1));
      QVERIFY(t);
      QVERIFY(t->Enabled());
      s.Doc().Undo();
      QCOMPARE(p->EffectCount(), 1);
    }
    // An older chain holding it at 3 gets no twin; the one there is edited and shown.
    {
      TFrameScene<TfrBitmapShape> s;
      TdtpCropBitmap* p = s.Photo(10, 10, 48, 32);
      for (int i = 0; i < 3; ++i) p->AddEffectOfClass(EffectClassOf<TdtpImageEnEffect>(), true);
      auto* t = static_cast<TdtpTransparentEffect*>(p->AddEffectOfClass(EffectClassOf<TdtpTransparentEffect>(), false));
      t->SetTolerance(125);
      t->SetTransColor(0x00FF00);
      s.Settle();
      s.Bind();
      QVERIFY(!s.Frame->sTrans1->isChecked());
      QCOMPARE(s.Frame->sTrackBar1->value(), 125);
      QCOMPARE(s.Frame->stol->text(), QString("50%"));
      QTest::mouseClick(s.Frame->sTrans1, Qt::LeftButton);
      QCOMPARE(p->EffectCount(), 4);
      QCOMPARE(p->GetEffects(3), t);
      QVERIFY(t->Enabled());
      QCOMPARE(t->TransColor(), TColor(0x00FF00));

      // A drag of the tolerance is one undo step, and Undo takes it all back.
      s.Frame->resize(320, 1400);
      s.Frame->show();
      QVERIFY(QTest::qWaitForWindowExposed(s.Frame.get()));
      QSlider* slider = s.Frame->sTrackBar1;
      const QPoint from = HandleCentre(slider);
      SendMouse(slider, QEvent::MouseButtonPress, from, true);
      for (int i = 1; i <= 8; ++i) SendMouse(slider, QEvent::MouseMove, from + QPoint(6 * i, 0), true);
      SendMouse(slider, QEvent::MouseButtonRelease, from + QPoint(48, 0), false);
      QCoreApplication::processEvents();
      QVERIFY(t->Tolerance() > 125);
      s.Doc().Undo();
      QCOMPARE(t->Tolerance(), 125);
      QVERIFY(t->Enabled());  // the tick before the drag is a step of its own
    }
  }

  void colourAdjustmentIsRecordedThroughTheDialog() {
    TFrameScene<TfrBitmapShape> s;
    TdtpCropBitmap* p = s.Photo(10, 10, 48, 32);
    s.Settle();
    s.Bind();
    const auto picture = PictureOf(p);
    WhenModal([](QWidget* w) {
      auto* dialog = qobject_cast<TColorAdjustDialog*>(w);
      QVERIFY(dialog);
      QCOMPARE(dialog->windowTitle(), QString("Color Adjust"));
      QCOMPARE(dialog->Pages->count(), 6);
      dialog->Pages->setCurrentIndex(apRGB);
      for (QSpinBox* spin : {dialog->seRed, dialog->seGreen, dialog->seBlue}) spin->setValue(10);
      // The after preview shows the change; the before one the picture as it is.
      QVERIFY(dialog->After[apRGB]->pixmap().toImage() != dialog->Before[apRGB]->pixmap().toImage());
      QTest::mouseClick(dialog->btnApply, Qt::LeftButton);
    });
    QTest::mouseClick(s.Frame->AdjustButton, Qt::LeftButton);
    auto* adjust = dynamic_cast<TdtpImageEnEffect*>(p->GetEffects(0));
    QVERIFY(adjust);
    QCOMPARE(adjust->ImageEnEffect(), std::string("RGB;10;10;10;\nbrak"));
    QVERIFY(adjust->Enabled());
    QVERIFY(s.Frame->sEfect1->isChecked());
    // The picture itself stays; the work copy is gone.
    QVERIFY(Same(PictureOf(p), picture));
    QVERIFY(s.Frame->ImageEnView1.Picture.Empty());

    // The dialog opens again on the page and values it was left with, and a second
    // adjustment goes before the last line too.
    WhenModal([](QWidget* w) {
      auto* dialog = qobject_cast<TColorAdjustDialog*>(w);
      QVERIFY(dialog);
      QCOMPARE(dialog->Pages->currentIndex(), int(apRGB));
      QCOMPARE(dialog->seGreen->value(), 10);
      dialog->Pages->setCurrentIndex(apSharpen);
      QTest::mouseClick(dialog->btnApply, Qt::LeftButton);
    });
    QTest::mouseClick(s.Frame->AdjustButton, Qt::LeftButton);
    QCOMPARE(adjust->ImageEnEffect(), std::string("RGB;10;10;10;\nSharpen;4;10;\nbrak"));

    // The effect survives a save and a load byte for byte, its settings included.
    const std::string xml = EffectXml(*adjust);
    auto doc = CreateXmlDocument("effect");
    doc->ReadFromString(xml);
    auto copy = CreateEffectOfClass("TdtpImageEnEffect");
    copy->ReadEffectXml(doc->Root());
    QCOMPARE(EffectXml(*copy), xml);

    // The box switches the effect and leaves its lines and settings; Undo switches back.
    QTest::mouseClick(s.Frame->sEfect1, Qt::LeftButton);
    QVERIFY(!adjust->Enabled());
    QTest::mouseClick(s.Frame->sEfect1, Qt::LeftButton);
    QVERIFY(adjust->Enabled());
    QCOMPARE(EffectXml(*adjust), xml);
    s.Doc().Undo();  // the photo's former state: its effects made anew
    adjust = dynamic_cast<TdtpImageEnEffect*>(p->GetEffects(0));
    QVERIFY(adjust && !adjust->Enabled());
  }

  void aCancelledDialogRecordsNoLine() {
    TFrameScene<TfrBitmapShape> s;
    TdtpCropBitmap* p = s.Photo(10, 10, 48, 32);
    s.Bind();
    WhenModal([](QWidget* w) { QTest::mouseClick(static_cast<TColorAdjustDialog*>(w)->btnCancel, Qt::LeftButton); });
    QTest::mouseClick(s.Frame->AdjustButton, Qt::LeftButton);
    auto* adjust = dynamic_cast<TdtpImageEnEffect*>(p->GetEffects(0));
    QVERIFY(adjust);  // the box was ticked first, which inserts the effect
    QCOMPARE(adjust->ImageEnEffect(), std::string("brak"));
  }

  // A plain bitmap shape shown after an adjusted photo gets adjustments of its own.
  void adjustmentsStayWithTheirPhoto() {
    TFrameScene<TfrBitmapShape> s;
    TdtpCropBitmap* adjusted = s.Photo(10, 10, 48, 32);
    static_cast<TdtpImageEnEffect*>(adjusted->InsertEffectOfClass(0, EffectClassOf<TdtpImageEnEffect>(), true))
        ->SetImageEnEffect("HSV;1;2;3;\nbrak");
    s.Bind();
    QCOMPARE(s.Frame->ImageEnView1.Lines, std::string("HSV;1;2;3;\nbrak"));
    adjusted->SetSelected(false);
    auto* plain = s.Add<TdtpBitmapShape>(80, 10, 30, 20);
    TBitmap32 picture;
    MakePhotoLike(picture, 20, 20, 4);
    plain->Resource().LoadFromBitmap(&picture, ".png");
    s.Bind();
    QCOMPARE(s.Frame->GetShapes(0), plain);
    QTest::mouseClick(s.Frame->sEfect1, Qt::LeftButton);
    auto* own = dynamic_cast<TdtpImageEnEffect*>(plain->GetEffects(0));
    QVERIFY(own);
    QCOMPARE(own->ImageEnEffect(), std::string("brak"));
  }

  void twoEmbeddedPhotosShowTheirOwnPictures() {
    TFrameScene<TfrBitmapShape> s;
    TdtpCropBitmap* a = s.Photo(10, 10, 48, 32, 1);
    TdtpCropBitmap* b = s.Photo(80, 10, 48, 32, 9);
    a->SetSelected(true);
    b->SetSelected(false);
    s.Bind();
    const QImage first = Thumbnail(*s.Frame);
    a->SetSelected(false);
    b->SetSelected(true);
    s.Bind();
    QVERIFY(Thumbnail(*s.Frame) != first);
    QCOMPARE(s.Frame->ThumbnailKey().Resource, &b->Resource());
  }

  void workshopHandBack() {
    struct Case {
      const char* name;
      bool answer;
      bool edits;
      bool changes;
    } cases[] = {
        {"confirmed with an edit", true, true, true},
        {"confirmed, nothing edited", true, false, false},  // a fill pressed and undone, say
        {"cancelled after an edit", false, true, false},
    };
    for (const Case& c : cases) {
      TFrameScene<TfrBitmapShape> s;
      TdtpCropBitmap* p = s.Photo(10, 10, 48, 32);
      p->SetCropRect({4, 4, 40, 30});
      p->SetResourceStorage(1);
      s.Settle();
      s.Bind();
      const auto picture = PictureOf(p);
      const std::string before = s.Xml();
      int shownButton = 0;
      WorkshopRun() = [&](TBitmap32& b, int button, IPanelHost&, QWidget*) {
        shownButton = button;
        if (c.edits) b.FillRect({0, 0, 8, 8}, Color32(255, 0, 0));
        return c.answer;
      };
      QTest::mouseClick(s.Frame->tbtn_3, Qt::LeftButton);
      QCOMPARE(shownButton, 3);
      QVERIFY2(s.Doc().UndoEnabled(), c.name);
      QCOMPARE(s.Doc().UndoCount(), 0);  // the hand-back records nothing
      if (c.changes) {
        QCOMPARE(PictureOf(p)->Pixel(1, 1), Color32(255, 0, 0));
        QCOMPARE(p->GetResourceStorage(), 3);
        QVERIFY(p->ModifiedEditor());
        QCOMPARE(p->CropRect(), (TRect{4, 4, 40, 30}));
        QVERIFY(!s.Host.ImageProgress.empty());
        QCOMPARE(s.Host.ImageProgress.back(), 0);
      } else {
        QVERIFY2(Same(PictureOf(p), picture), c.name);
        QCOMPARE(s.Xml(), before);
        QVERIFY(!p->ModifiedEditor());
      }
    }
  }

  void aWorkshopThatRaisesLeavesUndoOn() {
    TFrameScene<TfrBitmapShape> s;
    s.Photo(10, 10, 48, 32);
    s.Bind();
    WorkshopRun() = [](TBitmap32&, int, IPanelHost&, QWidget*) -> bool { throw EResourceError("Out of paint"); };
    QTest::mouseClick(s.Frame->tbtn_1, Qt::LeftButton);
    QVERIFY(s.Doc().UndoEnabled());
    QCOMPARE(s.Doc().UpdateCount(), 0);
    QCOMPARE(int(s.Host.Messages.size()), 1);
    QCOMPARE(s.Host.Messages[0].Text, QString("Out of paint"));
  }

  void metafileFrameShowsOnlyTheAspectBox() {
    TFrameScene<TfrExposedMetafile> s;
    auto* clip = s.Add<TdtpExposedMetafile>(10, 10, 40, 40);
    s.Bind();
    QCOMPARE(s.Frame->lblTitle->text(), QString("Clipart"));
    s.Frame->show();
    QVERIFY(s.Frame->chbPreserveAspect->isVisible());
    QVERIFY(!s.Frame->chbOverridePen->isVisible() && !s.Frame->chbOverrideBrush->isVisible());
    QVERIFY(!s.Frame->chbOverridePen->isEnabled() && !s.Frame->chbOverrideBrush->isEnabled());
    const bool was = clip->PreserveAspect();
    QTest::mouseClick(s.Frame->chbPreserveAspect, Qt::LeftButton);
    QCOMPARE(clip->PreserveAspect(), !was);
  }
};

}  // namespace bitmap_frame_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.BitmapFrame, orv::test::RunQtTestMain<orv::test::bitmap_frame_qtest::BitmapFrameTest>);
#include "bitmap_frame_qtest.moc"
