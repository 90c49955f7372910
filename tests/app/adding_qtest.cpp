// Adding shapes in the main window under the offscreen platform: placement by drag and
// by click, pictures and metafiles from the open dialog, the text kinds' sizes, the
// backgrounds, the shape button, the freehand hint, the swap of two photos' pictures;
// the edit tab after an add, the clipboard keys while a text is edited, the right
// button's zoom, pan and swap, and grid snapping.
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

#include "app/shell/add_shapes.h"
#include "app/shell/edit_commands.h"
#include "app/shell/frame_hosting.h"
#include "app/shell/main_window.h"
#include "app/shell/status_bar.h"
#include "app/shell/style_view.h"
#include "engine/page.h"
#include "panels/frames/text_default_style.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/control_widget.h"
#include "shapes/crop_bitmap.h"
#include "shapes/freehand_shape.h"
#include "shapes/metafile_shape.h"
#include "shapes/outline_text.h"
#include "shapes/polygon_shape.h"
#include "shapes/projective_text.h"
#include "shapes/text_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/cliparts.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace adding_qtest {

namespace {

std::unique_ptr<TdtpCropBitmap> Photo(float l, float t, float w, float h, int pw, int ph) {
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetDocBounds(l, t, w, h);
  photo->SetName("Photo");
  TBitmap32 picture;
  MakePicture(picture, pw, ph);
  photo->Resource().LoadFromBitmap(&picture, ".png");
  photo->SetCropRect(photo->FitCropRect());
  return photo;
}

// Client pixels of a point of the current page, in millimetres.
TPoint At(TdtpDocument& doc, float x, float y) {
  const TFloatPoint p = doc.CurrentPage()->LocalToScreen({x, y});
  return {int(std::lround(p.X)), int(std::lround(p.Y))};
}

void Drag(TdtpDocument& doc, TPoint from, TPoint to, TMouseButton button = mbLeft, TShiftState keys = {}) {
  const TShiftState held = keys | ButtonShift(button);
  doc.DispatchMouseDown(button, held, from.X, from.Y);
  doc.DispatchMouseMove(held, (from.X + to.X) / 2, (from.Y + to.Y) / 2);
  doc.DispatchMouseMove(held, to.X, to.Y);
  doc.DispatchMouseUp(button, keys, to.X, to.Y);
}

void Click(TdtpDocument& doc, TPoint p) {
  doc.DispatchMouseDown(mbLeft, ssLeft, p.X, p.Y);
  doc.DispatchMouseUp(mbLeft, {}, p.X, p.Y);
}

TdtpShape* Top(TdtpDocument& doc) { return doc.ShapeCount() ? doc.GetShapes(doc.ShapeCount() - 1) : nullptr; }

}  // namespace

class AddingTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;

  std::unique_ptr<TfrmMain> Start() {
    return ShowMainWindow(FProgram);
  }
  static void Close(TfrmMain& main) {
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    TextRunDefaults().Reset();
  }
  void cleanup() { FHome.reset(); }

  // The star locks its aspect at 1: a 40 x 20 mm drag gives 20 x 20 at its corner. A
  // press and release without a move places nothing.
  void aStarDraggedIsASquareAtTheCorner() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    main->Shapes().acShapeAddStar->trigger();
    QVERIFY(doc.InsertedShape());
    Click(doc, At(doc, 30, 30));
    QCOMPARE(doc.ShapeCount(), 0);
    QVERIFY(doc.InsertedShape());
    doc.DoInsertClose(false);

    main->Shapes().acShapeAddStar->trigger();
    const TPoint from = At(doc, 20, 30), to = At(doc, 60, 50);
    Drag(doc, from, to);
    QCOMPARE(doc.ShapeCount(), 1);
    auto* star = dynamic_cast<TdtpStarShape*>(Top(doc));
    QVERIFY(star);
    const float mmPerPixel = 40.0f / float(to.X - from.X);
    QVERIFY(std::fabs(star->DocWidth() - 20) <= 2 * mmPerPixel);
    QVERIFY(std::fabs(star->DocHeight() - star->DocWidth()) < 0.01f);
    QVERIFY(std::fabs(star->DocLeft() - 20) <= 2 * mmPerPixel);
    QVERIFY(std::fabs(star->DocTop() - 30) <= 2 * mmPerPixel);
    Close(*main);
  }

  // "Add Image": metafiles of either extension case become cliparts, a JPEG a photo
  // whose dragged rectangle keeps the picture's 2:1.
  void addImageTellsMetafilesFromPhotos() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TFakePictureDialogs dialogs;
    const QString dir = FHome->path() + "/pictures/";
    const std::vector<uint8_t> emf = Cliparts().front().Emf(), wmf = Cliparts().front().Wmf();
    Spit(dir + "x.EMF", QByteArray(reinterpret_cast<const char*>(emf.data()), qsizetype(emf.size())));
    Spit(dir + "y.wmf", QByteArray(reinterpret_cast<const char*>(wmf.data()), qsizetype(wmf.size())));
    WriteJpeg(dir + "p.jpg", 400, 200);
    struct Case {
      const char* file;
      bool metafile;
      const char* name;
    } cases[] = {{"x.EMF", true, "Clipart"}, {"y.wmf", true, "Clipart"}, {"p.jpg", false, "Photo"}};
    for (const Case& c : cases) {
      dialogs.Files.push_back((dir + c.file).toStdString());
      main->Shapes().acShapeAddBitmap->trigger();
      QVERIFY2(doc.InsertedShape(), c.file);
      Drag(doc, At(doc, 10, 10), At(doc, 90, 90));
      TdtpShape* shape = Top(doc);
      QVERIFY(shape);
      QCOMPARE(QString::fromStdString(shape->Name()), QString(c.name));
      QCOMPARE(dynamic_cast<TdtpExposedMetafile*>(shape) != nullptr, c.metafile);
      if (!c.metafile) {
        QVERIFY(dynamic_cast<TdtpCropBitmap*>(shape));
        QVERIFY(std::fabs(shape->DocWidth() / shape->DocHeight() - 2) < 0.05f);
      }
    }
    QCOMPARE(main->LastImageFolder, QFileInfo(dir + "p.jpg").absolutePath());
    // A cancelled dialog arms nothing.
    main->Shapes().acShapeAddBitmap->trigger();
    QVERIFY(!doc.InsertedShape());
    Close(*main);
  }

  // The text kinds take the run's text style, the projective text its own size after it.
  void textKindsTakeTheirSizes() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    struct Case {
      QAction* action;
      // 0: not checked. The projective text's letters fill its box, so its size
      // follows the 20 mm height set after the 24 points.
      float points, width, height;
    } cases[] = {{main->Shapes().acShapeAddWavyText, 28, 0, 0},
                 {main->Shapes().acShapeAddMemo, 28, 0, 0},
                 {main->Shapes().acShapeAddProjectiveText, 0, 90, 20}};
    for (const Case& c : cases) {
      c.action->trigger();
      Click(doc, At(doc, 20, 20));
      auto* text = dynamic_cast<TdtpTextBaseShape*>(Top(doc));
      QVERIFY2(text, qPrintable(c.action->objectName()));
      if (c.points > 0) QVERIFY2(std::fabs(text->GetFontSizePt() - c.points) < 0.01f, qPrintable(c.action->objectName()));
      if (c.width > 0) {
        QVERIFY(std::fabs(text->DocWidth() - c.width) < 0.01f);
        QVERIFY(std::fabs(text->DocHeight() - c.height) < 0.01f);
      }
    }
    QVERIFY(dynamic_cast<TdtpPolygonMemo*>(doc.GetShapes(1)));
    Close(*main);
  }

  // A second background replaces the bottom one in two undo steps; a "BackGr" that is
  // not at the bottom stays, and the new one goes under it.
  void backgroundsReplaceTheBottomOne() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    TFakePictureDialogs dialogs;
    const QString file = FHome->path() + "/b.jpg";
    WriteJpeg(file, 300, 200);
    auto picture = [&] {
      dialogs.Files.push_back(file.toStdString());
      main->Shapes().acshapeaddbackground->trigger();
    };
    auto colour = [&] { main->Shapes().acAddColorBackground->trigger(); };
    for (const auto& second : {std::function<void()>(picture), std::function<void()>(colour)}) {
      while (doc.ShapeCount() > 0) doc.ShapeDelete(0);
      colour();
      QCOMPARE(doc.ShapeCount(), 1);
      TdtpShape* first = doc.GetShapes(0);
      second();
      QCOMPARE(doc.ShapeCount(), 1);
      QVERIFY(doc.GetShapes(0) != first);
      QCOMPARE(QString::fromStdString(doc.GetShapes(0)->Name()), QString("BackGr"));
      QVERIFY(!doc.GetShapes(0)->AllowMove);
      // Two steps: the new one goes, then the old one comes back.
      doc.Undo();
      QCOMPARE(doc.ShapeCount(), 0);
      doc.Undo();
      QCOMPARE(doc.ShapeCount(), 1);
      doc.Redo();
      doc.Redo();
      QCOMPARE(doc.ShapeCount(), 1);
    }
    // Not at the bottom: left alone.
    auto rect = std::make_unique<TdtpRectangleShape>();
    rect->SetDocBounds(5, 5, 10, 10);
    doc.ShapeInsert(0, std::move(rect));
    TdtpShape* raised = doc.GetShapes(1);
    colour();
    QCOMPARE(doc.ShapeCount(), 3);
    QCOMPARE(doc.GetShapes(2), raised);
    QCOMPARE(QString::fromStdString(doc.GetShapes(0)->Name()), QString("BackGr"));
    // While the frames are rebuilt the commands do nothing.
    main->Frames().FUpdatingFrames = true;
    colour();
    main->Frames().FUpdatingFrames = false;
    QCOMPARE(doc.ShapeCount(), 3);
    Close(*main);
  }

  // The resample method sets the resolution the picture is decoded at: "Superhigh" at
  // 300 dpi reads it whole, "High" reduces it to the page.
  void superhighLoadsWithoutReduction() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.SetRenderDPI(300);
    TFakePictureDialogs dialogs;
    const QString file = FHome->path() + "/big.jpg";
    WriteJpeg(file, 4000, 3000);
    for (const auto& [method, whole] : {std::pair{3, true}, std::pair{2, false}}) {
      main->Settings().ResampleMethod = method;
      dialogs.Files.push_back(file.toStdString());
      main->Shapes().acShapeAddBitmap->trigger();
      auto* photo = dynamic_cast<TdtpCropBitmap*>(doc.InsertedShape());
      QVERIFY(photo);
      QCOMPARE(photo->ImageWidth() == 4000, whole);
      doc.DoInsertClose(false);
    }
    Close(*main);
  }

  // The shape button repeats the rectangle until another figure is added.
  void theShapeButtonRepeatsTheLastFigure() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    auto armed = [&] {
      const QString name = doc.InsertedShape() ? QString::fromStdString(doc.InsertedShape()->ClassName()) : QString();
      doc.DoInsertClose(false);
      return name;
    };
    main->Shapes().acShape->trigger();
    QCOMPARE(armed(), QString("TdtpRectangleShape"));
    main->Shapes().acShapeAddLine->trigger();
    armed();
    main->Shapes().btnAddShape->click();
    QCOMPARE(armed(), QString("TdtpRectangleShape"));
    main->Shapes().acShapeAddStar->trigger();
    armed();
    main->Shapes().acShape->trigger();
    QCOMPARE(armed(), QString("TdtpStarShape"));
    QCOMPARE(main->Shapes().acShape->toolTip(), main->Shapes().acShapeAddStar->toolTip());
    Close(*main);
  }

  // The freehand instructions stand in the status bar while drawing, and go at its end.
  void theFreehandHintClearsWhenDrawingEnds() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    main->Shapes().acShapeAddFreehand->trigger();
    QVERIFY(main->sbMain->PanelText(1).contains("[Enter] = Terminate"));
    const TPoint p = At(doc, 30, 30);
    doc.DispatchMouseDown(mbLeft, ssLeft, p.X, p.Y);
    doc.DispatchMouseMove(ssLeft, p.X + 20, p.Y + 5);
    doc.DispatchMouseMove(ssLeft, p.X + 40, p.Y + 20);
    doc.DispatchMouseUp(mbLeft, {}, p.X + 40, p.Y + 20);
    uint16_t enter = VK_RETURN;
    doc.DispatchKeyDown(enter, {});
    QCOMPARE(main->sbMain->PanelText(1), QString());
    QVERIFY(dynamic_cast<TdtpFreehandShape*>(Top(doc)));
    Close(*main);
  }

  // The swap exchanges two photos' pictures, each cut to its own proportion, with the
  // file names and quarter turns, in one undo step; it is offered only for two crop
  // bitmaps that both hold a picture.
  void swapExchangesPicturesWithTheirTurns() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.ShapeAdd(Photo(10, 10, 40, 40, 300, 200));
    doc.ShapeAdd(Photo(60, 10, 30, 60, 200, 400));
    auto* a = static_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    auto* b = static_cast<TdtpCropBitmap*>(doc.GetShapes(1));
    a->Resource().SetFilename("/pictures/a.jpg");
    b->Resource().SetFilename("/pictures/b.jpg");
    b->SetImageRotate(90);
    const TFloatRect rectA = a->GetDocRect(), rectB = b->GetDocRect();
    a->SetSelected(true);
    b->SetSelected(true);
    doc.SetFocusedShape(a);
    main->UpdateActionStates();
    QVERIFY(main->Shapes().acSwapImage->isVisible());
    main->Shapes().acSwapImage->trigger();
    QVERIFY(FadesIn(main->DocumentWidget));
    QCOMPARE(a->ImageWidth(), 200);
    QCOMPARE(b->ImageWidth(), 300);
    QCOMPARE(a->CropRect(), a->FitCropRect());
    QCOMPARE(b->CropRect(), b->FitCropRect());
    QCOMPARE(a->GetDocRect().Left, rectA.Left);
    QCOMPARE(b->GetDocRect().Bottom, rectB.Bottom);
    QCOMPARE(a->Resource().Filename(), std::string("/pictures/b.jpg"));
    QCOMPARE(a->ImageRotate(), 90);
    QCOMPARE(b->ImageRotate(), 0);
    doc.Undo();
    a = static_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    b = static_cast<TdtpCropBitmap*>(doc.GetShapes(1));
    QCOMPARE(a->ImageWidth(), 300);
    QCOMPARE(b->ImageRotate(), 90);

    // No picture to give: an empty placeholder, or a metafile clipart.
    struct Case {
      const char* what;
      std::function<std::unique_ptr<TdtpShape>()> make;
    } cases[] = {
        {"placeholder", [] {
           auto empty = std::make_unique<TdtpCropBitmap>();
           empty->SetDocBounds(100, 10, 20, 20);
           empty->SetName("Photo");
           return std::unique_ptr<TdtpShape>(std::move(empty));
         }},
        {"metafile", [] {
           auto clip = std::make_unique<TdtpExposedMetafile>();
           clip->SetDocBounds(100, 10, 20, 20);
           clip->SetName("Photo");
           return std::unique_ptr<TdtpShape>(std::move(clip));
         }},
    };
    for (const Case& c : cases) {
      TdtpShape* photo = doc.GetShapes(0);
      TdtpShape* other = doc.GetShapes(doc.ShapeAdd(c.make()));
      doc.ClearSelection();
      photo->SetSelected(true);
      other->SetSelected(true);
      doc.SetFocusedShape(photo);
      main->UpdateActionStates();
      QVERIFY2(!main->Shapes().acSwapImage->isVisible(), c.what);
      doc.ShapeRemove(other);
    }
    Close(*main);
  }

  // After an add the next focus change shows the Shape tab, from the Effect tab too;
  // while a style is applied the tab stays.
  void anAddShowsTheShapeTab() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    main->pcEdit->setCurrentWidget(main->tsEffect);
    main->Shapes().acShapeAddRectangle->trigger();
    Drag(doc, At(doc, 10, 10), At(doc, 40, 30));
    QCOMPARE(main->pcEdit->currentWidget(), main->tsShape);
    QVERIFY(!main->Shapes().FJustAdded);
    // Without an add the Effect tab stays.
    main->pcEdit->setCurrentWidget(main->tsEffect);
    doc.ClearSelection();
    doc.SetFocusedShape(Top(doc));
    QCOMPARE(main->pcEdit->currentWidget(), main->tsEffect);
    main->pcEdit->setCurrentWidget(main->tsEffect);
    main->Shapes().FJustAdded = true;
    main->Styles().FLoadingStyle = true;
    doc.SetFocusedShape(nullptr);
    doc.SetFocusedShape(doc.GetShapes(0));
    QCOMPARE(main->pcEdit->currentWidget(), main->tsEffect);
    main->Styles().FLoadingStyle = false;
    Close(*main);
  }

  // While a text is edited in place the clipboard keys are the text's.
  void theClipboardKeysGoToAnEditedText() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    main->Shapes().acShapeAddText->trigger();
    Click(doc, At(doc, 30, 30));
    TdtpShape* text = Top(doc);
    QVERIFY(text);
    QCOMPARE(main->Edit().Action("acCopy")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    doc.ClearSelection();
    text->SetSelected(true);
    doc.SetFocusedShape(text);
    doc.DoEditStart(text);
    QVERIFY(!doc.AllowKeyInput());
    for (QAction* a : {main->Edit().Action("acCut"), main->Edit().Action("acCopy"), main->Edit().Action("acPaste")}) QVERIFY(a->shortcut().isEmpty());
    QSignalSpy copies(main->Edit().Action("acCopy"), &QAction::triggered);
    main->DocumentWidget->setFocus();
    QTest::keyClick(main->DocumentWidget, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copies.count(), 0);
    doc.DoEditClose(true);
    QCOMPARE(main->Edit().Action("acPaste")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    Close(*main);
  }

  // The right button on a photo: with Shift 40 px up zooms in by dz = 60 and dy in the
  // shape's proportion, one undo step; alone it pans three image pixels a pixel and its
  // release opens no menu; a plain right click opens the edit menu; Ctrl and a release
  // over another photo swaps.
  void theRightButtonZoomsPansAndSwaps() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.ShapeAdd(Photo(20, 20, 80, 60, 4000, 3000));
    doc.ShapeAdd(Photo(120, 20, 40, 40, 300, 300));
    auto* photo = static_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    auto* other = static_cast<TdtpCropBitmap*>(doc.GetShapes(1));
    const TRect crop = photo->CropRect();
    const TPoint c = CentreOf(photo);
    QSignalSpy menus(main->Edit().pmPopupEdit, &QMenu::aboutToShow);

    Drag(doc, c, {c.X, c.Y - 40}, mbRight, ssShift);
    const int dz = 60, dy = int(std::nearbyint(60.0 * photo->DocHeight() / photo->DocWidth()));
    const TRect zoomedIn{crop.Left + dz, crop.Top + dy, crop.Right - dz, crop.Bottom - dy};
    QCOMPARE(photo->CropRect(), zoomedIn);
    // One step takes the whole drag back.
    doc.Undo();
    photo = static_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    QCOMPARE(photo->CropRect(), crop);
    doc.Redo();
    photo = static_cast<TdtpCropBitmap*>(doc.GetShapes(0));
    QCOMPARE(photo->CropRect(), zoomedIn);
    QCOMPARE(menus.count(), 0);
    QVERIFY(!photo->Adjusting());

    const TRect zoomed = photo->CropRect();
    Drag(doc, c, {c.X + 10, c.Y - 4}, mbRight);
    QCOMPARE(photo->CropRect(), (TRect{zoomed.Left - 30, zoomed.Top + 12, zoomed.Right - 30, zoomed.Bottom + 12}));
    QCOMPARE(menus.count(), 0);
    QVERIFY(doc.PopupMenu());

    doc.DispatchMouseDown(mbRight, ssRight, c.X, c.Y);
    doc.DispatchMouseUp(mbRight, {}, c.X, c.Y);
    QCOMPARE(menus.count(), 1);
    main->Edit().pmPopupEdit->hide();

    Drag(doc, c, CentreOf(other), mbRight, ssCtrl);
    QVERIFY(FadesIn(main->DocumentWidget));
    QCOMPARE(photo->ImageWidth(), 300);
    QCOMPARE(other->ImageWidth(), 4000);
    Close(*main);
  }

  // Snapping at grid 5: texts by their alignment's side and their top, pictures by their
  // corner only, other shapes by all four sides.
  void snappingFollowsTheKind() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    doc.SetDefaultGridSize(5);
    doc.SetSnapToGrid(true);
    auto text = [](int alignment) {
      auto t = std::make_unique<TdtpTextShape>();
      t->SetText(u"grid");
      t->SetAlignment(uint8_t(alignment));
      return std::unique_ptr<TdtpShape>(std::move(t));
    };
    struct Case {
      const char* what;
      std::unique_ptr<TdtpShape> shape;
      bool left, right, top, bottom;  // which sides land on the grid
    };
    Case cases[] = {
        {"left text", text(0), true, false, true, false},
        {"right text", text(1), false, true, true, false},
        {"centred text", text(2), false, false, true, false},
        {"bitmap", Photo(0, 0, 1, 1, 20, 20), true, false, true, false},
        {"rectangle", std::make_unique<TdtpRectangleShape>(), true, true, true, true},
    };
    auto onGrid = [](float v) { return std::fabs(v / 5 - std::nearbyint(v / 5)) < 1e-3f; };
    for (Case& c : cases) {
      TdtpShape* shape = doc.GetShapes(doc.ShapeAdd(std::move(c.shape)));
      doc.ClearSelection();
      shape->SetDocBounds(11.3f, 22.6f, 31.7f, 17.9f);
      shape->SetSelected(true);
      doc.DoShapeChanged(shape);
      const TFloatRect r = dynamic_cast<TdtpTextBaseShape*>(shape) ? shape->GetBoundsRect(false) : shape->GetDocRect();
      QVERIFY2(onGrid(r.Left) == c.left, c.what);
      QVERIFY2(onGrid(r.Right) == c.right, c.what);
      QVERIFY2(onGrid(r.Top) == c.top, c.what);
      QVERIFY2(onGrid(r.Bottom) == c.bottom, c.what);
    }
    Close(*main);
  }

  // The side buttons grow with their panel up to 56 pixels, and stack 2 pixels apart.
  void theSideButtonsFollowThePanel() {
    auto main = Start();
    for (int height : {480, 700, 1000}) {
      main->resize(1200, height);
      QTRY_VERIFY(main->Shapes().AddPanel->height() > 0);
      QTest::qWait(20);
      const int expected = int(std::nearbyint(std::min(88.0, (main->Shapes().AddPanel->height() / 380.0 + 1) * 32))) - 32;
      QCOMPARE(main->Shapes().btnAddText->height(), expected);
      QCOMPARE(main->Shapes().btnAddMemo->y() - main->Shapes().btnAddText->y(), expected + 2);
    }
    QCOMPARE(main->Shapes().tbAdd->menu(), main->Shapes().pmShapeAdd);
    QCOMPARE(main->Shapes().acShapeAddStar->text(), QString("Add Star"));
    Close(*main);
  }

  // Panel 0 shows the pointer on the page in the display unit.
  void thePointerPositionIsInTheUnit() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    const TPoint p = At(doc, 25.4f, 50.8f);
    main->DisplayUnit().SetKind(duInch);
    doc.DispatchMouseMove({}, p.X, p.Y);
    const QStringList parts = main->sbMain->PanelText(0).split(' ');
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[0], QString("X:"));
    QVERIFY(std::fabs(parts[1].toDouble() - 1) < 0.02);
    QVERIFY(std::fabs(parts[3].toDouble() - 2) < 0.02);
    Close(*main);
  }
};

}  // namespace adding_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.Adding, orv::test::RunAppTest<orv::test::adding_qtest::AddingTest>);

#include "adding_qtest.moc"
