// The polygon, line, rounded-rectangle and star frames on a fake host, driven through
// their widgets: the default style the next polygon takes, one undo step per held
// slider over several shapes, the entries clamped and written back, what several lines
// show, the star's aspect lock, and the line-end pictures the arrow lists show.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QSlider>
#include <QTest>

#include <functional>
#include <memory>

#include "panels/colour/color_panel.h"
#include "panels/frames/default_polygon_style.h"
#include "panels/frames/line_frame.h"
#include "panels/frames/polygon_frame.h"
#include "panels/frames/round_rect_frame.h"
#include "panels/frames/star_frame.h"
#include "panels/frames/style_pictures.h"
#include "panels/num_field.h"
#include "shapes/freehand_shape.h"
#include "shapes/group_shape.h"
#include "shapes/line_shape.h"
#include "shapes/polygon_shape.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace polygon_frames_qtest {

namespace {

// A frame of class F on the scene's host, bound again after every change as the main
// window binds it.
template <class F> struct TFrameScene : TPanelScene {
  std::unique_ptr<F> Frame;
  int Changes = 0;
  TFrameScene() {
    for (auto [action, caption] : {std::pair{"acShapeAddRectangle", "Rectangle"}, {"acShapeAddEllipse", "Ellipse"},
                                   {"acShapeAddLine", "&Line"}, {"acShapeAddStar", "Star"}})
      Host.Captions[action] = caption;
    Frame = std::make_unique<F>(Host);
    Doc().OnShapeChanged = [this](TdtpDocument*, TdtpShape*) {
      ++Changes;
      if (Frame && Frame->Document()) Frame->BindDocument(Frame->Document());
    };
  }
  void Show() {
    Frame->resize(300, 700);
    Frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(Frame.get()));
  }
  void Bind() { Frame->BindDocument(&Doc()); }
  // A polygon as the add command makes it: given the default style, which also sets the
  // margins its outline needs.
  template <class T> T* New(float left, float top, float width, float height) {
    T* shape = Add<T>(left, top, width, height);
    ApplyDefaultPolygonStyle(shape);
    return shape;
  }
  void UndoAll() {
    while (Doc().UndoCount() > 0) Doc().Undo();
  }
};

// A slider held, moved to value (as the drag would set it) and released.
void DragTo(QSlider* slider, int value) {
  const QPoint at = HandleCentre(slider);
  SendMouse(slider, QEvent::MouseButtonPress, at, true);
  slider->setSliderPosition(value);
  SendMouse(slider, QEvent::MouseButtonRelease, at, false);
  QCoreApplication::processEvents();  // the release's end of the undo group
}

}  // namespace

class PolygonFramesTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { QLocale::setDefault(QLocale::c()); }
  void init() { DefaultPolygonStyle::Reset(); }

  // The default style at start, then the user's last choices reach the next polygon;
  // a line is never given it and keeps its own.
  void newPolygonsTakeTheLastChoices() {
    TdtpRectangleShape rectangle;
    rectangle.SetFillAlpha(40);
    rectangle.SetUseFill(false);
    rectangle.SetUseOutline(false);
    rectangle.SetFillColor(clRed);
    rectangle.SetOutlineColor(clLime);
    rectangle.SetOutlineWidth(3);
    rectangle.SetStippleSize(0);
    ApplyDefaultPolygonStyle(&rectangle);
    QCOMPARE(rectangle.FillColor(), TColorFromBits(0x00FF0000));
    QCOMPARE(rectangle.FillAlpha(), 255);
    QVERIFY(rectangle.UseFill() && rectangle.UseOutline());
    QCOMPARE(rectangle.OutlineColor(), clBlack);
    QCOMPARE(rectangle.OutlineWidth(), 0.5f);
    QCOMPARE(rectangle.StippleSize(), 2.0f);
    ApplyDefaultPolygonStyle(nullptr);

    TFrameScene<TfrPolygonShape> s;
    auto* r = s.New<TdtpRectangleShape>(10, 10, 40, 30);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    DragTo(s.Frame->trbFillAlpha, 128);
    QCOMPARE(r->FillAlpha(), 128);
    QCOMPARE(s.Frame->lbFillAlpha->text(), QString("128"));
    QCOMPARE(s.Doc().UndoCount(), 1);
    s.Frame->sOutlineStyle1->setCurrentIndex(osLongDashes);
    QCOMPARE(r->StippleSize(), 0.0f);
    QCOMPARE(s.Doc().UndoCount(), 2);  // the outline style is a step of its own
    QCOMPARE(s.Doc().UndoGroupCount(), 0);
    QCOMPARE(s.Doc().UpdateCount(), 0);

    TdtpEllipseShape ellipse;
    ApplyDefaultPolygonStyle(&ellipse);
    QCOMPARE(ellipse.FillAlpha(), 128);
    QCOMPARE(ellipse.StippleSize(), 0.0f);
    QCOMPARE(ellipse.FillColor(), clBlue);
    const TdtpLineShape line;  // the add command gives a line no default style
    QCOMPARE(line.FillAlpha(), 255);
    QCOMPARE(line.FillColor(), clBlack);

    r->SetStippleSize(2);  // what Undo cannot take back
    s.UndoAll();
    QCOMPARE(s.Xml(), before);

    // The aspect box is no style: it leaves the default alone.
    s.Frame->chbPreserveAspect->setChecked(true);
    QVERIFY(r->PreserveAspect());
    QCOMPARE(DefaultPolygonStyle::RunDefaults().FillAlpha, 128);
    DefaultPolygonStyle::Reset();
    QCOMPARE(DefaultPolygonStyle::RunDefaults().StippleSize, 2);
  }

  void fillAlphaDragOverTwoShapesIsOneUndoStep() {
    TFrameScene<TfrPolygonShape> s;
    auto* a = s.New<TdtpRectangleShape>(10, 10, 20, 20);
    auto* b = s.New<TdtpRectangleShape>(40, 10, 20, 20);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    QSlider* slider = s.Frame->trbFillAlpha;
    const QPoint from = HandleCentre(slider);
    SendMouse(slider, QEvent::MouseButtonPress, from, true);
    for (int i = 1; i <= 10; ++i) SendMouse(slider, QEvent::MouseMove, from - QPoint(8 * i, 0), true);
    SendMouse(slider, QEvent::MouseButtonRelease, from - QPoint(80, 0), false);
    QCoreApplication::processEvents();
    QVERIFY(a->FillAlpha() < 255);
    QCOMPARE(b->FillAlpha(), a->FillAlpha());
    QCOMPARE(s.Frame->lbFillAlpha->text(), QString::number(a->FillAlpha()));
    QCOMPARE(s.Doc().UndoGroupCount(), 0);
    QCOMPARE(s.Doc().UpdateCount(), 0);
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
    QCOMPARE(s.Doc().UndoCount(), 0);
  }

  // Shape 0's values with nothing blanked; the controls act on the polygons only, and
  // the title names the kind.
  void severalShapesShowTheFirstAndSkipOtherKinds() {
    TFrameScene<TfrPolygonShape> s;
    auto* r = s.New<TdtpRectangleShape>(10, 10, 20, 20);
    r->SetOutlineWidth(1.5f);
    s.New<TdtpRectangleShape>(40, 10, 20, 20)->SetOutlineWidth(3);
    auto* group = s.Add<TdtpGroupShape>(70, 10, 20, 20);
    s.Settle();
    s.Show();
    s.Bind();
    QCOMPARE(s.Frame->lblTitle->text(), QString("Rectangle (3)"));
    QCOMPARE(s.Frame->edOutlineWidth->text(), QString("1.50"));
    const std::string before = s.Xml(), groupBefore = ShapeXml(*group);
    s.Frame->sColorPanel2->SetColor(clRed);
    for (int i = 0; i < 2; ++i)
      QCOMPARE(static_cast<TdtpPolygonShape*>(s.Frame->GetShapes(i))->FillColor(), clRed);
    QCOMPARE(ShapeXml(*group), groupBefore);
    QCOMPARE(DefaultPolygonStyle::RunDefaults().FillColor, clRed);
    s.Doc().Undo();  // one step for the whole selection
    QCOMPARE(s.Xml(), before);
    QCOMPARE(s.Doc().UndoCount(), 0);

    // One shape: the kind alone; a kind without a command of its own: a blank.
    s.Doc().ClearSelection();
    s.New<TdtpEllipseShape>(10, 40, 20, 20);
    s.Bind();
    QCOMPARE(s.Frame->lblTitle->text(), QString("Ellipse"));
    s.Doc().ClearSelection();
    s.New<TdtpFreehandShape>(10, 70, 20, 20);
    s.Bind();
    QCOMPARE(s.Frame->lblTitle->text(), QString(" "));
  }

  // Typed entries clamped into the field's range and shown so; a value below the
  // minimum waits for the end of the entry, since more digits may follow.
  void entriesAreClampedAndWrittenBack_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("enter");  // the entry ends with Enter, else with Tab
    QTest::newRow("outline 12") << 0 << "edOutlineWidth" << "12" << "10.00" << 10.0f << false;
    QTest::newRow("outline 0.75") << 0 << "edOutlineWidth" << "0.75" << "0.75" << 0.75f << true;
    QTest::newRow("sides 25") << 1 << "spWidth" << "25" << "20" << 20.0f << true;
    QTest::newRow("sides 12") << 1 << "spWidth" << "12" << "12" << 12.0f << false;
    QTest::newRow("indent 0, Tab") << 1 << "spHeight" << "0" << "1" << 1.0f << false;
    QTest::newRow("indent 0, Enter") << 1 << "spHeight" << "0" << "1" << 1.0f << true;
    QTest::newRow("indent 150") << 1 << "spHeight" << "150" << "99" << 99.0f << false;
    QTest::newRow("corner 45 of 30") << 2 << "spWidth" << "45" << "30" << 30.0f << false;
    QTest::newRow("corner 7") << 2 << "spHeight" << "7" << "7" << 7.0f << true;
    QTest::newRow("line width 25") << 3 << "edLineWidth" << "25" << "20.00" << 20.0f << false;
  }
  void entriesAreClampedAndWrittenBack() {
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(float, value);
    QFETCH(bool, enter);
    std::unique_ptr<TPanelScene> scene;
    TfrPolygonShape* frame = nullptr;
    std::function<float()> read;
    auto run = [&](auto& s, auto* shape, auto getter) {
      s.Settle();
      s.Show();
      s.Bind();
      frame = s.Frame.get();
      read = [shape, getter] { return getter(*shape); };
    };
    TFrameScene<TfrPolygonShape> polygon;
    TFrameScene<TfrStarShape> star;
    TFrameScene<TfrRoundRectShape> round;
    TFrameScene<TfrLineShape> line;
    TPanelScene* s = nullptr;
    switch (kind) {
      case 0:
        run(polygon, polygon.New<TdtpRectangleShape>(10, 10, 30, 20),
            [&](const TdtpRectangleShape& r) { return r.OutlineWidth(); });
        s = &polygon;
        break;
      case 1: {
        auto* st = star.New<TdtpStarShape>(10, 10, 30, 30);
        const bool sides = field == "spWidth";
        run(star, st, [sides](const TdtpStarShape& x) { return sides ? x.StarRamiona() : x.StarInner(); });
        s = &star;
        break;
      }
      case 2: {
        auto* rr = round.New<TdtpRoundRectShape>(10, 10, 30, 20);
        const bool width = field == "spWidth";
        run(round, rr, [width](const TdtpRoundRectShape& x) { return width ? x.CornerWidth() : x.CornerHeight(); });
        s = &round;
        break;
      }
      default:
        run(line, line.Add<TdtpLineShape>(10, 10, 30, 20), [](const TdtpLineShape& x) { return x.LineWidth(); });
        s = &line;
        break;
    }
    auto* edit = frame->findChild<NumField*>(field);
    QVERIFY(edit);
    const std::string before = s->Xml();
    TypeInto(edit, typed);
    if (enter) {
      QTest::keyClick(edit, Qt::Key_Return);
    } else {
      QTest::keyClick(edit, Qt::Key_Tab);
      QTRY_VERIFY(!edit->hasFocus());
    }
    QCOMPARE(edit->text(), shown);
    QCOMPARE(read(), value);
    QCOMPARE(s->Doc().UndoGroupCount(), 0);
    QCOMPARE(s->Doc().UpdateCount(), 0);
    QVERIFY(s->Doc().UndoCount() > 0);
    while (s->Doc().UndoCount() > 0) s->Doc().Undo();
    QCOMPARE(s->Xml(), before);
  }

  // An arrow click steps by the field's increment, in one undo step.
  void arrowClickStepsTheOutline() {
    TFrameScene<TfrPolygonShape> s;
    auto* r = s.New<TdtpRectangleShape>(10, 10, 30, 20);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    ClickArrow(s.Frame->edOutlineWidth, 1);
    QCOMPARE(r->OutlineWidth(), 0.6f);
    QCOMPARE(s.Frame->edOutlineWidth->text(), QString("0.60"));
    QCOMPARE(DefaultPolygonStyle::RunDefaults().OutlineWidth, 0.6f);
    QCOMPARE(s.Doc().UndoCount(), 1);
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
  }

  void linesShowWhatTheyShare() {
    TFrameScene<TfrLineShape> s;
    auto* a = s.Add<TdtpLineShape>(10, 10, 30, 20);
    auto* b = s.Add<TdtpLineShape>(10, 40, 30, 20);
    a->GetArrows(0)->SetStyle(asArrow);
    b->GetArrows(0)->SetStyle(asOval);
    a->GetArrows(1)->SetStyle(asDiamond);
    b->GetArrows(1)->SetStyle(asDiamond);
    a->GetArrows(0)->SetWidth(4);
    b->GetArrows(0)->SetWidth(6);
    s.Settle();
    s.Show();
    s.Bind();
    QVERIFY(!s.Frame->chbPreserveAspect->isVisible());
    QCOMPARE(s.Frame->lblTitle->text(), QString("Line (2)"));
    QCOMPARE(s.Frame->cbbArrow1Style->currentIndex(), -1);
    QCOMPARE(s.Frame->cbbArrow2Style->currentIndex(), int(asDiamond));
    QCOMPARE(s.Frame->edLineWidth->text(), QString("1.00"));
    QCOMPARE(s.Frame->edArrow1Width->text(), QString("4.00"));  // shape 0's

    // A style chosen in the blank list reaches both, as one step.
    s.Frame->cbbArrow1Style->setCurrentIndex(asStealthArrow);
    QCOMPARE(a->GetArrows(0)->Style(), uint8_t(asStealthArrow));
    QCOMPARE(b->GetArrows(0)->Style(), uint8_t(asStealthArrow));
    QCOMPARE(s.Frame->cbbArrow1Style->currentIndex(), int(asStealthArrow));
    QCOMPARE(s.Doc().UndoCount(), 2);  // one record a line
    QCOMPARE(s.Doc().UndoGroupCount(), 0);

    b->SetLineWidth(2);
    s.Bind();
    QCOMPARE(s.Frame->edLineWidth->text(), QString());
    // A blank width applies nothing when another field changes.
    TypeInto(s.Frame->edArrow2Length, "3");
    QCOMPARE(a->GetArrows(1)->Length(), 3.0f);
    QCOMPARE(b->GetArrows(1)->Length(), 3.0f);
    QCOMPARE(a->LineWidth(), 1.0f);
    QCOMPARE(b->LineWidth(), 2.0f);
    // The line's own controls write no default style.
    QCOMPARE(DefaultPolygonStyle::RunDefaults().StippleSize, 2);
  }

  void starKeepsItsAspectWithoutAnEdit() {
    TFrameScene<TfrStarShape> s;
    auto* star = s.New<TdtpStarShape>(10, 10, 30, 30);
    star->SetPreserveAspect(false);
    s.Settle();
    s.Changes = 0;
    const std::string before = s.Xml();
    s.Bind();
    QVERIFY(star->PreserveAspect());
    QVERIFY(!s.Frame->chbPreserveAspect->isVisibleTo(s.Frame.get()));
    QCOMPARE(s.Frame->lblTitle->text(), QString("Star"));
    QCOMPARE(s.Doc().UndoCount(), 0);
    QCOMPARE(s.Changes, 0);
    Q_UNUSED(before);
  }

  // Each list item shows what the line shape draws: seven different ends, each with
  // pixels drawn; the outline styles differ too.
  void listPicturesShowEachStyle() {
    QSet<QByteArray> arrows, outlines;
    for (int style = 0; style < kArrowStyleCount; ++style) {
      const QImage picture = ArrowStylePicture(static_cast<uint8_t>(style), {64, 16});
      QVERIFY2(!picture.isNull(), TdtpArrow::StyleName(static_cast<uint8_t>(style)));
      QCOMPARE(picture.size(), QSize(64, 16));
      arrows.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
      if (const QString shots = qEnvironmentVariable("ORVELLE_PANEL_SHOTS"); !shots.isEmpty())
        picture.save(shots + QString("/arrow-%1.png").arg(style));
    }
    QCOMPARE(arrows.size(), kArrowStyleCount);
    QVERIFY(ArrowStylePicture(kArrowStyleCount, {64, 16}).isNull());
    for (int item = 0; item < osCount; ++item) {
      const QImage picture = OutlineStylePicture(item, {64, 14});
      outlines.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
    }
    QCOMPARE(outlines.size(), int(osCount));
    TFrameScene<TfrLineShape> s;
    QCOMPARE(s.Frame->cbbArrow2Style->count(), kArrowStyleCount);
    QCOMPARE(s.Frame->sOutlineStyle1->count(), int(osCount));
  }
};

}  // namespace polygon_frames_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.PolygonFrames, orv::test::RunQtTestMain<orv::test::polygon_frames_qtest::PolygonFramesTest>);
#include "polygon_frames_qtest.moc"
