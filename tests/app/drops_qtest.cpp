// Drops on the page in the main window under the offscreen platform: the library
// strip's records through the document's drag events, the strip's double-click, and
// files from the file manager (pictures and text), with the replace question, masks and
// frames, the targets of text effects and styles, and their undo steps.
#include <QCheckBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

#include "app/common/shell_host.h"
#include "app/library/library_controller.h"
#include "app/shell/document_events.h"
#include "app/shell/main_window.h"
#include "app/shell/status_bar.h"
#include "effects/frame_effect.h"
#include "effects/mask_effect.h"
#include "engine/handles.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"
#include "shapes/outline_text.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/app/page_drops.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace drops_qtest {

namespace {

void WritePng(const QString& file, int w, int h) {
  QDir().mkpath(QFileInfo(file).path());
  TBitmap32 picture;
  MakePicture(picture, w, h, akRamp);
  EncodeImageFile(picture, ifPng, file.toStdString());
}

QStringList Names(TdtpDocument& doc) {
  QStringList names;
  for (int i = 0; i < doc.ShapeCount(); ++i) names << QString::fromStdString(doc.GetShapes(i)->Name());
  return names;
}

template <class T> int CountEffects(const TdtpShape* shape) {
  const auto* s = dynamic_cast<const TdtpEffectShape*>(shape);
  int n = 0;
  for (int i = 0; s && i < s->EffectCount(); ++i) n += dynamic_cast<T*>(s->GetEffects(i)) != nullptr;
  return n;
}

}  // namespace

class DropsTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram, FFiles;

  std::unique_ptr<TfrmMain> Start() {
    auto main = ShowMainWindow(FProgram);
    main->Document.ZoomToFit();
    return main;
  }
  static void Close(TfrmMain& main) {
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    FFiles = FHome->path() + "/files/";
    WriteJpeg(FFiles + "photo.jpg", 320, 240);
    WritePng(FFiles + "frame.png", 200, 280);
    WritePng(FFiles + "masked frame.png", 200, 280);
    WritePng(FFiles + "mask.png", 100, 100);
    QFile::copy(FFiles + "mask.png", FFiles + "masked frame.msk");
    Spit(FFiles + "broken.jpg", QByteArray("\xFF\xD8\xFF\xE0 not a picture at all", 25));
  }
  void cleanup() { FHome.reset(); }

  // A photo on empty space becomes a selected, focused "Photo" tagged 0, and the page
  // fades in; a drop that changes nothing does not fade it.
  void aPhotoOnEmptySpaceIsSelected() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    ShowTab(*main, "sTabSheet1", FFiles + "photo.jpg");
    QVERIFY(DragAndDrop(*main, At(doc, 30, 30)));
    QVERIFY(FadesIn(main->DocumentWidget));
    main->Events().DropLibraryItem("ImageEnMView1", FFiles + "broken.jpg", At(doc, 90, 30), false);
    QVERIFY(!main->DocumentWidget->graphicsEffect());
    QCOMPARE(doc.ShapeCount(), 1);
    TdtpShape* photo = doc.GetShapes(0);
    QCOMPARE(QString::fromStdString(photo->Name()), QString("Photo"));
    QVERIFY(photo->Selected());
    QCOMPARE(doc.FocusedShape(), photo);
    QCOMPARE(photo->Tag(), 0);
    Close(*main);
  }

  // A photo on a loaded "Photo" asks first; Yes replaces it. With the box ticked the
  // next one replaces unasked.
  void aPhotoOnAPhotoAsksThenReplaces() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpCropBitmap* photo = AddPhoto(doc, 20, 20);
    ShowTab(*main, "sTabSheet1", FFiles + "photo.jpg");
    int asked = 0;
    auto answerYes = [&](bool tick) {
      return std::make_unique<TDialogWatch>([&, tick](QWidget* d) {
        ++asked;
        if (tick) d->findChild<QCheckBox*>("AskAgain")->setChecked(true);
        QTest::mouseClick(d->findChild<QPushButton*>("Yes"), Qt::LeftButton);
      });
    };
    {
      auto watch = answerYes(true);
      QVERIFY(DragAndDrop(*main, CentreOf(photo)));
    }
    QCOMPARE(asked, 1);
    QCOMPARE(doc.ShapeCount(), 1);
    QCOMPARE(photo->ImageWidth(), 320);
    QVERIFY(!main->FAskReplace);
    WriteJpeg(FFiles + "photo.jpg", 160, 240);
    QVERIFY(DragAndDrop(*main, CentreOf(photo)));
    QCOMPARE(asked, 1);
    QCOMPARE(doc.ShapeCount(), 1);
    QCOMPARE(photo->ImageWidth(), 160);
    Close(*main);
  }

  // A frame with its ".msk" on a selected photo: a mask effect, then the frame, two
  // undo steps. A frame on one selected photo becomes (or reloads) its frame effect.
  // Without a selection a second frame replaces the top one.
  void framesAndMasks() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpCropBitmap* photo = AddPhoto(doc, 20, 20);
    doc.ClearSelection();
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    ShowTab(*main, "sTabSheet3", FFiles + "masked frame.png");
    QVERIFY(DragAndDrop(*main, CentreOf(photo)));
    QCOMPARE(CountEffects<TdtpMaskEffect>(photo), 1);
    QCOMPARE(CountEffects<TdtpFrameEffect>(photo), 1);
    doc.Undo();
    photo = static_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    QCOMPARE(CountEffects<TdtpFrameEffect>(photo), 0);
    QCOMPARE(CountEffects<TdtpMaskEffect>(photo), 1);
    doc.Undo();
    photo = static_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    QCOMPARE(CountEffects<TdtpMaskEffect>(photo), 0);

    // The frame effect: added with the picture frame fill, then reloaded.
    doc.ClearSelection();
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    ShowTab(*main, "sTabSheet3", FFiles + "frame.png");
    QVERIFY(DragAndDrop(*main, CentreOf(photo)));
    QCOMPARE(CountEffects<TdtpFrameEffect>(photo), 1);
    auto* frame = static_cast<TdtpFrameEffect*>(photo->GetEffects(photo->EffectCount() - 1));
    QCOMPARE(frame->FillMethod(), fmPictureFrame);
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    QVERIFY(DragAndDrop(*main, CentreOf(photo)));
    QCOMPARE(CountEffects<TdtpFrameEffect>(photo), 1);
    QCOMPARE(doc.ShapeCount(), 1);

    // A mask or frame picture that does not decode adds no effect and says why;
    // one in place of the frame shape leaves the old frame.
    const QByteArray png = Slurp(FFiles + "frame.png");
    Spit(FFiles + "cut frame.png", png.left(png.size() / 2));
    QFile::copy(FFiles + "cut frame.png", FFiles + "cut mask.png");
    for (const char* tab : {"sTabSheet3", "sTabSheet5"}) {
      const QString name = tab == std::string("sTabSheet3") ? "cut frame.png" : "cut mask.png";
      doc.ClearSelection();
      photo->SetSelected(true);
      doc.SetFocusedShape(photo);
      const int effects = photo->EffectCount(), undos = doc.UndoCount();
      main->SetStatusText({});
      ShowTab(*main, tab, FFiles + name);
      QVERIFY(DragAndDrop(*main, CentreOf(photo)));
      QCOMPARE(photo->EffectCount(), effects);
      QCOMPARE(doc.UndoCount(), undos);
      QVERIFY2(main->sbMain->PanelText(1).startsWith(name + ": "), qPrintable(main->sbMain->PanelText(1)));
    }
    // A refusal longer than its panel shows whole, over the panels beside it, until the
    // next key.
    const QString words = "a few words in a file whose long name says it is a photo.jpg";
    Spit(FFiles + words, "no picture here");
    doc.ClearSelection();
    ShowTab(*main, "sTabSheet1", FFiles + words);
    QVERIFY(DragAndDrop(*main, At(doc, 150, 20)));
    const QString said = main->sbMain->PanelText(1);
    QVERIFY2(said.startsWith(words + ": "), qPrintable(said));
    QLabel* panel = nullptr;
    for (QLabel* label : main->sbMain->findChildren<QLabel*>())
      if (label->text() == said) panel = label;
    QVERIFY(panel && panel->width() > main->sbMain->PanelRect(1).width());
    QVERIFY(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(said));
    QTest::keyClick(main->DocumentWidget, Qt::Key_Escape);
    QCOMPARE(main->sbMain->PanelText(1), QString());
    QCOMPARE(panel->width(), main->sbMain->PanelRect(1).width());

    // Frame shapes: the second replaces the first.
    doc.ClearSelection();
    ShowTab(*main, "sTabSheet3", FFiles + "frame.png");
    QVERIFY(DragAndDrop(*main, At(doc, 90, 70)));
    doc.ClearSelection();
    QVERIFY(DragAndDrop(*main, At(doc, 90, 70)));
    QCOMPARE(Names(doc), (QStringList{"Photo", "Frame"}));
    doc.ClearSelection();
    const int undos = doc.UndoCount();
    ShowTab(*main, "sTabSheet3", FFiles + "cut frame.png");
    QVERIFY(DragAndDrop(*main, At(doc, 90, 70)));
    QCOMPARE(Names(doc), (QStringList{"Photo", "Frame"}));
    QCOMPARE(doc.UndoCount(), undos);
    Close(*main);
  }

  // A text effect needs a text: refused over empty space, taken over a text with it as
  // the target. A style over a handle has no target and is refused, where it used to
  // go to shape 0.
  void textEffectsAndStylesNeedATarget() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpCropBitmap* photo = AddPhoto(doc, 20, 20);
    auto text = std::make_unique<TdtpCurvedText>();
    text->SetText(u"effect");
    text->SetDocBounds(70, 60, 60, 20);
    TdtpShape* raw = text.get();
    doc.ShapeAdd(std::move(text));
    ShowTab(*main, "sTabSheet8", FFiles + "frame.png");
    QVERIFY(!Over(*main, Record(*main, At(doc, 30, 80))));
    QCOMPARE(main->ShellHost().Drag().FDropTarget, -1);
    QVERIFY(Over(*main, Record(*main, CentreOf(raw))));
    QCOMPARE(main->ShellHost().Drag().FDropTarget, 1);

    // The style view's record over a handle of the selected photo.
    ShowTab(*main, "sTabSheet1", FFiles + "frame.png");
    doc.ClearSelection();
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    const TRect r = photo->GetScreenRect();
    TPoint handle{r.Left, r.Top};
    uint8_t kind = hkNone;
    for (int d = -2; d <= 2 && kind <= hkBody; ++d) {
      handle = {r.Left + d, r.Top + d};
      doc.HitTest(handle, kind);
    }
    QVERIFY(kind > hkBody);
    TDragInfo style = Record(*main, handle);
    style.Record->Source = "ImageEnMView2";
    QVERIFY(!Over(*main, style));
    QCOMPARE(main->ShellHost().Drag().FDropTarget, -1);
    TDragInfo onBody = Record(*main, CentreOf(photo));
    onBody.Record->Source = "ImageEnMView2";
    QVERIFY(Over(*main, onBody));
    QCOMPARE(main->ShellHost().Drag().FDropTarget, 0);
    Close(*main);
  }

  // The double-click: a mask goes to the focused shape; a frame while one photo is
  // focused becomes a frame shape; after a drag over a photo that was not dropped, a
  // photo is inserted, not put in place of the picture.
  void doubleClicks() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TdtpCropBitmap* photo = AddPhoto(doc, 20, 20);
    doc.ClearSelection();
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    ShowTab(*main, "sTabSheet5", FFiles + "mask.png");
    main->Library().ImageEnMView1DblClick();
    QCOMPARE(CountEffects<TdtpMaskEffect>(photo), 1);
    QCOMPARE(doc.ShapeCount(), 1);

    main->FAskReplace = false;
    ShowTab(*main, "sTabSheet1", FFiles + "photo.jpg");
    QVERIFY(Over(*main, Record(*main, CentreOf(photo))));
    QVERIFY(main->Events().FReplaceMode);
    main->Library().ImageEnMView1DblClick();
    QCOMPARE(Names(doc), (QStringList{"Photo", "Photo"}));
    QCOMPARE(photo->ImageWidth(), 300);

    doc.ClearSelection();
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    ShowTab(*main, "sTabSheet3", FFiles + "frame.png");
    main->Library().ImageEnMView1DblClick();
    QCOMPARE(Names(doc), (QStringList{"Photo", "Photo", "Frame"}));
    QCOMPARE(CountEffects<TdtpFrameEffect>(photo), 0);
    Close(*main);
  }

  // Files from the file manager: a text (UTF-8, else Latin-1) becomes a memo on top, an
  // empty one nothing; a picture that does not decode changes nothing; Shift makes a
  // clipart; over a photo with the question silenced the picture is replaced unasked,
  // and one undo takes it back with the conversion.
  void filesFromTheFileManager() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    const TPoint p = At(doc, 40, 40);
    struct Case {
      const char* name;
      QByteArray bytes;
      std::u16string text;
    } cases[] = {
        {"utf8.txt", QByteArray("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\nline"), u"Zażółć\r\nline"},
        {"latin.TXT", QByteArray("caf\xE9\r\n"), u"café"},
        {"empty.txt", QByteArray(), u""},
    };
    for (const Case& c : cases) {
      Spit(FFiles + c.name, c.bytes);
      const int before = doc.ShapeCount();
      DropFiles(*main, FFiles + c.name, p);
      if (c.text.empty()) {
        QCOMPARE(doc.ShapeCount(), before);
        continue;
      }
      auto* memo = dynamic_cast<TdtpPolygonMemo*>(Top(doc));
      QVERIFY2(memo, c.name);
      QVERIFY2(memo->Text() == c.text, c.name);
    }

    doc.SelectAll();
    const std::string xml = doc.SelectionToXml();
    DropFiles(*main, FFiles + "broken.jpg", p);
    doc.SelectAll();
    QCOMPARE(doc.SelectionToXml(), xml);

    DropFiles(*main, FFiles + "photo.jpg", At(doc, 90, 70), ssShift);
    QCOMPARE(QString::fromStdString(Top(doc)->Name()), QString("Clipart"));

    while (doc.ShapeCount() > 0) doc.ShapeDelete(0);
    TdtpCropBitmap* photo = AddPhoto(doc, 20, 20);
    // A plain bitmap, which the drop's conversion turns into a crop bitmap.
    auto plain = std::make_unique<TdtpBitmapShape>();
    plain->SetDocBounds(70, 20, 20, 20);
    TBitmap32 pixels;
    MakePicture(pixels, 40, 40);
    plain->Resource().LoadFromBitmap(&pixels, ".png");
    doc.ShapeAdd(std::move(plain));
    main->FAskReplace = false;
    DropFiles(*main, FFiles + "photo.jpg", CentreOf(photo));
    QCOMPARE(doc.ShapeCount(), 2);
    photo = static_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    QCOMPARE(photo->ImageWidth(), 320);
    QVERIFY(dynamic_cast<TdtpCropBitmap*>(doc.GetShapes(1)));
    doc.Undo();
    QCOMPARE(doc.ShapeCount(), 2);
    photo = dynamic_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    QVERIFY(photo);
    QCOMPARE(photo->ImageWidth(), 300);
    QVERIFY(!dynamic_cast<TdtpCropBitmap*>(doc.GetShapes(1)));
    doc.Redo();
    QVERIFY(dynamic_cast<TdtpCropBitmap*>(doc.GetShapes(1)));
    Close(*main);
  }
};

}  // namespace drops_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.Drops, orv::test::RunAppTest<orv::test::drops_qtest::DropsTest>);

#include "drops_qtest.moc"
