// The Shape tab of the main window (offscreen): a shape selected on the document gets
// the frame of its class, bound to it; another shape of the same frame class binds the
// same frame again; no selection, no frame. The frame's entries reach the shape. The
// Effect tab holds the chain editor of the focused shape in the same way.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <regex>

#include "app/common/shell_host.h"
#include "app/shell/frame_hosting.h"
#include "app/shell/main_window.h"
#include "app/shell/style_view.h"
#include "effects/cmyk_effect.h"
#include "effects/effect_shape.h"
#include "effects/shadow_effect.h"
#include "engine/page.h"
#include "panels/chain/effect_frame.h"
#include "panels/effects/inlay.h"
#include "panels/effects/inlay_classes.h"
#include "panels/frame_registry.h"
#include "panels/frames/bitmap_frame.h"
#include "panels/frames/metafile_frame.h"
#include "panels/frames/text_frame.h"
#include "panels/num_field.h"
#include "panels/shape_frame.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"
#include "shapes/freehand_shape.h"
#include "shapes/group_shape.h"
#include "shapes/line_shape.h"
#include "shapes/metafile_shape.h"
#include "shapes/outline_text.h"
#include "shapes/polygon_shape.h"
#include "shapes/projective_text.h"
#include "shapes/text_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace frame_hosting_qtest {

namespace {

template <class T> T* AddTo(TdtpDocument& doc, float left, float top, float width, float height) {
  auto shape = std::make_unique<T>();
  shape->SetDocBounds(left, top, width, height);
  T* s = shape.get();
  doc.CurrentPage()->AddShape(std::move(shape));
  return s;
}

// The document as XML without the resolution its caches were last drawn at, which
// painting changes.
std::string ModelXml(TdtpDocument& doc) {
  static const std::regex cache("<CacheDPM>[^<]*</CacheDPM>");
  return std::regex_replace(DocumentXml(doc), cache, "");
}

// Pixels that differ between two grabs of the document, outside a rectangle.
int ChangedOutside(const QImage& a, const QImage& b, const QRect& inside) {
  int changed = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      changed += !inside.contains(x, y) && a.pixel(x, y) != b.pixel(x, y);
  return changed;
}

}  // namespace

class FrameHostingTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
  }

  void shapeTabHoldsTheFocusedShapesFrame() {
    TfrmMain main(FProgram);
    main.resize(1100, 800);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.DisplayUnit().SetKind(duMillimetre);
    TdtpDocument& doc = main.Document;
    auto* first = AddTo<TdtpRectangleShape>(doc, 20, 20, 40, 30);
    auto* second = AddTo<TdtpRectangleShape>(doc, 90, 20, 30, 30);
    doc.ClearUndo();
    QCOMPARE(main.Frames().ShapeFrame(), nullptr);

    const TPoint at = CentreOf(first);
    QTest::mouseClick(main.DocumentWidget, Qt::LeftButton, {}, QPoint(at.X, at.Y));
    QVERIFY(first->Selected());
    auto* frame = qobject_cast<TfrShape*>(main.Frames().ShapeFrame());
    QVERIFY(frame);
    QCOMPARE(frame->parentWidget(), main.tsShape);
    QCOMPARE(frame->GetShapes(0), first);
    QCOMPARE(frame->sPanel1->property("skinSection").toString(), QString("WEBBUTTON"));
    // A rectangle's own frame, titled by the command that adds one.
    QCOMPARE(std::string(frame->FrameClassName()), std::string("TfrPolygonShape"));
    QCOMPARE(frame->lblTitle->text(), QString("Add Rectangle"));

    // The frame's width entry changes the rectangle, in one undo step.
    main.pcEdit->setCurrentWidget(main.tsShape);
    TypeInto(frame->edWidth, "55");
    QTest::keyClick(frame->edWidth, Qt::Key_Return);
    QCOMPARE(first->DocWidth(), 55.0f);
    QCOMPARE(doc.UndoCount(), 1);
    QCOMPARE(main.Frames().ShapeFrame(), frame);

    // Another rectangle clicked: the same frame, bound to it.
    QPointer<TfrBase> same = frame;
    const TPoint other = CentreOf(second);
    QTest::mouseClick(main.DocumentWidget, Qt::LeftButton, {}, QPoint(other.X, other.Y));
    QVERIFY(second->Selected() && !first->Selected());
    QCOMPARE(doc.FocusedShape(), second);
    QVERIFY(same);
    QCOMPARE(main.Frames().ShapeFrame(), same.data());
    QCOMPARE(frame->GetShapes(0), second);
    QCOMPARE(frame->edWidth->text(), QString("30.00"));

    // No selection: the frame goes, the tab is empty.
    doc.ClearSelection();
    QVERIFY(!same);
    QCOMPARE(main.Frames().ShapeFrame(), nullptr);
    QVERIFY(main.tsShape->findChildren<TfrBase*>().isEmpty());
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // A focused photo shows the photo frame on the Shape tab and a clipart the clipart's;
  // a kind without a frame of its own keeps the plain shape frame.
  void photoAndClipartGetTheirFrames() {
    RegisterPanelFrames();
    const TdtpGroupShape group;
    const TdtpBitmapShape bitmap;
    const TdtpCropBitmap photo;
    const TdtpExposedMetafile clipart;
    QCOMPARE(TFrameHost::ShapeFrameClass(nullptr), std::string());
    QCOMPARE(TFrameHost::ShapeFrameClass(&group), std::string("TfrShape"));
    QCOMPARE(TFrameHost::ShapeFrameClass(&bitmap), std::string("TfrBitmapShape"));
    QCOMPARE(TFrameHost::ShapeFrameClass(&photo), std::string("TfrBitmapShape"));
    QCOMPARE(TFrameHost::ShapeFrameClass(&clipart), std::string("TfrExposedMetafile"));

    TfrmMain main(FProgram);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto* r = AddTo<TdtpGroupShape>(doc, 20, 20, 40, 30);
    auto* s = AddTo<TdtpCropBitmap>(doc, 90, 20, 30, 30);
    auto* m = AddTo<TdtpExposedMetafile>(doc, 20, 80, 30, 30);
    r->SetSelected(true);
    doc.SetFocusedShape(r);
    QPointer<TfrBase> plain = main.Frames().ShapeFrame();
    QVERIFY(plain);
    doc.ClearSelection();
    s->SetSelected(true);
    doc.SetFocusedShape(s);
    QVERIFY(!plain);
    auto* photoFrame = qobject_cast<TfrBitmapShape*>(main.Frames().ShapeFrame());
    QVERIFY(photoFrame);
    QCOMPARE(photoFrame->parentWidget(), main.tsShape);
    QCOMPARE(photoFrame->GetShapes(0), s);
    doc.ClearSelection();
    m->SetSelected(true);
    doc.SetFocusedShape(m);
    auto* clipFrame = qobject_cast<TfrExposedMetafile*>(main.Frames().ShapeFrame());
    QVERIFY(clipFrame);
    QCOMPARE(clipFrame->parentWidget(), main.tsShape);
    QCOMPARE(clipFrame->GetShapes(0), m);
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // The text kinds get their own frames; a second text of the same class keeps the frame.
  void textKindsGetTheirFrames() {
    RegisterPanelFrames();
    const TdtpTextShape text;
    const TdtpMemoShape rasterMemo;
    const TdtpPolygonMemo memo;
    const TdtpPolygonText pathText;
    const TdtpCurvedText curved;
    const TdtpProjectiveText projective;
    const TdtpWavyText wavy;
    const TdtpGroupShape group;
    const struct {
      const TdtpShape* Shape;
      const char* Frame;
    } cases[] = {{&text, "TfrTextShape"},       {&rasterMemo, "TfrMemoShape"}, {&memo, "TfrMemoShape"},
                 {&pathText, "TfrCurvedText"},  {&curved, "TfrCurvedText"},    {&projective, "TfrPolygonText"},
                 {&wavy, "TfrWavyText"},        {&group, "TfrShape"}};
    for (const auto& c : cases) QCOMPARE(TFrameHost::ShapeFrameClass(c.Shape), std::string(c.Frame));

    TfrmMain main(FProgram);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto* a = AddTo<TdtpTextShape>(doc, 20, 20, 40, 10);
    auto* b = AddTo<TdtpTextShape>(doc, 20, 60, 40, 10);
    a->SetText(u"first");
    b->SetText(u"second");
    a->SetSelected(true);
    doc.SetFocusedShape(a);
    auto* frame = qobject_cast<TfrTextShape*>(main.Frames().ShapeFrame());
    QVERIFY(frame);
    QCOMPARE(frame->edText->text(), QString("first"));
    QPointer<TfrBase> same = frame;
    // Never without a focused selected shape in between, which frees the frame.
    b->SetSelected(true);
    doc.SetFocusedShape(b);
    a->SetSelected(false);
    QVERIFY(same);
    QCOMPARE(main.Frames().ShapeFrame(), same.data());
    QCOMPARE(frame->edText->text(), QString("second"));
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // The polygon kinds on the Shape tab: each gets its frame, and a second shape of the
  // same frame class keeps the frame object.
  void polygonKindsGetTheirFrames() {
    TfrmMain main(FProgram);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    struct Row {
      TdtpShape* Shape;
      const char* Frame;
    };
    const Row rows[] = {
        {AddTo<TdtpEllipseShape>(doc, 10, 10, 20, 20), "TfrPolygonShape"},
        {AddTo<TdtpTriangleShape>(doc, 40, 10, 20, 20), "TfrPolygonShape"},
        {AddTo<TdtpFreehandShape>(doc, 70, 10, 20, 20), "TfrPolygonShape"},
        {AddTo<TdtpLineShape>(doc, 10, 40, 20, 20), "TfrLineShape"},
        {AddTo<TdtpLineShape>(doc, 40, 40, 20, 20), "TfrLineShape"},
        {AddTo<TdtpRoundRectShape>(doc, 70, 40, 20, 20), "TfrRoundRectShape"},
        {AddTo<TdtpStarShape>(doc, 10, 70, 20, 20), "TfrStarShape"},
        {AddTo<TdtpGroupShape>(doc, 40, 70, 20, 20), "TfrShape"},
    };
    QPointer<TfrBase> last;
    for (const Row& row : rows) {
      doc.ClearSelection();
      row.Shape->SetSelected(true);
      doc.SetFocusedShape(row.Shape);
      TfrBase* frame = main.Frames().ShapeFrame();
      QVERIFY2(frame, row.Frame);
      QCOMPARE(std::string(frame->FrameClassName()), std::string(row.Frame));
      QCOMPARE(frame->parentWidget(), main.tsShape);
      QCOMPARE(frame->GetShapes(0), row.Shape);
      if (last && std::string(last->FrameClassName()) == row.Frame) QCOMPARE(frame, last.data());
      last = frame;
    }
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // The Effect tab: a focused photo gets the chain editor there; a shadow added with it
  // shows its editor and the shadow on the page, and one Undo takes it away. Add with
  // no kind chosen asks through the message dialog. Another focused kind without a
  // chain gets the mirror and flip frame; no selection, no frame.
  void effectTabHoldsTheFocusedShapesChain() {
    const TestFillShape plain;
    const TdtpCropBitmap photoKind;
    QCOMPARE(TFrameHost::EffectFrameClass(nullptr), std::string());
    QCOMPARE(TFrameHost::EffectFrameClass(&plain), std::string("TfrEffectBase"));
    QCOMPARE(TFrameHost::EffectFrameClass(&photoKind), std::string("TfrEffect"));

    TfrmMain main(FProgram);
    main.resize(1100, 800);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto* photo = AddTo<TdtpCropBitmap>(doc, 40, 30, 60, 45);
    TBitmap32 picture(120, 90);
    picture.Clear(0xFF3060C0);
    photo->Resource().LoadFromBitmap(&picture, ".png");
    doc.ClearUndo();
    QCOMPARE(main.Frames().EffectFrame(), nullptr);
    photo->SetSelected(true);
    doc.SetFocusedShape(photo);
    auto* frame = qobject_cast<TfrEffect*>(main.Frames().EffectFrame());
    QVERIFY(frame);
    QCOMPARE(frame->parentWidget(), main.tsEffect);
    QCOMPARE(frame->GetShapes(0), static_cast<TdtpShape*>(photo));
    main.pcEdit->setCurrentWidget(main.tsEffect);
    // The chain in place of the style view, as Advanced shows it.
    if (main.Styles().StyleViewShown()) QTest::mouseClick(main.Styles().sAdvanced1, Qt::LeftButton);
    QTRY_VERIFY(frame->isVisible());
    QCOMPARE(frame->lbAvailable->item(4)->text(), QString("Shadow"));  // the language file's row
    for (int i = 0; i < frame->lbAvailable->count(); ++i)  // every kind by its caption
      QVERIFY2(!frame->lbAvailable->item(i)->text().startsWith("Tdtp"), qPrintable(frame->lbAvailable->item(i)->text()));

    const QRect shapeRect = [&] {
      const TRect r = photo->GetScreenRect();
      return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)).adjusted(-1, -1, 1, 1);
    }();
    const QImage before = main.DocumentWidget->grab().toImage();
    const std::string xml = ModelXml(doc);
    frame->lbAvailable->setCurrentRow(4, QItemSelectionModel::ClearAndSelect);
    frame->btnAddEffect->click();
    auto* shadow = photo->FindEffectOfClass<TdtpShadowEffect>();
    QVERIFY(shadow);
    QCOMPARE(doc.UndoCount(), 1);
    QCOMPARE(main.Frames().EffectFrame(), frame);  // bound again, not made anew
    QCOMPARE(frame->clbInstalled->count(), 1);
    QCOMPARE(frame->Editor()->Effect(), static_cast<TdtpEffect*>(shadow));
    const std::string editorClass = InlayClassRegistered("TfrShadowInlay") ? "TfrShadowInlay" : "TfrInlay";
    QCOMPARE(std::string(frame->Editor()->InlayClassName()), editorClass);
    QTRY_VERIFY(ChangedOutside(before, main.DocumentWidget->grab().toImage(), shapeRect) > 0);

    doc.Undo();
    QVERIFY(!photo->FindEffectOfClass<TdtpShadowEffect>());
    QCOMPARE(doc.UndoCount(), 0);
    QCOMPARE(ModelXml(doc), xml);
    QCOMPARE(frame->clbInstalled->count(), 0);
    QCOMPARE(frame->Editor()->Effect(), nullptr);
    QTRY_COMPARE(ChangedOutside(before, main.DocumentWidget->grab().toImage(), shapeRect), 0);

    frame->lbAvailable->clearSelection();
    QString asked;
    {
      TDialogWatch watch([&](QWidget* d) {
        if (auto* message = d->findChild<QLabel*>("Message")) asked = message->text();
        QTest::mouseClick(d->findChild<QPushButton*>("Yes"), Qt::LeftButton);
      });
      frame->btnAddEffect->click();
    }
    QCOMPARE(asked, main.Constant("efects"));
    QVERIFY(!asked.isEmpty());
    QCOMPARE(ModelXml(doc), xml);
    QCOMPARE(doc.UndoCount(), 0);

    // A kind without a chain replaces the frame; no selection frees it.
    QPointer<TfrBase> chain = frame;
    auto fill = MakeFill(120, 30, 30, 30);
    TdtpShape* other = fill.get();
    doc.CurrentPage()->AddShape(std::move(fill));
    doc.ClearSelection();
    other->SetSelected(true);
    doc.SetFocusedShape(other);
    QVERIFY(!chain);
    QCOMPARE(std::string(main.Frames().EffectFrame()->FrameClassName()), std::string("TfrEffectBase"));
    QCOMPARE(main.Frames().EffectFrame()->parentWidget(), main.tsEffect);
    doc.ClearSelection();
    QCOMPARE(main.Frames().EffectFrame(), nullptr);
    QVERIFY(main.tsEffect->findChildren<TfrBase*>().isEmpty());
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // ---- the tabs around the frames: the page tab's updates, the Effect tab's style view,
  // the Efekty menu and the captions of its entries
private slots:
  void curvedTextKeepsItsFrameUntilAWavyOne() {
    TfrmMain main(FProgram);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    TdtpShape* shapes[] = {AddTo<TdtpCurvedText>(doc, 10, 10, 40, 20), AddTo<TdtpCurvedText>(doc, 10, 40, 40, 20),
                           AddTo<TdtpWavyText>(doc, 10, 70, 40, 20)};
    // The focus moves on while the selection stays: a frame is freed only with no
    // selection left, so a second curved text is bound to the same frame object.
    doc.ClearSelection();
    shapes[0]->SetSelected(true);
    doc.SetFocusedShape(shapes[0]);
    const QPointer<TfrBase> curved = main.Frames().ShapeFrame();
    QVERIFY(curved);
    QCOMPARE(std::string(curved->FrameClassName()), std::string("TfrCurvedText"));
    shapes[1]->SetSelected(true);
    doc.SetFocusedShape(shapes[1]);
    QVERIFY(curved);
    QCOMPARE(main.Frames().ShapeFrame(), curved.data());
    QCOMPARE(curved->GetShapes(0), shapes[1]);
    // A wavy text needs a frame of its own.
    shapes[2]->SetSelected(true);
    doc.SetFocusedShape(shapes[2]);
    QVERIFY(!curved);
    QCOMPARE(std::string(main.Frames().ShapeFrame()->FrameClassName()), std::string("TfrWavyText"));
    QCOMPARE(main.Frames().ShapeFrame()->GetShapes(0), shapes[2]);
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  void styleViewListsTheKindsAndSwitchesWithTheChain() {
    for (const char* file : {"Frames/gold.jpg", "Frames/mat.jpg", "Textures/paper.jpg", "Gone/x.jpg"}) {
      QImage picture(102, 102, QImage::Format_RGB32);
      picture.fill(Qt::darkCyan);
      QDir().mkpath(QFileInfo(FProgram + "styles/" + file).path());
      QVERIFY(picture.save(FProgram + "styles/" + file));
    }
    TfrmMain main(FProgram);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto* rect = AddTo<TdtpRectangleShape>(doc, 20, 20, 40, 30);

    main.pcEdit->setCurrentWidget(main.sTabSheet7);
    QVERIFY(doc.AutoPageUpdate());
    main.Frames().UpdateFrames();
    QVERIFY(doc.AutoPageUpdate());
    main.pcEdit->setCurrentWidget(main.tsUser);
    QVERIFY(!doc.AutoPageUpdate());
    main.Frames().UpdateFrames();
    QVERIFY(!doc.AutoPageUpdate());

    rect->SetSelected(true);
    doc.SetFocusedShape(rect);
    main.pcEdit->setCurrentWidget(main.tsEffect);
    QCOMPARE(main.pcEdit->currentWidget(), main.tsEffect);
    QStringList kinds;
    for (int i = 0; i < main.Styles().sComboEF1->count(); ++i) kinds << main.Styles().sComboEF1->itemText(i);
    QCOMPARE(kinds, QStringList({"Frames", "Gone", "Textures"}));
    QCOMPARE(main.Styles().ImageEnMView2->Count(), 2);
    QVERIFY(main.Styles().StyleViewShown());
    QVERIFY(main.Styles().sAdvanced1->isVisibleTo(main.tsEffect));

    // A kind whose folder went leaves the previews as they were.
    QVERIFY(QDir(FProgram + "styles/Gone").removeRecursively());
    main.Styles().sComboEF1->setCurrentIndex(1);
    QCOMPARE(main.Styles().ImageEnMView2->Count(), 2);
    main.Styles().sComboEF1->setCurrentIndex(2);
    QCOMPARE(main.Styles().ImageEnMView2->Count(), 1);

    // A double-click hands the preview to the drop handling, for the focused shape (the
    // drop tests apply real styles this way); a preview without its style changes nothing.
    main.ShellHost().Drag().FDropTarget = -1;
    const std::string before = DocumentXml(doc);
    main.Styles().ImageEnMView2->SetSelectedIndex(0);
    main.Styles().ImageEnMView2DblClick();
    QCOMPARE(main.ShellHost().Drag().FDropTarget, 1000);
    QCOMPARE(DocumentXml(doc), before);

    // Advanced and the chain frame's switch turn the tab between the two.
    QTest::mouseClick(main.Styles().sAdvanced1, Qt::LeftButton);
    QVERIFY(!main.Styles().StyleViewShown());
    QVERIFY(main.Styles().ImageEnMView2->isHidden());
    main.PanelHost().SwitchStyleView();
    QVERIFY(main.Styles().StyleViewShown());
    QVERIFY(!main.Styles().ImageEnMView2->isHidden());
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // "Shadow" twice gives one shadow, put before a CMYK preview that ends the chain, and
  // the chain's frame is to show it selected; one Undo takes it away.
  void efektyAddsAnEffectOnceAndSelectsItAfter() {
    TfrmMain main(FProgram);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto* rect = AddTo<TdtpRectangleShape>(doc, 20, 20, 40, 30);
    rect->AddEffectOfClass(EffectClassOf<TdtpCMYKEffect>(), true);
    rect->SetSelected(true);
    doc.SetFocusedShape(rect);
    doc.ClearUndo();
    QAction* shadow = main.Styles().mniEfekty->findChild<QAction*>("TdtpShadowEffect");
    QVERIFY(shadow);
    emit main.Styles().mniEfekty->aboutToShow();
    QVERIFY(shadow->isEnabled());
    shadow->trigger();
    shadow->trigger();
    QCOMPARE(rect->EffectCount(), 2);
    QCOMPARE(rect->GetEffects(0)->ClassName(), std::string("TdtpShadowEffect"));
    QCOMPARE(rect->GetEffects(1)->ClassName(), std::string("TdtpCMYKEffect"));
    QCOMPARE(main.pcEdit->currentWidget(), main.tsEffect);
    QVERIFY(!main.Styles().StyleViewShown());
    // The chain shows the shadow selected, with its editor.
    auto* frame = qobject_cast<TfrEffect*>(main.Frames().EffectFrame());
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(frame->clbInstalled->currentRow(), 0);
    QCOMPARE(frame->Editor()->Effect(), rect->GetEffects(0));
    QCOMPARE(doc.UndoCount(), 1);
    doc.Undo();
    QCOMPARE(rect->EffectCount(), 1);

    doc.ClearSelection();
    emit main.Styles().mniEfekty->aboutToShow();
    QVERIFY(!shadow->isEnabled());
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

  // The built-in language captions fifteen effects and numbers the rest; english.lng
  // names all nineteen.
  void effectEntriesTakeTheLanguagesNames() {
    TfrmMain main(FProgram);
    const QList<QAction*> items = main.Styles().mniEfekty->actions();
    QCOMPARE(items.size(), 19);
    QCOMPARE(main.LanguageManager.FileName(main.LanguageManager.ActiveIndex()).section('/', -1), QString("english.lng"));
    QCOMPARE(items[4]->text(), QString("Shadow"));
    QCOMPARE(items[18]->text(), QString("Pencil"));
    main.LanguageManager.SetActiveIndex(0);
    main.LanguageManager.Translate(&main);
    main.Styles().BuildEffectsMenu(false, true, false, false);
    QCOMPARE(items[0]->text(), QString("Mask"));
    QCOMPARE(items[14]->text(), QString("Sharpen"));
    for (int i = 15; i < 19; ++i) QCOMPARE(items[i]->text(), QString("effekt%1").arg(i));
  }
};

}  // namespace frame_hosting_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.FrameHosting, orv::test::RunAppTest<orv::test::frame_hosting_qtest::FrameHostingTest>);

#include "frame_hosting_qtest.moc"
