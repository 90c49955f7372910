// Saved objects, styles and Replace Image in the main window (offscreen): an object saved
// from the selection and placed again at the next click, styles and text effects on the
// shape a drop names, each undone in one step, readers that fail cleanly, and the
// photo's picture replaced through the open dialog.
#include <QImage>
#include <QMenu>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/common/shell_host.h"
#include "app/io/style_reader.h"
#include "app/shell/add_shapes.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "app/shell/style_view.h"
#include "effects/cmyk_effect.h"
#include "effects/colour_effects.h"
#include "effects/effect_shape.h"
#include "effects/filter_effects.h"
#include "effects/shadow_effect.h"
#include "effects/transparent_effect.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/zlib_stream.h"
#include "qtbridge/control_widget.h"
#include "shapes/crop_bitmap.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace style_files_qtest {

namespace {

template <class T> T* AddTo(TdtpDocument& doc, float left, float top, float width, float height) {
  auto shape = std::make_unique<T>();
  shape->SetDocBounds(left, top, width, height);
  T* s = shape.get();
  doc.CurrentPage()->AddShape(std::move(shape));
  return s;
}

std::string Chain(const TdtpEffectShape& shape) {
  std::string names;
  for (int i = 0; i < shape.EffectCount(); ++i) {
    std::string name = shape.GetEffects(i)->ClassName();
    names += (names.empty() ? "" : ",") + name.substr(4, name.size() - 10);
  }
  return names;
}

QByteArray Packed(const std::string& text) {
  const std::vector<uint8_t> bytes = ZlibCompress(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void WritePicture(const QString& file, int width, int height) {
  TBitmap32 picture;
  MakePicture(picture, width, height);
  EncodeImageFile(picture, ifJpeg, file.toStdString());
}

const std::string ShadowStyle = "<?xml version=\"1.0\"?><><Effect><ClassName>TdtpShadowEffect</ClassName></Effect></>";

}  // namespace

class StyleFilesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;
  std::unique_ptr<TfrmMain> FMain;

  TdtpDocument& Doc() { return FMain->Document; }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    FMain = std::make_unique<TfrmMain>(FProgram);
    FMain->resize(1100, 800);
    FMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
    FMain->DisplayUnit().SetKind(duMillimetre);
  }
  void cleanup() {
    FMain->Document.SetModified(false);
    FMain->close();
    FMain.reset();
  }

  // The object file inflates to the shape's XML under a nameless root, beside its preview;
  // read again, the shape waits for the next click and one Undo takes it away.
  void objectSavedAndPlacedAtTheNextClick() {
    TFakePictureDialogs dialogs;
    auto* oval = AddTo<TdtpEllipseShape>(Doc(), 20, 20, 40, 30);
    oval->AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true);
    oval->SetSelected(true);
    const QString file = FHome->path() + "/objects/oval.oro";
    QDir().mkpath(FHome->path() + "/objects");
    dialogs.SaveAnswers.push_back(TSaveDialogResult{file.toStdString(), 0});
    // Reached from the Shape menu, enabled with one shape selected.
    FMain->UpdateActionStates();
    auto* shapeMenu = FMain->findChild<QMenu*>("mniShape1");
    QVERIFY(shapeMenu && shapeMenu->actions().contains(FMain->Styles().acSaveShapeToFile));
    QVERIFY(FMain->Styles().acSaveShapeToFile->isEnabled());
    FMain->Styles().acSaveShapeToFile->trigger();
    QCOMPARE(QString::fromStdString(dialogs.SaveRequests.at(0).Folder), FProgram + "objects");
    QVERIFY(QFileInfo::exists(file));
    const QImage preview(FHome->path() + "/objects/oval.jpg");
    QCOMPARE(preview.size(), QSize(230, 230));
    QVERIFY(qGray(preview.pixel(1, 1)) > 245);

    QFile packed(file);
    QVERIFY(packed.open(QIODevice::ReadOnly));
    const QByteArray bytes = packed.readAll();
    auto inflated = ZlibInflate(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), StyleFileCap);
    std::string text(static_cast<size_t>(inflated->Size()), '\0');
    inflated->Seek(0, soBeginning);
    inflated->ReadBuffer(text.data(), inflated->Size());
    QVERIFY(text.find("<>") != std::string::npos);
    QVERIFY(text.find("<ClassName>TdtpEllipseShape</ClassName>") != std::string::npos);

    Doc().ClearSelection();
    Doc().ClearUndo();
    const int before = Doc().ShapeCount();
    FMain->Styles().LoadObjectFile(FHome->path() + "/objects/oval.jpg");  // by its preview, as the browser gives it
    QVERIFY(!FMain->Styles().FLoadingStyle);
    QCOMPARE(Doc().ShapeCount(), before);
    QTest::mouseClick(FMain->DocumentWidget, Qt::LeftButton, {}, QPoint(400, 400));
    QCOMPARE(Doc().ShapeCount(), before + 1);
    auto* placed = dynamic_cast<TdtpEffectShape*>(Doc().GetShapes(before));
    QVERIFY(placed);
    QCOMPARE(placed->ClassName(), std::string("TdtpEllipseShape"));
    QCOMPARE(Chain(*placed), std::string("Shadow"));
    Doc().Undo();
    QCOMPARE(Doc().ShapeCount(), before);
  }

  // A style goes to the shape the drop names and keeps the photo's own effects; a text
  // effect on a rectangle replaces its chain. Each is one Undo; a missing file changes
  // nothing, and neither does a drop without a target.
  void stylesGoToTheDropTargetInOneUndo() {
    auto* rect = AddTo<TdtpRectangleShape>(Doc(), 20, 20, 40, 30);
    for (TdtpEffectClass k : {EffectClassOf<TdtpBlurEffect>(), EffectClassOf<TdtpTransparentEffect>(),
                              EffectClassOf<TdtpShadowEffect>()})
      rect->AddEffectOfClass(k, true);
    Doc().ClearUndo();
    const QString styles = FHome->path() + "/styles/";
    Spit(styles + "drop.vls", Packed("<><Effect><ClassName>TdtpSepiaEffect</ClassName></Effect></>"));
    Spit(styles + "fx.tfx", Packed("<><Effect><ClassName>TdtpBevelEffect</ClassName></Effect></>"));

    FMain->ShellHost().Drag().FDropTarget = -1;
    FMain->Styles().ApplyStyleFile(styles + "drop.jpg");
    QCOMPARE(Chain(*rect), std::string("Blur,Transparent,Shadow"));
    FMain->ShellHost().Drag().FDropTarget = rect->GetIndex();
    FMain->Styles().ApplyStyleFile(styles + "none.jpg");
    QCOMPARE(Chain(*rect), std::string("Blur,Transparent,Shadow"));

    FMain->Styles().ApplyStyleFile(styles + "drop.jpg");
    QCOMPARE(Chain(*rect), std::string("Transparent,Sepia"));
    QVERIFY(!FMain->Styles().FLoadingStyle);
    Doc().Undo();
    QCOMPARE(Chain(*rect), std::string("Blur,Transparent,Shadow"));

    rect->SetSelected(true);
    Doc().SetFocusedShape(rect);
    FMain->ShellHost().Drag().FDropTarget = 1000;
    FMain->Styles().ApplyTextEffectFile(styles + "fx.png");
    QCOMPARE(Chain(*rect), std::string("Bevel"));
    Doc().Undo();
    QCOMPARE(Chain(*rect), std::string("Blur,Transparent,Shadow"));
  }

  // A reader that raises adds nothing and leaves neither the undo group open nor the
  // loading flag set.
  void failingReadersCloseTheirGroup() {
    auto* rect = AddTo<TdtpRectangleShape>(Doc(), 20, 20, 40, 30);
    rect->AddEffectOfClass(EffectClassOf<TdtpBlurEffect>(), true);
    Doc().ClearUndo();
    const QString folder = FHome->path() + "/bad/";
    QByteArray truncated = Packed(ShadowStyle);
    truncated.truncate(truncated.size() / 2);
    Spit(folder + "cut.vls", truncated);
    Spit(folder + "cut.oro", truncated);
    // Plain text without its byte-order mark is taken for zlib.
    Spit(folder + "plain.tfx", "<Effect><ClassName>TdtpShadowEffect</ClassName></Effect>");
    FMain->ShellHost().Drag().FDropTarget = rect->GetIndex();
    const std::function<void()> readers[] = {
        [&] { FMain->Styles().ApplyStyleFile(folder + "cut.jpg"); },
        [&] { FMain->Styles().ApplyTextEffectFile(folder + "plain.png"); },
        [&] { FMain->Styles().LoadObjectFile(folder + "cut.jpg"); },
    };
    for (const auto& read : readers) {
      bool raised = false;
      try {
        read();
      } catch (const Exception&) {
        raised = true;
      }
      QVERIFY(raised);
      QVERIFY(!FMain->Styles().FLoadingStyle);
      QCOMPARE(Doc().UndoGroupCount(), 0);
      QCOMPARE(Chain(*rect), std::string("Blur"));
      QCOMPARE(Doc().InsertedShape(), nullptr);
    }
  }

  // Replace Image: the rectangle stays with PreserveAspect off, the picture's aspect comes
  // with it on; a file that does not decode changes nothing, the flips included.
  void replaceImageKeepsOrTakesTheAspect() {
    TFakePictureDialogs dialogs;
    const QString wide = FHome->path() + "/wide.jpg", junk = FHome->path() + "/junk.jpg";
    WritePicture(wide, 400, 100);
    Spit(junk, "no picture at all");
    auto* photo = AddTo<TdtpCropBitmap>(Doc(), 20, 20, 40, 40);
    photo->SetName("Photo");
    photo->LoadImageFile(wide.toStdString(), 0, 0, 150);
    photo->SetFlipped(true);
    struct Case {
      bool Preserve;
      QString File;
      float Aspect;  // width over height afterwards
      bool Flipped;
    } cases[] = {
        {false, junk, 1, true},
        {false, wide, 1, false},
        {true, wide, 4, false},
    };
    for (const Case& c : cases) {
      photo->SetDocBounds(20, 20, 40, 40);
      photo->SetFlipped(true);
      photo->SetPreserveAspect(c.Preserve);
      Doc().ClearSelection();
      photo->SetSelected(true);
      Doc().SetFocusedShape(photo);
      dialogs.Files.push_back(c.File.toStdString());
      // Reached from the page's popup menu, offered for one selected photo.
      FMain->UpdateActionStates();
      QVERIFY(FMain->Edit().pmPopupEdit->actions().contains(FMain->Styles().acLoadFromFile));
      QVERIFY(FMain->Styles().acLoadFromFile->isVisible());
      // A file that does not decode is named in a message, which is answered here.
      QString said;
      TDialogWatch answer([&said](QWidget* dialog) {
        if (auto* label = dialog->findChild<QLabel*>("Message")) said = label->text();
        QTest::keyClick(dialog, Qt::Key_Return);
      });
      FMain->Styles().acLoadFromFile->trigger();
      QCOMPARE(said.startsWith("junk.jpg: "), c.File == junk);
      QCOMPARE(photo->DocLeft(), 20.0f);
      QCOMPARE(photo->DocTop(), 20.0f);
      if (!c.Preserve) QCOMPARE(photo->DocWidth(), 40.0f);
      QVERIFY2(std::abs(photo->DocWidth() / photo->DocHeight() - c.Aspect) < 0.01f, qPrintable(c.File));
      QCOMPARE(photo->Flipped(), c.Flipped);
      QVERIFY(!photo->HasNoImage());
      QCOMPARE(Doc().UndoGroupCount(), 0);
    }
  }

  // After an add the next focus change shows the Shape tab, from the Effect tab too;
  // while a style is applied the tabs stay.
  void focusTurnsToTheShapeTab() {
    auto* a = AddTo<TdtpRectangleShape>(Doc(), 20, 20, 40, 30);
    auto* b = AddTo<TdtpRectangleShape>(Doc(), 90, 20, 40, 30);
    FMain->pcEdit->setCurrentWidget(FMain->tsEffect);
    a->SetSelected(true);
    Doc().SetFocusedShape(a);
    QCOMPARE(FMain->pcEdit->currentWidget(), FMain->tsEffect);
    FMain->Shapes().FJustAdded = true;
    b->SetSelected(true);
    Doc().SetFocusedShape(b);
    QCOMPARE(FMain->pcEdit->currentWidget(), FMain->tsShape);
    QVERIFY(!FMain->Shapes().FJustAdded);

    FMain->pcEdit->setCurrentWidget(FMain->tsUser);
    FMain->Styles().FLoadingStyle = true;
    Doc().SetFocusedShape(a);
    QCOMPARE(FMain->pcEdit->currentWidget(), FMain->tsUser);
    FMain->Styles().FLoadingStyle = false;
    Doc().SetFocusedShape(b);
    QCOMPARE(FMain->pcEdit->currentWidget(), FMain->tsShape);
  }
};

}  // namespace style_files_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.StyleFiles, orv::test::RunAppTest<orv::test::style_files_qtest::StyleFilesTest>);

#include "style_files_qtest.moc"
