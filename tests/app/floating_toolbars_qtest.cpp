// The floating text and image toolbars in the main window under the offscreen platform:
// the fade, the size edit's limits and keys, the style buttons, a shadow before a CMYK
// preview, the quarter turn and its undo, the edit brackets (none on a page of one shape,
// all closed after a failure), frames, masks and removing effects, the effect list, and
// when the main window shows, dims and hides them. The windows' opacity is read back, as
// no compositor is guaranteed to show it.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/library/library_controller.h"
#include "app/shell/document_events.h"
#include "app/shell/main_window.h"
#include "app/shell/style_view.h"
#include "app/toolbars/image_settings.h"
#include "app/toolbars/text_settings.h"
#include "app/toolbars/toolbars_controller.h"
#include "effects/cmyk_effect.h"
#include "effects/effect_defaults.h"
#include "effects/effect_registry.h"
#include "effects/frame_effect.h"
#include "effects/mask_effect.h"
#include "effects/shadow_effect.h"
#include "engine/app_services.h"
#include "engine/page.h"
#include "engine/raster/bitmap_utils.h"
#include "engine/resources/bitmap_resource.h"
#include "panels/num_field.h"
#include "platform/rtl/exception.h"
#include "platform/ui/keys.h"
#include "qtbridge/control_widget.h"
#include "shapes/crop_bitmap.h"
#include "shapes/outline_text.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace floating_toolbars_qtest {

namespace {

// The picture-open dialog as a script: the answer it gives, the folder it was opened
// at, and the brackets the document had open at that moment; or a failure it raises.
class TScriptedServices : public IAppServices {
public:
  std::optional<std::string> OpenPicture(const std::string& initialFolder) override {
    Folders.push_back(initialFolder);
    OpenGroups = FDocument ? FDocument->UndoGroupCount() : -1;
    OpenUpdates = FDocument ? FDocument->UpdateCount() : -1;
    if (Raise) throw Exception("the dialog failed");
    return Answer;
  }
  void Install(TdtpDocument& document) {
    FDocument = &document;
    SetAppServices(this);
  }
  ~TScriptedServices() override { SetAppServices(nullptr); }

  std::optional<std::string> Answer;
  bool Raise = false;
  std::vector<std::string> Folders;
  int OpenGroups = -1, OpenUpdates = -1;

private:
  TdtpDocument* FDocument = nullptr;
};

// A picture whose every pixel differs, so that a turn shows in its pixels.
void MarkedPicture(TBitmap32& picture, int w, int h) {
  picture.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8);
}

TdtpCropBitmap* AddPhoto(TdtpDocument& doc, float l, float t, float w = 60, float h = 40) {
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetDocBounds(l, t, w, h);
  TBitmap32 picture;
  MarkedPicture(picture, 60, 40);
  photo->Resource().LoadFromBitmap(&picture, ".png");
  photo->SetName("Photo");
  TdtpCropBitmap* raw = photo.get();
  doc.CurrentPage()->AddShape(std::move(photo));
  return raw;
}

TdtpPolygonText* AddText(TdtpDocument& doc, float l, float t) {
  auto text = std::make_unique<TdtpPolygonText>();
  text->SetDocBounds(l, t, 60, 15);
  text->SetText(u"Hello");
  TdtpPolygonText* raw = text.get();
  doc.CurrentPage()->AddShape(std::move(text));
  return raw;
}

void Focus(TdtpDocument& doc, TdtpShape* shape) {
  doc.ClearSelection();
  shape->SetSelected(true);
  doc.SetFocusedShape(shape);
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

void CopyPicture(TdtpCropBitmap* photo, TBitmap32& copy) {
  TdtpBitmapAccess picture = photo->Resource().Bitmap();
  if (picture) copy.Assign(*picture);
}

bool PictureIs(TdtpCropBitmap* photo, const TBitmap32& expected) {
  TBitmap32 now;
  CopyPicture(photo, now);
  return SamePixels(now, expected);
}

QStringList Chain(const TdtpEffectShape& shape) {
  QStringList names;
  for (int i = 0; i < shape.EffectCount(); ++i) names << QString::fromStdString(shape.GetEffects(i)->ClassName());
  return names;
}

// The opacities a fade passes through, one per tick, until its timer stops.
QList<int> RunFade(TToolbarWindow& bar) {
  QList<int> steps{bar.Opacity()};
  for (int guard = 0; bar.fadeTimer->isActive() && guard < 100; ++guard) {
    bar.fadeTimerTimer();
    if (bar.Opacity() != steps.last()) steps << bar.Opacity();
  }
  return steps;
}

// Counts the presses of the keys that apply a size which reach a widget.
class TKeyCounter : public QObject {
public:
  int Presses = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress)
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Up: case Qt::Key_Down: ++Presses; break;
        default: break;
      }
    return false;
  }
};

}  // namespace

class FloatingToolbarsTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;

  std::unique_ptr<TfrmMain> Start() {
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->resize(1000, 700);
    main->show();
    if (!QTest::qWaitForWindowExposed(main.get())) qWarning("the window was not exposed");
    return main;
  }

  // A pointer move over the page at d pixels below the toolbar's anchor above shape.
  static void MoveNear(TfrmMain& main, TdtpShape* shape, TToolbarWindow& bar, int d) {
    const TFloatPoint origin = shape->LocalToScreen({0, 0});
    const int y = int(std::lround(origin.Y)) - (bar.height() + 5) + d;
    main.Events().DocumentMouseMove(TShiftState(), int(std::lround(origin.X)) + 10, y);
  }

  QString Picture(const QString& name, QColor colour) {
    const QString file = FHome->filePath(name);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    image.save(file, "PNG");
    return file;
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
  }
  void cleanup() { FHome.reset(); }

  // Both toolbars: their sizes, in from the faint look by 10 to 255, out by 10 to 55; a
  // second dim on the way down or at the bottom leaves the fade alone.
  void theFadeRunsBetweenFaintAndFull() {
    auto main = Start();
    for (TToolbarWindow* bar : std::initializer_list<TToolbarWindow*>{&main->Toolbars().frmTextSettings(), &main->Toolbars().frmImageSettings()}) {
      QVERIFY(bar->isHidden());
      QVERIFY(bar->windowFlags() & Qt::FramelessWindowHint);
      // Over the main window only, never over the workshop or a dialog.
      QVERIFY(bar->windowFlags() & Qt::Tool);
      QVERIFY(!(bar->windowFlags() & Qt::WindowStaysOnTopHint));
      bar->ShowAt(120, 200);
      QVERIFY(bar->isVisible());
      QCOMPARE(bar->pos(), QPoint(200, 120));
      QList<int> in{55};
      for (int v = 65; v <= 245; v += 10) in << v;
      in << 255;
      QCOMPARE(RunFade(*bar), in);
      QCOMPARE(qRound(bar->windowOpacity() * 255), 255);

      bar->Dim(130, 210);
      QCOMPARE(bar->pos(), QPoint(210, 130));
      QList<int> out;
      for (int v = 255; v >= 65; v -= 10) out << v;
      out << 55;
      bar->fadeTimerTimer();
      bar->Dim(130, 210);  // already on its way down
      const QList<int> rest = RunFade(*bar);
      QCOMPARE(QList<int>{255} + rest, out);
      QCOMPARE(qRound(bar->windowOpacity() * 255), 55);
      bar->Dim(130, 210);
      QCOMPARE(bar->Opacity(), 55);
      QVERIFY(!bar->fadeTimer->isActive());
    }
    QCOMPARE(main->Toolbars().frmTextSettings().size(), QSize(263, 54));
    QCOMPARE(main->Toolbars().frmImageSettings().size(), QSize(374, 33));
  }

  // Typed sizes are held to 1 .. 250 and applied; Up, Down and Enter apply and stop at
  // the field; a spin arrow adds a point at once.
  void theSizeEditKeepsItsLimits() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpPolygonText* text = AddText(doc, 20, 40);
    Focus(doc, text);
    TfrmTextSettings& bar = main->Toolbars().frmTextSettings();
    bar.ShowAt(100, 100);
    // Its hints come from its own language section.
    QCOMPARE(bar.edFontHeightPts->toolTip(), QString("Font size in points, from 1 to 250"));
    TKeyCounter window;
    bar.installEventFilter(&window);
    struct Case { const char* typed; double size; } cases[] = {{"300", 250}, {"0", 1}, {"12", 12}};
    for (const Case& c : cases) {
      bar.edFontHeightPts->selectAll();
      QTest::keyClicks(bar.edFontHeightPts, c.typed);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(bar.edFontHeightPts, &enter);
      QVERIFY(enter.isAccepted());
      QCOMPARE(qRound(text->GetFontSizePt() * 10) / 10.0, c.size);
      QCOMPARE(*bar.edFontHeightPts->Value(), c.size);
    }
    QTest::keyClick(bar.edFontHeightPts, Qt::Key_Up);
    QCOMPARE(qRound(text->GetFontSizePt()), 13);
    emit bar.edFontHeightPts->stepClicked(-1);
    emit bar.edFontHeightPts->stepClicked(-1);
    QCOMPARE(qRound(text->GetFontSizePt()), 11);
    QCOMPARE(window.Presses, 0);
  }

  // Bold, italic and underline follow the shape when the toolbar shows and toggle their
  // own bit only; the colour and the text edit write through to the shape.
  void theTextControlsWriteTheShape() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpPolygonText* text = AddText(doc, 20, 40);
    text->SetFontStyle(2);
    Focus(doc, text);
    TfrmTextSettings& bar = main->Toolbars().frmTextSettings();
    bar.ShowAt(100, 100);
    QVERIFY(!bar.sBitBold->isChecked());
    QVERIFY(bar.sBitItal->isChecked());
    QCOMPARE(bar.edtext->text(), QString("Hello"));
    bar.sBitBold->click();
    QCOMPARE(int(text->GetFontStyle()), 3);
    bar.sBitBold->click();
    QCOMPARE(int(text->GetFontStyle()), 2);
    bar.sBitUnder->click();
    QCOMPARE(int(text->GetFontStyle()), 6);
    bar.edtext->setText("Hi there");
    QCOMPARE(text->Text(), std::u16string(u"Hi there"));
    // Filling the controls from another text changes neither shape.
    TdtpPolygonText* other = AddText(doc, 20, 80);
    other->SetFontStyle(1);
    Focus(doc, other);
    bar.ShowAt(100, 100);
    QCOMPARE(other->Text(), std::u16string(u"Hello"));
    QCOMPARE(int(other->GetFontStyle()), 1);
    QCOMPARE(text->Text(), std::u16string(u"Hi there"));
  }

  // A second Add Shadow adds nothing; the shadow goes before a final CMYK preview.
  void oneShadowBeforeTheProof() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpPolygonText* text = AddText(doc, 20, 40);
    text->AddEffectOfClass(EffectClassOf<TdtpCMYKEffect>(), true);
    Focus(doc, text);
    TfrmTextSettings& bar = main->Toolbars().frmTextSettings();
    bar.sBitBtn2->click();
    bar.sBitBtn2->click();
    QCOMPARE(Chain(*text), QStringList({"TdtpShadowEffect", "TdtpCMYKEffect"}));
    QVERIFY(text->GetEffects(0)->Enabled());
  }

  // One Rotate and Undo give the angle and the pixels back together; five turns leave 90
  // degrees and the picture turned once. On a page of one shape and of two.
  void rotateTurnsThePictureAsOneStep() {
    for (int shapes : {1, 2}) {
      auto main = Start();
      TdtpDocument& doc = main->Document;
      if (shapes == 2) AddText(doc, 100, 150);
      TdtpCropBitmap* photo = AddPhoto(doc, 10, 10);
      Focus(doc, photo);
      TBitmap32 original;
      CopyPicture(photo, original);
      const TRect crop = photo->CropRect();
      TfrmImageSettings& bar = main->Toolbars().frmImageSettings();
      bar.sBitItal->click();
      QCOMPARE(photo->ImageRotate(), 90);
      QCOMPARE(photo->ImageWidth(), 40);
      doc.Undo();
      QCOMPARE(photo->ImageRotate(), 0);
      QVERIFY(PictureIs(photo, original));
      QCOMPARE(photo->CropRect(), crop);

      for (int i = 0; i < 5; ++i) bar.sBitItal->click();
      QCOMPARE(photo->ImageRotate(), 90);
      TBitmap32 once;
      once.Assign(original);
      Rotate90CW(once);
      QVERIFY2(PictureIs(photo, once), qPrintable(QString("%1 shapes").arg(shapes)));
    }
  }

  // Mirrored and Flipped write their buttons' state; Fit to Page fills the page in one
  // undo step, the crop taking the page's proportions so that the picture keeps its own.
  void mirrorFlipAndFitToPage() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    AddText(doc, 100, 150);
    TdtpCropBitmap* photo = AddPhoto(doc, 10, 10);
    Focus(doc, photo);
    TfrmImageSettings& bar = main->Toolbars().frmImageSettings();
    bar.sBitBtn3->click();
    bar.sBitBtn4->click();
    QVERIFY(photo->Mirrored() && photo->Flipped());
    bar.sBitBtn3->click();
    QVERIFY(!photo->Mirrored() && photo->Flipped());

    photo->SetDocAngle(30);
    const TRect before = photo->CropRect();
    bar.sBitBtn8->click();
    QCOMPARE(photo->DocWidth(), doc.PageWidth());
    QCOMPARE(photo->DocHeight(), doc.PageHeight());
    QVERIFY(std::abs(photo->GetBoundsLeft()) < 0.01f && std::abs(photo->GetBoundsTop()) < 0.01f);
    const TRect crop = photo->CropRect();
    QVERIFY(std::abs(float(crop.Right - crop.Left) / float(crop.Bottom - crop.Top) -
                     doc.PageWidth() / doc.PageHeight()) < 0.02f);
    doc.Undo();
    QCOMPARE(photo->DocWidth(), 60.0f);
    QCOMPARE(photo->DocHeight(), 40.0f);
    QCOMPARE(photo->CropRect(), before);
  }

  // The brackets open only on a page of two shapes or more; an operation that fails
  // inside them leaves none open.
  void theBracketsOpenFromTwoShapesAndAlwaysClose() {
    for (int shapes : {1, 2}) {
      TScriptedServices services;
      auto main = Start();
      TdtpDocument& doc = main->Document;
      services.Install(doc);
      if (shapes == 2) AddText(doc, 100, 150);
      TdtpCropBitmap* photo = AddPhoto(doc, 10, 10);
      Focus(doc, photo);
      TfrmImageSettings& bar = main->Toolbars().frmImageSettings();
      bar.sBitBtn5Click();
      QCOMPARE(services.OpenGroups, shapes == 2 ? 1 : 0);
      // The undo group holds the document's updates too, under the toolbar's own.
      QCOMPARE(services.OpenUpdates, shapes == 2 ? 2 : 0);
      services.Raise = true;
      for (auto click : {&TfrmImageSettings::sBitBtn5Click, &TfrmImageSettings::sBitBtn6Click}) {
        bool raised = false;
        try {
          (bar.*click)();
        } catch (const Exception&) {
          raised = true;
        }
        QVERIFY(raised);
        QCOMPARE(doc.UndoGroupCount(), 0);
        QCOMPARE(doc.UpdateCount(), 0);
      }
    }
  }

  // Add Frame starts in the frames folder, loads the chosen picture and makes a picture
  // frame, before a final proof; Remove all effects empties the chain.
  void framesAndRemovingEffects() {
    TScriptedServices services;
    auto main = Start();
    TdtpDocument& doc = main->Document;
    services.Install(doc);
    main->Settings().spframe = (FHome->path() + "/frames/").toStdString();
    TdtpCropBitmap* photo = AddPhoto(doc, 10, 10);
    photo->AddEffectOfClass(EffectClassOf<TdtpCMYKEffect>(), true);
    Focus(doc, photo);
    const QString file = Picture("frame.png", Qt::darkYellow);
    services.Answer = file.toStdString();
    TfrmImageSettings& bar = main->Toolbars().frmImageSettings();
    bar.sBitBtn5->click();
    QCOMPARE(services.Folders, std::vector<std::string>{main->Settings().spframe});
    QCOMPARE(Chain(*photo), QStringList({"TdtpFrameEffect", "TdtpCMYKEffect"}));
    auto* frame = static_cast<TdtpFrameEffect*>(photo->GetEffects(0));
    QCOMPARE(frame->FillMethod(), 1);
    QCOMPARE(QString::fromStdString(frame->Frame().Filename()), file);
    // Cancelled, the frame there stays and is a picture frame again.
    frame->SetFillMethod(0);
    services.Answer.reset();
    bar.sBitBtn5->click();
    QCOMPARE(photo->EffectCount(), 2);
    QCOMPARE(frame->FillMethod(), 1);
    photo->AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true);
    bar.sBitBtn7->click();
    QCOMPARE(photo->EffectCount(), 0);
  }

  // The mask picture goes to the first mask effect's first mask when that is a picture
  // mask; a polygon mask there, or no mask effect, gets a mask effect of its own.
  void addMaskFindsAPictureMask() {
    struct Case { const char* first; QStringList masks; } cases[] = {
        {"", {"TdtpBitmapMask"}},
        {"TdtpBitmapMask", {"TdtpBitmapMask"}},
        {"TdtpPolygonMask", {"TdtpPolygonMask", "TdtpBitmapMask"}},
    };
    for (const Case& c : cases) {
      TScriptedServices services;
      auto main = Start();
      TdtpDocument& doc = main->Document;
      services.Install(doc);
      main->Settings().spmask = (FHome->path() + "/masks/").toStdString();
      TdtpCropBitmap* photo = AddPhoto(doc, 10, 10);
      if (*c.first) {
        auto* effect = static_cast<TdtpMaskEffect*>(photo->AddEffectOfClass(EffectClassOf<TdtpMaskEffect>(), true));
        effect->AddMaskOfClass(c.first, true);
      }
      Focus(doc, photo);
      const QString file = Picture("mask.png", Qt::white);
      services.Answer = file.toStdString();
      main->Toolbars().frmImageSettings().sBitBtn6->click();
      QCOMPARE(services.Folders, std::vector<std::string>{main->Settings().spmask});
      QStringList masks;
      TdtpBitmapMask* loaded = nullptr;
      for (int i = 0; i < photo->EffectCount(); ++i) {
        auto* effect = dynamic_cast<TdtpMaskEffect*>(photo->GetEffects(i));
        QVERIFY(effect);
        QCOMPARE(effect->MaskCount(), 1);
        masks << QString::fromStdString(effect->GetMasks(0)->ClassName());
        if (auto* bitmap = dynamic_cast<TdtpBitmapMask*>(effect->GetMasks(0))) loaded = bitmap;
      }
      QCOMPARE(masks, c.masks);
      QVERIFY(loaded);
      QCOMPARE(QString::fromStdString(loaded->Image().Filename()), file);
      QVERIFY(!loaded->Image().IsEmpty());
    }
  }

  // The effect list: the Effect tab's caption, then the menu's effects; an item adds its
  // effect and the list shows its caption again, the caption adds nothing.
  void theEffectListAddsTheMenusEffects() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpCropBitmap* photo = AddPhoto(doc, 20, 60);
    Focus(doc, photo);
    TfrmImageSettings& bar = main->Toolbars().frmImageSettings();
    MoveNear(*main, photo, bar, 20);
    QComboBox* list = bar.sEfektLista1;
    const QList<QAction*> items = main->Styles().mniEfekty->actions();
    QVERIFY(items.size() > 4);
    QCOMPARE(list->count(), items.size() + 1);
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(list->itemText(0), main->Caption("tsEffect").trimmed());
    list->setCurrentIndex(0);
    emit list->activated(0);
    QCOMPARE(photo->EffectCount(), 0);
    list->setCurrentIndex(5);
    emit list->activated(5);
    QCOMPARE(Chain(*photo), QStringList({items[4]->objectName()}));
    QCOMPARE(list->currentIndex(), 0);
  }

  // The effect kinds' pictures: none drawn by the start; the Effect menu shows them
  // once it opens, and the image toolbar's list the same ones but on its caption. The
  // user's start values stay as they were.
  void theEffectsShowTheirPictures() {
    QVERIFY(QFile::copy(QString(ORVELLE_DATA) + "/face.jpg", FProgram + "face.jpg"));
    auto main = Start();
    QMenu* menu = main->Styles().mniEfekty;
    const QList<QAction*> items = menu->actions();
    QVERIFY(items.size() >= 15);
    for (const QAction* item : items) QVERIFY2(item->icon().isNull(), qPrintable(item->objectName()));
    const TEffectStartValues before = EffectStartValues();
    emit menu->aboutToShow();
    QMap<QString, QImage> pictures;
    for (const QAction* item : items) {
      QCOMPARE(item->icon().availableSizes(), QList<QSize>{QSize(20, 20)});
      pictures[item->objectName()] = item->icon().pixmap(20, 20).toImage();
    }
    QVERIFY(pictures["TdtpSepiaEffect"] != pictures["TdtpFrameEffect"]);
    QVERIFY(pictures["TdtpBlurEffect"] != pictures["TdtpFrameEffect"]);

    TdtpCropBitmap* photo = AddPhoto(main->Document, 20, 60);
    Focus(main->Document, photo);
    TfrmImageSettings& bar = main->Toolbars().frmImageSettings();
    MoveNear(*main, photo, bar, 20);
    QComboBox* list = bar.sEfektLista1;
    QCOMPARE(list->count(), items.size() + 1);
    QVERIFY(list->itemIcon(0).isNull());
    for (int i = 1; i < list->count(); ++i) QCOMPARE(list->itemIcon(i).cacheKey(), items[i - 1]->icon().cacheKey());
    QCOMPARE(list->iconSize(), QSize(20, 20));
    QCOMPARE(std::memcmp(&before, &EffectStartValues(), sizeof before), 0);
  }

  // Within -10 < d < 90 of its anchor the toolbar shows above the shape; beyond it dims;
  // on the edges nothing changes. A text gets the text toolbar.
  void theToolbarFollowsThePointer() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpCropBitmap* photo = AddPhoto(doc, 20, 60);
    Focus(doc, photo);
    TfrmImageSettings& bar = main->Toolbars().frmImageSettings();
    MoveNear(*main, photo, bar, 0);
    QVERIFY(bar.isVisible());
    QVERIFY(bar.FadingIn());
    QVERIFY(main->Toolbars().FToolbarShown);
    const TFloatPoint origin = photo->LocalToScreen({0, 0});
    const TPoint corner = doc.ClientToScreen({int(std::lround(origin.X)), int(std::lround(origin.Y))});
    QCOMPARE(bar.pos(), QPoint(corner.X, corner.Y - 38));
    struct Step { int d; bool fadingIn; } steps[] = {{89, true}, {90, true}, {91, false}, {-10, false}, {-9, true},
                                                    {-11, false}, {50, true}};
    for (const Step& s : steps) {
      MoveNear(*main, photo, bar, s.d);
      QVERIFY2(bar.FadingIn() == s.fadingIn, qPrintable(QString("d = %1").arg(s.d)));
      QCOMPARE(main->Toolbars().FToolbarShown, s.fadingIn);
    }
    QVERIFY(main->Toolbars().frmTextSettings().isHidden());

    TdtpPolygonText* text = AddText(doc, 20, 150);
    Focus(doc, text);
    QVERIFY(bar.isHidden());
    MoveNear(*main, text, main->Toolbars().frmTextSettings(), 10);
    QVERIFY(main->Toolbars().frmTextSettings().isVisible());
    QVERIFY(bar.isHidden());
  }

  // A focus change, a held arrow key and browser mode hide the toolbars, and so does the
  // close.
  void theToolbarsHide() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpCropBitmap* photo = AddPhoto(doc, 20, 60);
    TdtpCropBitmap* other = AddPhoto(doc, 100, 150);
    TfrmImageSettings& bar = main->Toolbars().frmImageSettings();
    auto show = [&] {
      Focus(doc, photo);
      MoveNear(*main, photo, bar, 20);
      return bar.isVisible();
    };
    QVERIFY(show());
    Focus(doc, other);
    QVERIFY(bar.isHidden());

    QVERIFY(show());
    uint16_t key = VK_RIGHT;
    main->DocumentKeyDown(key, TShiftState());
    QVERIFY(doc.IsUndoing());
    MoveNear(*main, photo, bar, 20);
    QVERIFY(bar.isHidden());
    key = VK_RIGHT;
    main->DocumentKeyUp(key, TShiftState());

    QVERIFY(show());
    main->Library().showbrowser1Click();
    QVERIFY(bar.isHidden());
    // Over the browser the pointer brings no toolbar back.
    MoveNear(*main, photo, bar, 20);
    QVERIFY(bar.isHidden());
    main->Library().showbrowser1Click();

    // A window of its own taking the focus (a dialog, the retouch workshop) hides them.
    QVERIFY(show());
    {
      QDialog dialog(main.get());
      dialog.show();
      dialog.activateWindow();
      QTRY_VERIFY(bar.isHidden());
    }

    QVERIFY(show());
    doc.SetModified(false);
    QVERIFY(main->close());
    QVERIFY(bar.isHidden());
  }

  // While the text edit has the focus or the pointer, the document takes no keys.
  void theTextEditHoldsTheKeys() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpPolygonText* text = AddText(doc, 20, 40);
    Focus(doc, text);
    TfrmTextSettings& bar = main->Toolbars().frmTextSettings();
    bar.ShowAt(100, 100);
    QVERIFY(doc.AllowKeyInput());
    auto send = [&](QEvent::Type type) {
      if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        QFocusEvent event(type, Qt::MouseFocusReason);
        QApplication::sendEvent(bar.edtext, &event);
      } else {
        QEvent event(type);
        QApplication::sendEvent(bar.edtext, &event);
      }
    };
    send(QEvent::FocusIn);
    QVERIFY(!doc.AllowKeyInput());
    send(QEvent::Enter);
    send(QEvent::Leave);
    QVERIFY(!doc.AllowKeyInput());  // still focused
    send(QEvent::FocusOut);
    QVERIFY(doc.AllowKeyInput());
    send(QEvent::Enter);
    QVERIFY(!doc.AllowKeyInput());
    send(QEvent::Leave);
    QVERIFY(doc.AllowKeyInput());
  }
};

}  // namespace floating_toolbars_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.FloatingToolbars,
                    orv::test::RunAppTest<orv::test::floating_toolbars_qtest::FloatingToolbarsTest>);

#include "floating_toolbars_qtest.moc"
