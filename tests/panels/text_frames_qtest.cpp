// The text frames on a fake host, driven through their widgets: the default text style
// they keep, the size, style, alignment, outline and spacing entries, the presets, the
// one-line text that a focus pass must not wipe, and the memo with its line height, on
// both memo kinds.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>

#include "effects/effect_registry.h"
#include "effects/shadow_effect.h"
#include "panels/colour/color_select.h"
#include "panels/frames/text_default_style.h"
#include "panels/frames/text_frame.h"
#include "panels/num_field.h"
#include "shapes/outline_text.h"
#include "shapes/shape_kinds.h"
#include "shapes/text_shape.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/test_fonts.h"

namespace orv::test {
namespace text_frames_qtest {

namespace {

// These tests put text shapes on a fake host's page, drive a text frame's own widgets and check
// the shapes, the document XML and the undo counts. A test adds shapes with Text, calls Show where
// it needs real focus or clicks, then Bind. From then on the document's OnShapeChanged binds the
// frame again after an edit, so the widgets show what the shapes took. That handler does nothing
// before Bind, when the frame has no document, or once the frame has been reset. The settings
// folder is temporary, and the memo caption is set because the memo frame's title uses it.
template <class F> struct TTextScene : TPanelScene {
  QTemporaryDir Settings;
  std::unique_ptr<F> Frame;
  TTextScene() {
    Host.SetSettingsFolder(Settings.path().toStdString());
    Host.Captions["acShapeAddMemo"] = "Memo";
    Frame = std::make_unique<F>(Host);
    Doc().OnShapeChanged = [this](TdtpDocument*, TdtpShape*) {
      if (Frame && Frame->Document()) Frame->BindDocument(Frame->Document());
    };
  }
  // Shapes are selected unless told otherwise, so two plain calls give the frame a mixed selection
  // to edit.
  template <class T> T* Text(const char16_t* text, float left = 10, float top = 10, bool selected = true) {
    T* t = Add<T>(left, top, 40, 10, selected);
    t->SetFontName("Liberation Sans");
    t->SetText(text);
    return t;
  }
  void Show() {
    Frame->resize(320, 900);
    Frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(Frame.get()));
  }
  void Bind() { Frame->BindDocument(&Doc()); }
};

// Return is what applies the entry: typing alone leaves the shape as it was. The field then shows
// the value as accepted, after any clamping.
void Enter(NumField* field, const QString& text) {
  TypeInto(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// Compares floats more strictly than ==, under which 0.0f and -0.0f are equal although their bits
// differ. The copy through memcpy avoids reading a float through a pointer of another type.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

}  // namespace

class TextFramesTest : public QObject {
  Q_OBJECT

private slots:
  // The C locale comes first because the tests compare number texts such as "250.00", which need a
  // decimal point whatever the machine's language.
  void initTestCase() {
    QLocale::setDefault(QLocale::c());
    UseTestFonts();
    RegisterShapeKinds();
    RegisterEffectKinds();
  }
  // Qt Test runs this before each test function. The run's default style is shared by all frames,
  // so without the reset a size of 250 left by one test would reach the next.
  void init() { TextRunDefaults().Reset(); }

  // ---- the default style ---------------------------------------------------------------

  void defaultStyleFollowsTheLastChoice() {
    TTextScene<TfrTextShape> s;
    s.Text<TdtpTextShape>(u"Hello");
    s.Show();
    s.Bind();
    QComboBox* box = s.Frame->cbbFontName;
    // The box already shows Liberation Sans, and choosing the current item again would be no
    // change. Going to the serif face and back makes two real choices, which also gives the recent
    // list its order.
    box->setCurrentIndex(box->findText("DejaVu Serif"));
    box->setCurrentIndex(box->findText("Liberation Sans"));
    Enter(s.Frame->edFontHeightPts, "40");
    // This shape is on no page and was never selected, so its font and size can only come from the
    // run's defaults.
    TdtpTextShape fresh;
    ApplyDefaultTextStyle(&fresh);
    QCOMPARE(fresh.GetFontName(), std::string("Liberation Sans"));
    QCOMPARE(qRound(fresh.GetFontSizePt() * 100), 4000);
    // The box lists the fonts chosen last on top, newest first.
    QCOMPARE(box->itemText(0), QString("Liberation Sans"));
    QCOMPARE(box->itemText(1), QString("DejaVu Serif"));

    // A new run starts anew; a font the system lacks shows by its name.
    TextRunDefaults().Reset();
    // Added unselected, so that the frame's current selection stays the first text until the swap
    // below.
    auto* next = s.Add<TdtpTextShape>(10, 40, 40, 10, false);
    ApplyDefaultTextStyle(next);
    QCOMPARE(next->GetFontName(), std::string("Tahoma"));
    QCOMPARE(qRound(next->GetFontSizePt() * 100), 2800);
    // With both texts selected their fonts would differ and the box would show a blank instead of
    // Tahoma.
    s.Doc().CurrentPage()->GetShapes(0)->SetSelected(false);
    next->SetSelected(true);
    s.Bind();
    QCOMPARE(s.Frame->FontBoxText(), QString("Tahoma"));
    ApplyDefaultTextStyle(nullptr);  // nothing to give it to
  }

  // The list outlives the frame: the next frame's box starts from it.
  void recentFontsOutliveTheFrame() {
    TTextScene<TfrTextShape> s;
    s.Text<TdtpTextShape>(u"Hello");
    s.Bind();
    s.Frame->cbbFontName->setCurrentIndex(s.Frame->cbbFontName->findText("DejaVu Serif"));
    // The first frame has to be gone before the second is built, so that the list cannot come from
    // a living frame.
    s.Frame.reset();
    TfrTextShape again(s.Host);
    QCOMPARE(again.cbbFontName->itemText(0), QString("DejaVu Serif"));
  }

  // ---- entries -------------------------------------------------------------------------

  void sizeIsClampedAndShownBack() {
    TTextScene<TfrTextShape> s;
    auto* t = s.Text<TdtpTextShape>(u"Size");
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    TypeInto(s.Frame->edFontHeightPts, "300");
    // The right side is integer arithmetic: 12 * 72 = 864, and 864 / 25 gives 34. The shape is
    // still at its starting size of about 34.02 points, which rounds to the same.
    QCOMPARE(qRound(t->GetFontSizePt()), 12 * 72 / 25);  // typed digits wait for Enter
    QTest::keyClick(s.Frame->edFontHeightPts, Qt::Key_Return);
    QCOMPARE(s.Frame->edFontHeightPts->text(), QString("250.00"));
    QCOMPARE(qRound(t->GetFontSizePt() * 100), 25000);
    // The default takes the clamped size, 250, and not the 300 that was typed.
    QCOMPARE(qRound(TextRunDefaults().DefaultTextFontSize), 250);
    Enter(s.Frame->edFontHeightPts, "0.5");
    QCOMPARE(s.Frame->edFontHeightPts->text(), QString("1.00"));
    QCOMPARE(qRound(t->GetFontSizePt() * 100), 100);
    QCOMPARE(s.Doc().UndoCount(), 2);
    // Two entries made two steps, so two undos are needed to reach the XML from before the first.
    s.Doc().Undo();
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
  }

  // The button changes only its own bit in each shape: A goes from plain to bold, B from italic to
  // bold and italic. Writing one style to both would lose B's italic.
  void styleBitKeepsTheOtherStyles() {
    TTextScene<TfrTextShape> s;
    auto* a = s.Text<TdtpTextShape>(u"A");
    auto* b = s.Text<TdtpTextShape>(u"B", 10, 40);
    b->SetFontStyle(fsItalic);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    QVERIFY(!s.Frame->sBitBold->isChecked());
    QTest::mouseClick(s.Frame->sBitBold, Qt::LeftButton);
    QCOMPARE(int(a->GetFontStyle()), int(fsBold));
    QCOMPARE(int(b->GetFontStyle()), int(fsBold | fsItalic));
    QVERIFY(s.Frame->sBitBold->isChecked());
    // The click edits two shapes in one undo group. The group must be closed again by now for the
    // single Undo to take back both.
    QCOMPARE(s.Doc().UndoGroupCount(), 0);
    s.Doc().Undo();  // both in one step
    QCOMPARE(s.Xml(), before);
  }

  void alignmentButtons() {
    TTextScene<TfrTextShape> s;
    auto* t = s.Text<TdtpTextShape>(u"Align");
    s.Show();
    s.Bind();
    // The alignment values do not follow the buttons' order: left is 0, right 1 and centre 2. Left
    // comes last, so that it is reached from another alignment.
    const struct {
      QToolButton* Button;
      int Alignment;
    } cases[] = {{s.Frame->sBitright, 1}, {s.Frame->sBitcenter, 2}, {s.Frame->sBitleft, 0}};
    for (const auto& c : cases) {
      QTest::mouseClick(c.Button, Qt::LeftButton);
      QCOMPARE(int(t->Alignment()), c.Alignment);
      QVERIFY(c.Button->isChecked());
      // The buttons act as one choice, so the other two must have come up.
      for (QToolButton* other : {s.Frame->sBitleft, s.Frame->sBitcenter, s.Frame->sBitright})
        if (other != c.Button) QVERIFY(!other->isChecked());
    }
  }

  void outlineAndSpacing() {
    TTextScene<TfrTextShape> s;
    auto* t = s.Text<TdtpTextShape>(u"Outline");
    s.Show();
    s.Bind();
    QVERIFY(!s.Frame->soutlinewidth->isEnabled());
    QTest::mouseClick(s.Frame->sBitoutline, Qt::LeftButton);
    QVERIFY(t->FontUseOutline());
    QVERIFY(s.Frame->soutlinecolor->isEnabled());
    s.Frame->soutlinecolor->SetColorValue(clRed);
    // The test raises the change signal itself in place of a pick in the colour dialog.
    emit s.Frame->soutlinecolor->OnChange();
    QCOMPARE(t->FontOutlineColor(), clRed);
    // The outline colour goes to the shape's edge colour as well, and the two must stay equal.
    QCOMPARE(t->BHandleEdgeColor(), clRed);
    Enter(s.Frame->soutlinewidth, "4");
    // The width stops at 3, so the 4 typed above comes back as 3.00.
    QCOMPARE(s.Frame->soutlinewidth->text(), QString("3.00"));
    QCOMPARE(t->FontOutlineWidth(), 3.0f);
    ClickArrow(s.Frame->soutlinewidth, -1);  // the arrows step by 0.05
    // 3.00 less one step of 0.05. QCOMPARE compares floats with a small tolerance, so the
    // subtraction need not hit 2.95f exactly.
    QCOMPARE(t->FontOutlineWidth(), 2.95f);
    ClickArrow(s.Frame->edFontHeightPts, 1);  // and the size's by 1
    QCOMPARE(s.Frame->edFontHeightPts->text(), QString("35.02"));
    Enter(s.Frame->SpacingField, "6");
    QCOMPARE(s.Frame->SpacingField->text(), QString("5.00"));
    QCOMPARE(t->CharacterSpacing(), 5.0f);
  }

  // ---- presets -------------------------------------------------------------------------

  void presetsOnePerStyleInKeyOrder() {
    // Three texts give two presets, since a and b share font, size and colours. Only a is
    // selected, so the list must also take in texts outside the selection.
    TTextScene<TfrTextShape> s;
    auto* a = s.Text<TdtpTextShape>(u"one");
    auto* b = s.Text<TdtpTextShape>(u"two", 10, 30, false);
    auto* c = s.Text<TdtpTextShape>(u"three", 10, 50, false);
    for (auto* t : {a, b}) t->SetFontSizePt(40);
    c->SetFontName("DejaVu Serif");
    s.Bind();
    // The frame is never shown in this test. isVisibleTo tells whether the button would show along
    // with its frame, where isVisible would be false.
    QVERIFY(s.Frame->PresetButton->isVisibleTo(s.Frame.get()));
    s.Frame->BuildPresetMenu();
    const auto& presets = s.Frame->Presets();
    QCOMPARE(int(presets.size()), 2);
    // Keys begin with the font name, so "DejaVu Serif" sorts before "Liberation Sans" although c
    // was added last.
    QCOMPARE(presets[0].Shape, c);
    QCOMPARE(presets[1].Shape, a);  // the first of the two equal ones
    QCOMPARE(QString::fromStdString(presets[1].Caption), QString("Liberation Sans | 40.00"));
    // Equal keys are what merges two texts into one preset, so the key holds more than the caption
    // does: the colours and a flag follow the font and size.
    QCOMPARE(presets[1].Key, std::string("Liberation Sans40.00clBlackclRedFalse"));
    QCOMPARE(s.Frame->PresetMenu->actions().size(), 2);
    QCOMPARE(s.Frame->PresetMenu->actions()[1]->text(), QString("Liberation Sans | 40.00"));
  }

  // The preset brings over font, colour and effects, while the target keeps its text, position and
  // angle. Only the target is selected, so it alone takes the style.
  void presetKeepsTextPlaceAndAngleOneUndo() {
    TTextScene<TfrTextShape> s;
    auto* source = s.Text<TdtpTextShape>(u"Source", 10, 10, false);
    source->SetFontName("DejaVu Serif");
    source->SetFontSizePt(36);
    source->SetFontColor(clRed);
    source->AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true);
    auto* target = s.Text<TdtpTextShape>(u"Target", 60, 70);
    target->SetDocAngle(30);
    s.Settle();
    s.Bind();
    const std::string before = s.Xml();
    s.Frame->BuildPresetMenu();
    // The source's DejaVu key sorts ahead of the target's Liberation one, which makes it the first
    // menu action as well.
    QCOMPARE(s.Frame->Presets()[0].Shape, source);
    s.Frame->PresetMenu->actions()[0]->trigger();
    QCOMPARE(target->Text(), std::u16string(u"Target"));
    QCOMPARE(target->DocLeft(), 60.0f);
    QCOMPARE(target->DocTop(), 70.0f);
    QCOMPARE(target->DocAngle(), 30.0f);
    QCOMPARE(target->GetFontName(), std::string("DejaVu Serif"));
    QCOMPARE(target->GetFontColor(), clRed);
    QCOMPARE(target->EffectCount(), 1);
    // Neither an undo group nor an update may stay open after the preset, or the Undo below would
    // not stand for the whole change.
    QCOMPARE(s.Doc().UndoGroupCount(), 0);
    QCOMPARE(s.Doc().UpdateCount(), 0);
    const std::string after = s.Xml();
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
    s.Doc().Redo();
    QCOMPARE(s.Xml(), after);
    // A second Undo after Redo shows that redoing left the step in a state that can be taken back
    // again.
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
  }

  // The only text is both the source and the selection. Applying its own style must leave no undo
  // step, not merely the same XML.
  void presetOntoItsOwnSourceChangesNothing() {
    TTextScene<TfrTextShape> s;
    s.Text<TdtpTextShape>(u"Alone");
    s.Settle();
    s.Bind();
    const std::string before = s.Xml();
    s.Frame->BuildPresetMenu();
    s.Frame->ApplyPreset(0);
    QCOMPARE(s.Xml(), before);
    QCOMPARE(s.Doc().UndoCount(), 0);
  }

  // ---- the one-line text ---------------------------------------------------------------

  // The edit is blank for texts that differ: passing through it keeps them; a typed
  // text reaches both when the edit is left.
  void focusPassKeepsMixedTexts() {
    TTextScene<TfrTextShape> s;
    auto* a = s.Text<TdtpTextShape>(u"first");
    auto* b = s.Text<TdtpTextShape>(u"second", 10, 40);
    s.Settle();
    s.Show();
    s.Bind();
    QCOMPARE(s.Frame->edText->text(), QString());
    QCOMPARE(s.Frame->lblTitle->text(), QString("Text Shapes (2 items)"));
    QCOMPARE(s.Frame->FontBoxText(), QString("Liberation Sans"));
    // Bind is not called after this change: the scene's handler lets the frame see the new font.
    b->SetFontName("DejaVu Serif");
    s.Settle();
    QCOMPARE(s.Frame->FontBoxText(), QString(" "));  // fonts that differ show a blank
    s.Frame->edText->setFocus();
    // Focus moves through the event loop, so the check is repeated until it arrives instead of
    // being made once.
    QTRY_VERIFY(s.Frame->edText->hasFocus());
    QTest::keyClick(s.Frame->edText, Qt::Key_Tab);
    QTRY_VERIFY(!s.Frame->edText->hasFocus());
    QCOMPARE(a->Text(), std::u16string(u"first"));
    QCOMPARE(b->Text(), std::u16string(u"second"));
    // The blank edit stands for differing texts and not for an empty one. Writing it back on
    // leaving would have wiped both and added an undo step.
    QCOMPARE(s.Doc().UndoCount(), 0);

    s.Frame->edText->setFocus();
    QTRY_VERIFY(s.Frame->edText->hasFocus());
    QTest::keyClicks(s.Frame->edText, "x");
    QCOMPARE(a->Text(), std::u16string(u"first"));  // applied on leaving
    QTest::keyClick(s.Frame->edText, Qt::Key_Tab);
    QTRY_COMPARE(a->Text(), std::u16string(u"x"));
    QCOMPARE(b->Text(), std::u16string(u"x"));
  }

  // ---- the memo ------------------------------------------------------------------------

  void mixedMemoTextsCloseTheEdit() {
    TTextScene<TfrMemoShape> s;
    s.Text<TdtpPolygonMemo>(u"one\r\ntwo");
    s.Text<TdtpPolygonMemo>(u"three", 10, 40);
    s.Show();
    s.Bind();
    QVERIFY(!s.Frame->reText->isEnabled());
    QCOMPARE(s.Frame->reText->toPlainText(), QString());
    QCOMPARE(s.Frame->lblTitle->text(), QString("Memo (2)"));
    QVERIFY(!s.Frame->symbolbutton->isVisibleTo(s.Frame.get()));
    // Index 1 is the second memo, "three", so the first one's text is left to show.
    s.Doc().CurrentPage()->GetShapes(1)->SetSelected(false);
    s.Bind();
    QVERIFY(s.Frame->reText->isEnabled());
    // The shape keeps its line break as \r\n while the edit's plain text has \n, so the text is
    // converted on its way to the widget.
    QCOMPARE(s.Frame->reText->toPlainText(), QString("one\ntwo"));
  }

  // The field counts tenths away from single height: height = 1 + value / 10. So 5 gives 1.5 and
  // -3 gives 0.7, while 12 is clamped to 10 and gives 2.0. Word spacing must come through each
  // edit and undo unchanged.
  void lineHeightIsOneUndoStep() {
    TTextScene<TfrMemoShape> s;
    auto* m = s.Text<TdtpPolygonMemo>(u"one\r\ntwo");
    m->SetWordSpacing(0.3f);
    s.ReadBack();
    s.Show();
    s.Bind();
    QCOMPARE(s.Frame->sLineHeightEdit1->text(), QString("0"));
    // Taken after ReadBack, so the loop compares with the spacing the memo holds once it has been
    // read back.
    const uint32_t spacing = Bits(m->WordSpacing());
    const struct {
      const char* Typed;
      float Height;
      const char* Shown;
    } cases[] = {{"5", 1.5f, "5"}, {"-3", 0.7f, "-3"}, {"12", 2.0f, "10"}};
    for (const auto& c : cases) {
      // Each pass ends with a Redo, so the next one starts from the height just set and needs its
      // own XML and undo count.
      const std::string before = s.Xml();
      const int undo = s.Doc().UndoCount();
      s.Frame->sLineHeightEdit1->SetValue(QString(c.Typed).toDouble());
      QCOMPARE(m->LineHeight(), c.Height);
      QCOMPARE(s.Frame->sLineHeightEdit1->text(), QString(c.Shown));
      QCOMPARE(Bits(m->WordSpacing()), spacing);
      QCOMPARE(s.Doc().UndoCount(), undo + 1);
      s.Doc().Undo();
      QCOMPARE(s.Xml(), before);
      // The memo is reached through the same pointer after Undo and Redo, so the test relies on
      // undo restoring the shape in place.
      QCOMPARE(Bits(m->WordSpacing()), spacing);
      s.Doc().Redo();
      QCOMPARE(m->LineHeight(), c.Height);
    }
  }

  // The raster memo is edited by the same frame: its text, wrap and line height.
  void rasterMemoTakesTheMemoControls() {
    TTextScene<TfrMemoShape> s;
    auto* m = s.Text<TdtpMemoShape>(u"raster");
    s.Show();
    s.Bind();
    QCOMPARE(s.Frame->reText->toPlainText(), QString("raster"));
    s.Frame->reText->setFocus();
    QTRY_VERIFY(s.Frame->reText->hasFocus());
    // While the memo edit has the focus the document must not take keys, or typing would also act
    // on the shapes.
    QVERIFY(!s.Doc().AllowKeyInput());
    QTest::keyClick(s.Frame->reText, Qt::Key_End);
    QTest::keyClick(s.Frame->reText, Qt::Key_Return);
    QTest::keyClicks(s.Frame->reText, "memo");
    // Unlike the one-line edit, the memo passes its text on while it is being typed: the focus has
    // not left it yet. The Return key arrives in the shape as \r\n.
    QCOMPARE(m->Text(), std::u16string(u"raster\r\nmemo"));
    QCOMPARE(m->Lines().Count(), 2);
    QTest::mouseClick(s.Frame->chbWordWrap, Qt::LeftButton);
    QVERIFY(m->WordWrap());
    QVERIFY(s.Doc().AllowKeyInput());  // the click took the focus from the memo
    s.Frame->sLineHeightEdit1->SetValue(5);
    QCOMPARE(m->LineHeight(), 1.5f);
  }
};

}  // namespace text_frames_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.TextFrames, orv::test::RunQtTestMain<orv::test::text_frames_qtest::TextFramesTest>);
#include "text_frames_qtest.moc"
