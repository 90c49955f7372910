// Editing and printing through Qt under the offscreen platform: a script of selecting,
// snap-dragging, a band, a Ctrl-drag, a double click and Esc played through Qt events
// ends in the same document as on the fake host; a held arrow key is one undo step;
// pages printed to a PDF file through QPrinter read back with poppler's tools.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/document.h"
#include "engine/edit/key_nudge.h"
#include "engine/page.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/qt_printer.h"
#include "tests/qtbridge/document_window.h"
#include "tests/support/engine/edit_shapes.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/fake_host.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace editing_test {

namespace {

// The same gestures for the fake host and for a Qt widget.
class IPlayer {
public:
  virtual ~IPlayer() = default;
  virtual void Press(TPoint p, TShiftState shift) = 0;
  virtual void Move(TPoint p, TShiftState shift) = 0;
  virtual void Release(TPoint p, TShiftState shift) = 0;
  virtual void DoubleClick(TPoint p) = 0;
  virtual void Key(uint16_t vk) = 0;
  // Five moves in whole pixels, multiplied before dividing so that the last one lands exactly on
  // the end point: a drag of 37 across passes 7, 14, 22, 29 and 37.
  void Drag(TPoint from, TPoint to, TShiftState shift) {
    Press(from, shift);
    for (int i = 1; i <= 5; ++i) Move({from.X + (to.X - from.X) * i / 5, from.Y + (to.Y - from.Y) * i / 5}, shift);
    Release(to, shift);
  }
};

// Hands each gesture straight to the fake host; points are taken as client coordinates, the same
// ones the Qt player gets.
class TFakePlayer : public IPlayer {
public:
  explicit TFakePlayer(FakeControlHost& host) : FHost(host) {}
  void Press(TPoint p, TShiftState shift) override { FHost.Press(p.X, p.Y, mbLeft, shift); }
  void Move(TPoint p, TShiftState shift) override { FHost.Move(p.X, p.Y, shift); }
  void Release(TPoint p, TShiftState shift) override { FHost.Release(p.X, p.Y, mbLeft, shift); }
  void DoubleClick(TPoint p) override { FHost.DoubleClick(p.X, p.Y); }
  void Key(uint16_t vk) override { FHost.Key(vk); }

private:
  FakeControlHost& FHost;
};

Qt::KeyboardModifiers ModifiersOf(TShiftState s) {
  Qt::KeyboardModifiers m;
  if (s.Contains(ssShift)) m |= Qt::ShiftModifier;
  if (s.Contains(ssCtrl)) m |= Qt::ControlModifier;
  if (s.Contains(ssAlt)) m |= Qt::AltModifier;
  return m;
}

// Turns the gestures into Qt events sent directly to the widget, so each is handled before the
// call returns and the script can read the document at once.
class TQtPlayer : public IPlayer {
public:
  explicit TQtPlayer(TControlWidget& widget) : FWidget(widget) {}
  void Press(TPoint p, TShiftState shift) override { Send(QEvent::MouseButtonPress, p, shift, Qt::LeftButton); }
  void Move(TPoint p, TShiftState shift) override { Send(QEvent::MouseMove, p, shift, Qt::LeftButton); }
  // Qt reports the buttons still down after the event, so a release of the only button holds none.
  void Release(TPoint p, TShiftState shift) override { Send(QEvent::MouseButtonRelease, p, shift, Qt::NoButton); }
  // Qt sends the double click in place of the second press, so the sequence is press, release,
  // double click, release.
  void DoubleClick(TPoint p) override {
    Press(p, {});
    Release(p, {});
    Send(QEvent::MouseButtonDblClick, p, {}, Qt::LeftButton);
    Release(p, {});
  }
  void Key(uint16_t vk) override {
    // Only Esc and Return are mapped by name; every other code is sent as F2, so a script that
    // needs another key must add it here.
    const Qt::Key key = vk == VK_ESCAPE ? Qt::Key_Escape : vk == VK_RETURN ? Qt::Key_Return : Qt::Key_F2;
    QTest::keyClick(&FWidget, key);
  }

private:
  void Send(QEvent::Type type, TPoint p, TShiftState shift, Qt::MouseButtons held) {
    // Script points count from the client area's corner, while Qt wants them from the widget's, so
    // the client area's offset is added.
    const QPointF at = QPointF(p.X, p.Y) + QPointF(FWidget.ClientArea().topLeft());
    // In Qt a move is caused by no button; the held ones travel separately.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, FWidget.mapToGlobal(at), button, held, ModifiersOf(shift));
    QApplication::sendEvent(&FWidget, &e);
  }
  TControlWidget& FWidget;
};

// Both documents in the comparison start from this same scene. The undo list is cleared last, so
// that later counts hold only what the test itself did.
void BuildScene(TdtpDocument& doc) {
  RegisterTestEditShape();
  doc.ShapeAdd(MakeEditShape(21.3f, 22.7f, 40, 30));
  doc.ShapeAdd(MakeEditShape(101.1f, 82.9f, 40, 30));
  doc.SetScreenDpm(1.2f);
  doc.AdjustScrollRange();
  doc.ClearUndo();
}

// Fractions are of the shape's own width and height: 0.5, 0.5 is its centre, 1, 1 its far corner,
// and 1.2 lies a fifth of its size beyond. The point is computed afresh on each call, so it
// follows a shape that has moved.
TPoint At(const TdtpShape* s, float fx, float fy) {
  return RoundPoint(s->LocalToScreen({s->DocWidth() * fx, s->DocHeight() * fy}));
}

// The script, with points taken from the document it plays on; after each step the
// document's state as a line, so that two runs compare step by step.
std::vector<std::string> Script(TdtpDocument& doc, IPlayer& player) {
  std::vector<std::string> states;
  auto note = [&](const char* step) {
    states.push_back(std::string(step) + ": state " + std::to_string(doc.MouseState()) + ", " +
                     std::to_string(doc.UndoCount()) + " undo, " + std::to_string(doc.SelectedCount()) + " selected, " +
                     std::to_string(doc.ShapeCount()) + " shapes, a at " + std::to_string(doc.GetShapes(0)->DocRight()) +
                     "," + std::to_string(doc.GetShapes(0)->DocBottom()) + " page " +
                     std::to_string(doc.CurrentPage()->DocLeft()) + " scroll " + std::to_string(doc.ScrollX()));
  };
  TdtpShape* a = doc.GetShapes(0);
  TdtpShape* b = doc.GetShapes(1);
  player.Press(At(a, 0.5f, 0.5f), {});
  player.Release(At(a, 0.5f, 0.5f), {});
  note("select");
  doc.SetSnapToGrid(true);
  // Taken before the drag, because both the start and the end are measured from where the corner
  // is now.
  const TPoint corner = At(a, 1, 1);
  player.Drag(corner, {corner.X + 37, corner.Y + 23}, {});
  // Off again before the next step, so that the band and the Ctrl-drag run without the grid.
  doc.SetSnapToGrid(false);
  note("snap-drag");
  const TPoint empty = RoundPoint(doc.CurrentPage()->LocalToScreen({90, 60}));
  player.Drag(empty, At(b, 1.2f, 1.2f), {});
  note("band");
  player.Drag(At(b, 0.5f, 0.5f), {At(b, 0.5f, 0.5f).X + 20, At(b, 0.5f, 0.5f).Y + 10}, ssCtrl);
  note("ctrl-drag");
  player.DoubleClick(At(a, 0.3f, 0.3f));
  note("double-click");
  player.Key(VK_ESCAPE);
  note("esc");
  return states;
}

QString OutputDir() {
  const QString dir = QString(ORVELLE_TEST_OUTPUT) + "/qtbridge";
  QDir().mkpath(dir);
  return dir;
}

// The program's standard output, or nothing when it did not run to a good end.
std::optional<QString> Run(const QString& program, const QStringList& args) {
  // A program that cannot start, runs past a minute, crashes or returns non-zero all give nothing.
  // That differs from an empty string, which is a good run that printed nothing, as a tool writing
  // only to files may do.
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class EditingTest : public QObject {
  Q_OBJECT

private slots:
  // The Qt side is shown first because the fake host takes its size from the laid-out document.
  // Equal client sizes, scroll and page position are checked before the script, since its points
  // come from each document's own view and a different start would make every later step differ.
  void aScriptThroughQtEndsAsOnTheFakeHost() {
    TdtpDocument qtDoc;
    BuildScene(qtDoc);
    TControlWidget widget(qtDoc);
    widget.resize(600, 420);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QVERIFY(!widget.ScrollBar(sbVertical)->isVisible());

    TdtpDocument fakeDoc;
    BuildScene(fakeDoc);
    FakeControlHost host(fakeDoc, qtDoc.Width(), qtDoc.Height());
    host.Focus();
    QCOMPARE(fakeDoc.ClientWidth(), qtDoc.ClientWidth());
    QCOMPARE(fakeDoc.ClientHeight(), qtDoc.ClientHeight());
    // The view laid out again for the window each has now.
    for (TdtpDocument* d : {&qtDoc, &fakeDoc}) {
      d->SetScreenDpm(1.2f);
      d->AdjustScrollRange();
    }
    QCOMPARE(fakeDoc.ScrollX(), qtDoc.ScrollX());
    QCOMPARE(fakeDoc.CurrentPage()->DocLeft(), qtDoc.CurrentPage()->DocLeft());

    int qtEdits = 0, fakeEdits = 0;
    qtDoc.OnShapeEditStart = [&](TdtpDocument*, TdtpShape*) { ++qtEdits; };
    fakeDoc.OnShapeEditStart = [&](TdtpDocument*, TdtpShape*) { ++fakeEdits; };
    TQtPlayer qt(widget);
    TFakePlayer fake(host);
    const std::vector<std::string> qtStates = Script(qtDoc, qt);
    const std::vector<std::string> fakeStates = Script(fakeDoc, fake);
    // Compared step by step, so the first failure names the gesture where the two runs part; the
    // whole documents are compared as XML at the end.
    for (size_t i = 0; i < fakeStates.size(); ++i)
      QCOMPARE(QString::fromStdString(qtStates.at(i)), QString::fromStdString(fakeStates[i]));

    QCOMPARE(qtEdits, 1);
    QCOMPARE(fakeEdits, 1);
    QCOMPARE(qtDoc.ShapeCount(), 3);
    QCOMPARE(qtDoc.MouseState(), msIdle);
    // No undo group may be left open by the gestures, nor any drag marks left on the widget.
    QCOMPARE(qtDoc.UndoGroupCount(), 0);
    QVERIFY(widget.Pixels().MarksEmpty());
    QCOMPARE(qtDoc.UndoCount(), fakeDoc.UndoCount());
    QCOMPARE(QString::fromStdString(DocumentXml(qtDoc)), QString::fromStdString(DocumentXml(fakeDoc)));
  }

  // Ten presses with only the last release a real one: the presses after the first and the
  // releases before the tenth are flagged as auto-repeat. The shape moves 10 in all, and a single
  // undo must take it back to the start and leave the list empty.
  void aHeldArrowKeyIsOneUndoStep() {
    TdtpDocument doc;
    BuildScene(doc);
    InstallKeyNudge(doc);
    TControlWidget widget(doc);
    widget.resize(600, 420);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.setFocus();
    TdtpShape* a = doc.GetShapes(0);
    a->SetSelected(true);
    const float left = a->DocLeft();
    for (int i = 0; i < 10; ++i) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), i > 0);
      QApplication::sendEvent(&widget, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), i < 9);
      QApplication::sendEvent(&widget, &release);
    }
    QCOMPARE(a->DocLeft(), left + 10);
    QVERIFY(!doc.IsUndoing());
    doc.Undo();
    QCOMPARE(a->DocLeft(), left);
    QCOMPARE(doc.UndoCount(), 0);
  }

  // Pages 2 (landscape) and 0 (portrait), each red at its top-left, on A4 portrait.
  void pagesPrintToAPdfTurnedToFitTheSheet() {
    TdtpDocument doc;
    doc.SetPageCount(3);
    const float sizes[3][2] = {{210, 297}, {210, 297}, {297, 210}};
    for (int i = 0; i < 3; ++i) {
      // The page is made current first, because its size is set through the current page and the
      // shape is added to the document, not to a page named in the call.
      doc.SetCurrentPageIndex(i);
      TdtpPage* page = doc.CurrentPage();
      page->SetIsDefaultPage(false);
      page->SetPageWidth(sizes[i][0]);
      page->SetPageHeight(sizes[i][1]);
      doc.ShapeAdd(MakeFill(0, 0, 40, 40, 0xFFFF0000));
    }
    // A page that is not among those printed, so that the check after printing shows the current
    // page was kept.
    doc.SetCurrentPageIndex(1);
    const QString pdf = OutputDir() + "/printed.pdf";
    // Without this a file from an earlier run could pass the checks when nothing was printed.
    QFile::remove(pdf);
    {
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      printer.setResolution(150);
      printer.setPageSize(QPageSize(QPageSize::A4));
      printer.setPageOrientation(QPageLayout::Portrait);
      TQtPrinter job(printer);
      QCOMPARE(job.PixelsPerInchX(), 150);
      // A4 is 210 mm wide: 210 / 25.4 * 150 is 1240.2 pixels, hence the tolerance of one.
      QVERIFY(std::abs(job.PhysicalWidth() - 1240) <= 1);
      doc.SetPrinter(&job);
      doc.PrintPages({2, 0}, 2);
      // The document lets go of the job before the job and the printer are destroyed at the end of
      // the block; the PDF is read only after that.
      doc.SetPrinter(nullptr);
    }
    QCOMPARE(doc.CurrentPageIndex(), 1);

    const std::optional<QString> ran = Run("pdfinfo", {"-f", "1", "-l", "2", pdf});
    QVERIFY2(ran.has_value(), "pdfinfo (poppler-utils) did not run");
    const QString info = *ran;
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+2\\b")), qPrintable(info));
    // A4 is about 595.3 by 841.9 points, so 841 and 842 are both accepted. Both sheets must be
    // portrait, though the first carries the landscape page.
    for (const char* n : {"1", "2"})
      QVERIFY2(info.contains(QRegularExpression(QString("Page\\s+%1 size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts").arg(n))),
               qPrintable(info));

    const QString prefix = OutputDir() + "/printed";
    QVERIFY(Run("pdftoppm", {"-r", "20", "-png", pdf, prefix}).has_value());
    // The landscape page comes first, turned a quarter counter-clockwise, so its top-left corner
    // lies at the sheet's bottom left; the portrait page stays upright.
    struct Sheet { const char* file; bool bottom; } sheets[] = {{"-1.png", true}, {"-2.png", false}};
    for (const auto& s : sheets) {
      const QImage image(prefix + s.file);
      QVERIFY2(!image.isNull(), s.file);
      // At 20 dots an inch the 40 mm red square is about 31 pixels wide, so a point 4 pixels in
      // from both edges is well inside it. The other end of the left edge must be light, which
      // rules out a sheet that is red all over.
      const QColor near = image.pixelColor(4, s.bottom ? image.height() - 5 : 4);
      const QColor far = image.pixelColor(4, s.bottom ? 4 : image.height() - 5);
      QVERIFY2(near.red() > 200 && near.green() < 80, s.file);
      QVERIFY2(far.green() > 200, s.file);
    }
  }
};

}  // namespace editing_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.Editing, orv::test::RunQtTest<orv::test::editing_test::EditingTest>);

#include "editing_test.moc"
