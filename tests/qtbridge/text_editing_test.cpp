// In-place text editing through Qt under the offscreen platform: a script of double
// clicks, typing, Enter in a memo and the keys that end or cancel the editing (Cancel,
// Tab, Enter, Escape, Execute, F2) played through Qt events leaves the same texts, undo
// steps and editing states as on the fake host, and the caret blinks on a Qt timer.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/page.h"
#include "qtbridge/control_widget.h"
#include "shapes/outline_text.h"
#include "shapes/shape_kinds.h"
#include "tests/qtbridge/document_window.h"
#include "tests/support/fake_host.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/test_fonts.h"

namespace orv::test {
namespace text_editing_test {

namespace {

// One set of steps for two hosts: Script talks only to this interface, so the Qt widget and the
// fake host get the same input and their documents can be compared step by step. Points count from
// the client area's corner; keys are Windows virtual-key codes.
class IPlayer {
public:
  virtual ~IPlayer() = default;
  virtual void DoubleClick(TPoint p) = 0;
  virtual void Type(const std::string& text) = 0;
  virtual void Key(uint16_t vk) = 0;
};

class TFakePlayer : public IPlayer {
public:
  explicit TFakePlayer(FakeControlHost& host) : FHost(host) {}
  void DoubleClick(TPoint p) override { FHost.DoubleClick(p.X, p.Y); }
  // Widens char by char, which is right for ASCII only; the script types nothing else.
  void Type(const std::string& text) override { FHost.Type(std::u16string(text.begin(), text.end())); }
  void Key(uint16_t vk) override { FHost.Key(vk); }

private:
  FakeControlHost& FHost;
};

class TQtPlayer : public IPlayer {
public:
  explicit TQtPlayer(TControlWidget& widget) : FWidget(widget) {}
  // The order in which Qt reports a double click: the first click arrives whole, and the second
  // press comes as MouseButtonDblClick instead of a press. Releases pass NoButton, since a mouse
  // event's buttons() gives the state after the event.
  void DoubleClick(TPoint p) override {
    Send(QEvent::MouseButtonPress, p, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, p, Qt::NoButton);
    Send(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, p, Qt::NoButton);
  }
  void Type(const std::string& text) override { QTest::keyClicks(&FWidget, QString::fromStdString(text)); }
  void Key(uint16_t vk) override {
    // A code without a case below goes out as Key_unknown, so a key added to the script needs its
    // case here too, or the two documents are sent different keys.
    Qt::Key key = Qt::Key_unknown;
    switch (vk) {
      case VK_CANCEL: key = Qt::Key_Cancel; break;
      case VK_TAB: key = Qt::Key_Tab; break;
      case VK_RETURN: key = Qt::Key_Return; break;
      case VK_ESCAPE: key = Qt::Key_Escape; break;
      case VK_EXECUTE: key = Qt::Key_Execute; break;
      case VK_F2: key = Qt::Key_F2; break;
      default: break;
    }
    // Sent as events: QTest's key clicks know no Cancel or Execute.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, key, Qt::NoModifier);
      QApplication::sendEvent(&FWidget, &e);
    }
  }

private:
  void Send(QEvent::Type type, TPoint p, Qt::MouseButtons held) {
    // The document's points start at the client area, the widget's at its own corner, so the
    // area's offset is added.
    const QPointF at = QPointF(p.X, p.Y) + QPointF(FWidget.ClientArea().topLeft());
    // A release still names the left button as its cause although none is held any more.
    const Qt::MouseButton button = type == QEvent::MouseButtonRelease || held ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, at, FWidget.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&FWidget, &e);
  }
  TControlWidget& FWidget;
};

// The document takes ownership; the pointer, taken before the move, stays valid only while the
// document keeps the shape.
template <class T> T* AddText(TdtpDocument& doc, const std::u16string& text, float top) {
  auto created = std::make_unique<T>();
  T* shape = created.get();
  doc.ShapeAdd(std::move(created));
  shape->SetFontName("Arial");
  shape->SetFontHeight(8);
  shape->SetText(text);
  shape->MoveTo(15, top);
  return shape;
}

void BuildScene(TdtpDocument& doc) {
  RegisterShapeKinds();
  // The order matters: Script fetches the memo as shape 0 and the line as shape 1 and casts them
  // unchecked.
  AddText<TdtpPolygonMemo>(doc, u"memo", 15);
  AddText<TdtpPolygonText>(doc, u"line", 45);
  doc.SetScreenDpm(3);
  doc.AdjustScrollRange();
  // Script records the undo count, so steps left from the setup must not be in it.
  doc.ClearUndo();
}

// Depends on the current scale, scroll and shape size, so Script works it out anew for each double
// click.
TPoint Centre(const TdtpShape* s) { return RoundPoint(s->LocalToScreen({s->DocWidth() / 2, s->DocHeight() / 2})); }

// Narrows each unit to one char, so it gives UTF-8 for ASCII text only.
std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The script, with a line of state after each step.
std::vector<std::string> Script(TdtpDocument& doc, IPlayer& player) {
  std::vector<std::string> states;
  auto* memo = static_cast<TdtpTextBaseShape*>(doc.GetShapes(0));
  auto* line = static_cast<TdtpTextBaseShape*>(doc.GetShapes(1));
  auto note = [&](const char* step) {
    std::string edited = doc.EditedShape() == memo ? "memo" : doc.EditedShape() == line ? "line" : "none";
    // The whole state goes into one string, so a mismatch shows the step and everything around it.
    // With no shape edited the caret reads -1.
    states.push_back(std::string(step) + ": memo \"" + Utf8(memo->Text()) + "\" line \"" + Utf8(line->Text()) +
                     "\" editing " + edited + " caret " + std::to_string(doc.EditedShape() ? static_cast<TdtpTextBaseShape*>(
                                                                                                 doc.EditedShape())->CaretIndex()
                                                                                           : -1) +
                     " keys " + (doc.AllowKeyInput() ? "on" : "off") + " undo " + std::to_string(doc.UndoCount()));
  };
  player.DoubleClick(Centre(memo));
  note("memo edited");
  player.Type("ab");
  player.Key(VK_RETURN);
  player.Type("c");
  note("typed with a break");
  player.Key(VK_ESCAPE);
  note("escape");
  const uint16_t enders[] = {VK_CANCEL, VK_TAB, VK_RETURN, VK_EXECUTE, VK_F2};
  for (uint16_t key : enders) {
    player.DoubleClick(Centre(line));
    player.Type("z");
    player.Key(key);
    // The label holds the key's decimal code: Tab gives "line ended by 9".
    note(("line ended by " + std::to_string(key)).c_str());
  }
  return states;
}

}  // namespace

class TextEditingTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { UseTestFonts(); }

  void aScriptThroughQtEndsAsOnTheFakeHost() {
    TdtpDocument qtDoc;
    BuildScene(qtDoc);
    TControlWidget widget(qtDoc);
    widget.resize(500, 360);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.setFocus();

    TdtpDocument fakeDoc;
    BuildScene(fakeDoc);
    // Takes its size from the Qt document once the widget is shown, so both documents lay out in
    // equal areas.
    FakeControlHost host(fakeDoc, qtDoc.Width(), qtDoc.Height());
    host.Focus();
    // Repeated now that both documents have their window sizes: a different scale or scroll would
    // make Centre yield different points.
    for (TdtpDocument* d : {&qtDoc, &fakeDoc}) {
      d->SetScreenDpm(3);
      d->AdjustScrollRange();
    }
    QCOMPARE(fakeDoc.ScrollX(), qtDoc.ScrollX());

    TQtPlayer qt(widget);
    TFakePlayer fake(host);
    // The scripts run one after the other, each on its own document. Caret visibility is left out
    // of the states because it depends on time.
    const std::vector<std::string> qtStates = Script(qtDoc, qt);
    const std::vector<std::string> fakeStates = Script(fakeDoc, fake);
    // A failed QCOMPARE returns from the test, so the loop below can index both lists by one size.
    QCOMPARE(qtStates.size(), fakeStates.size());
    for (size_t i = 0; i < fakeStates.size(); ++i)
      QCOMPARE(QString::fromStdString(qtStates[i]), QString::fromStdString(fakeStates[i]));
    // Escape gave the memo back; the keys that end the editing kept each typed "z".
    QCOMPARE(QString::fromStdString(Utf8(static_cast<TdtpTextBaseShape*>(qtDoc.GetShapes(0))->Text())), QString("memo"));
    // Five rounds each typed a "z", yet one is left: typing after the double click replaces the
    // old text, where appending would give "linezzzzz".
    QCOMPARE(QString::fromStdString(Utf8(static_cast<TdtpTextBaseShape*>(qtDoc.GetShapes(1))->Text())), QString("z"));
    QVERIFY(qtDoc.AllowKeyInput());

    // The caret blinks on a Qt timer.
    auto* memo = static_cast<TdtpTextBaseShape*>(qtDoc.GetShapes(0));
    qt.DoubleClick(Centre(memo));
    QCOMPARE(qtDoc.EditedShape(), static_cast<TdtpShape*>(memo));
    // No event loop has run since the double click, so the timer can't have fired yet. The waits
    // below run the loop; seeing the caret come and go again shows that the timer repeats.
    QVERIFY(!memo->CaretVisible());
    QTRY_VERIFY_WITH_TIMEOUT(memo->CaretVisible(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!memo->CaretVisible(), 3000);
    QTest::keyClick(&widget, Qt::Key_Escape);
    QVERIFY(qtDoc.EditedShape() == nullptr);
  }
};

}  // namespace text_editing_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.TextEditing, orv::test::RunQtTest<orv::test::text_editing_test::TextEditingTest>);

#include "text_editing_test.moc"
