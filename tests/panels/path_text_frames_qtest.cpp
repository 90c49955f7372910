// The path-text frames on a fake host: the text typed into the shapes at every key and
// kept from the document, the symbol dialog, the curve with its one-step drag and the
// perspective, and the wave edits that apply only what the user changed.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "panels/frames/text_default_style.h"
#include "panels/frames/text_frame.h"
#include "panels/frames/text_path_frames.h"
#include "panels/frames/text_symbol_dialog.h"
#include "panels/num_field.h"
#include "shapes/outline_text.h"
#include "shapes/projective_text.h"
#include "shapes/shape_kinds.h"
#include "shapes/text_shape.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/test_fonts.h"

namespace orv::test {
namespace path_text_frames_qtest {

namespace {

// A panel scene with one frame of type F on its host. Frame is declared last, so it is destroyed
// first, before the settings folder and the base's Host that it was built on.
template <class F> struct TPathScene : TPanelScene {
  QTemporaryDir Settings;
  std::unique_ptr<F> Frame;
  TPathScene() {
    Host.SetSettingsFolder(Settings.path().toStdString());
    Host.Captions["acShapeAddPolygonText"] = "Path text";
    Host.Captions["acShapeAddWavyText"] = "Wavy text";
    Frame = std::make_unique<F>(Host);
    // A changed shape rebinds the frame, so its controls follow edits and undos. The guard skips
    // changes made before the first Bind, such as those while a test places its shapes.
    Doc().OnShapeChanged = [this](TdtpDocument*, TdtpShape*) {
      if (Frame && Frame->Document()) Frame->BindDocument(Frame->Document());
    };
  }
  // Adds a 60 by 15 mm text at the given top. With the default of 10 the first ends at 25, so a
  // second at 40 does not overlap it. Font and text are set once the shape is on the page, so
  // tests that count undo steps call Settle afterwards.
  template <class T> T* Text(const char16_t* text, float top = 10, bool selected = true) {
    T* t = Add<T>(10, top, 60, 15, selected);
    t->SetFontName("Liberation Sans");
    t->SetText(text);
    return t;
  }
  // Tests that send keys or clicks call this first, since focus needs a window on show. A failed
  // QVERIFY here ends only this helper, not the calling test.
  void Show() {
    Frame->resize(320, 900);
    Frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(Frame.get()));
  }
  void Bind() { Frame->BindDocument(&Doc()); }
};

// Waits until the focus has really moved. Moving it also makes the previous edit lose it, which is
// how the tests below commit typed values, with sPanel1 as the neutral place to go.
void Focus(QWidget* w) {
  w->setFocus();
  QTRY_VERIFY(w->hasFocus());
}

}  // namespace

// Each case builds its own TPathScene, so no document, selection or undo state carries over from
// one to the next.
class PathTextFramesTest : public QObject {
  Q_OBJECT

private slots:
  // Qt Test runs this once before the other slots. The C locale fixes the decimal point that the
  // expected texts such as "10.6" and "2.00" rely on.
  void initTestCase() {
    QLocale::setDefault(QLocale::c());
    UseTestFonts();
    RegisterShapeKinds();
  }

  // ---- the text ------------------------------------------------------------------------

  void mixedTextsCloseTheEdit() {
    TPathScene<TfrCurvedText> s;
    s.Text<TdtpCurvedText>(u"one");
    auto* b = s.Text<TdtpCurvedText>(u"two", 40);
    s.Bind();
    // "one" and "two" differ, so there is no common text to show; the edit is emptied and closed,
    // while the title counts the bound shapes.
    QCOMPARE(s.Frame->edText->text(), QString());
    QVERIFY(!s.Frame->edText->isEnabled());
    QCOMPARE(s.Frame->lblTitle->text(), QString("Path text (2)"));
    s.Doc().CurrentPage()->GetShapes(0)->SetSelected(false);
    s.Bind();
    QVERIFY(s.Frame->edText->isEnabled());
    QCOMPARE(s.Frame->edText->text(), QString("two"));
    // The frame's index 0 is the first bound shape, not the page's first, so with "one" deselected
    // it gives b.
    QCOMPARE(s.Frame->GetShapes(0), b);
    QCOMPARE(s.Frame->lblTitle->text(), QString("Path text"));
  }

  void eachKeyReachesTheShapesNotTheDocument() {
    TPathScene<TfrPolygonText> s;
    // Two different classes share the frame here. Their texts are equal, so the edit stays open
    // and a key can reach both.
    auto* a = s.Text<TdtpPolygonText>(u"ab");
    auto* b = s.Text<TdtpProjectiveText>(u"ab", 40);
    s.Settle();
    s.Show();
    s.Bind();
    Focus(s.Frame->edText);
    QVERIFY(!s.Doc().AllowKeyInput());
    // End puts the caret behind "ab" and drops any selection, so the next key appends and does not
    // replace.
    QTest::keyClick(s.Frame->edText, Qt::Key_End);
    QTest::keyClick(s.Frame->edText, Qt::Key_C);
    QCOMPARE(a->Text(), std::u16string(u"abc"));
    QCOMPARE(b->Text(), std::u16string(u"abc"));
    QTest::keyClick(s.Frame->edText, Qt::Key_D);
    QCOMPARE(a->Text(), std::u16string(u"abcd"));
    QCOMPARE(s.Doc().UndoCount(), 4);  // one step per key and shape
    Focus(s.Frame->sPanel1);
    QVERIFY(s.Doc().AllowKeyInput());
  }

  // Code 177 is the plus-minus sign: at once in a path text, on leaving the edit in a
  // one-line text, whose edit has no change handler.
  void symbolIsAppended() {
    // 177 is 0xB1 and keeps its value as U+00B1, but 0x80 becomes the euro sign at U+20AC, as in
    // Windows-1252. A code with no character gives zero.
    QCOMPARE(TSymbolDialog::CharOfCode(177), u'\u00B1');
    QCOMPARE(TSymbolDialog::CharOfCode(0x80), u'\u20AC');
    QCOMPARE(TSymbolDialog::CharOfCode(0x81), u'\0');  // undefined: not offered
    {
      TPathScene<TfrPolygonText> s;
      auto* t = s.Text<TdtpPolygonText>(u"1");
      s.Show();
      s.Bind();
      QTest::mouseClick(s.Frame->symbolbutton, Qt::LeftButton);
      QVERIFY(s.Frame->mxSymbolDlg1->isVisible());
      QCOMPARE(s.Frame->mxSymbolDlg1->FontName(), QString("Liberation Sans"));
      s.Frame->mxSymbolDlg1->SelectCode(177);
      QTest::mouseClick(s.Frame->mxSymbolDlg1->btnInsert, Qt::LeftButton);
      QCOMPARE(t->Text(), std::u16string(u"1\u00B1"));
      s.Frame->mxSymbolDlg1->SelectCode(0x81);
      // An undefined code clears the selection to -1; the earlier 177 does not stay selected.
      QCOMPARE(s.Frame->mxSymbolDlg1->SelectedCode(), -1);
    }
    {
      TPathScene<TfrTextShape> s;
      auto* t = s.Text<TdtpTextShape>(u"2");
      s.Show();
      s.Bind();
      // The edit must hold the focus before the insert, because the text is applied only when the
      // focus leaves it. Until then the shape still reads "2".
      Focus(s.Frame->edText);
      s.Frame->mxSymbolDlg1->SelectCode(177);
      s.Frame->mxSymbolDlg1->InsertSelected();
      QCOMPARE(t->Text(), std::u16string(u"2"));
      Focus(s.Frame->sPanel1);
      QCOMPARE(t->Text(), std::u16string(u"2\u00B1"));
    }
    {
      // Unbound: the default text font, and nothing to insert into.
      TPathScene<TfrPolygonText> s;
      s.Bind();
      // The frame is not shown in this block, so the handler is called directly and no click is
      // sent.
      s.Frame->symbolbuttonClick();
      QCOMPARE(s.Frame->mxSymbolDlg1->FontName(), QString::fromStdString(TextRunDefaults().DefaultTextFontName));
      s.Frame->mxSymbolDlg1->SelectCode(177);
      s.Frame->mxSymbolDlg1->InsertSelected();
      QCOMPARE(s.Doc().UndoCount(), 0);
    }
  }

  // ---- the curve -----------------------------------------------------------------------

  void curveShowsAndDragsInOneStep() {
    TPathScene<TfrCurvedText> s;
    auto* t = s.Text<TdtpCurvedText>(u"Curve");
    t->SetCurveAngle(10.6f);
    s.Settle();
    s.Show();
    s.Bind();
    // The slider holds whole numbers, so 10.6 shows as 11, while the spin edit keeps the tenth.
    QCOMPARE(s.Frame->sTrackBar1->value(), 11);
    QCOMPARE(s.Frame->sDecimalSpinEdit11->text(), QString("10.6"));
    const std::string before = s.Xml();
    QSlider* slider = s.Frame->sTrackBar1;
    const QPoint from = HandleCentre(slider);
    SendMouse(slider, QEvent::MouseButtonPress, from, true);
    // Three moves of 8 pixels take the handle 24 to the right. All of them fall between one press
    // and one release, so they must share a single undo group.
    for (int i = 1; i <= 3; ++i) SendMouse(slider, QEvent::MouseMove, from + QPoint(8 * i, 0), true);
    SendMouse(slider, QEvent::MouseButtonRelease, from + QPoint(24, 0), false);
    // The group may close only once the event loop runs after the release, hence the wait.
    QTRY_COMPARE(s.Doc().UndoGroupCount(), 0);
    // Comparing with 11, not 10.6, shows that the drag moved the value and did not just write back
    // the slider's rounded position.
    QVERIFY(t->CurveAngle() > 11);
    s.Doc().Undo();  // the whole drag
    // The whole document is compared, so the angle must return to 10.6 and not to the slider's 11.
    QCOMPARE(s.Xml(), before);

    t->SetTransformMethod(1);
    s.Bind();
    QVERIFY(!s.Frame->chbPerspective->isChecked());
    QCheckBox* box = s.Frame->chbPerspective;
    // A click in the middle of a wide check box can miss its clickable part, so this one aims at
    // the box near the left edge.
    const QPoint indicator(8, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    // Checked stands for method 0 and unchecked for method 1.
    QCOMPARE(int(t->TransformMethod()), 0);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    QCOMPARE(int(t->TransformMethod()), 1);
  }

  // ---- the waves -----------------------------------------------------------------------

  void upDownAppliesOnRelease() {
    TPathScene<TfrWavyText> s;
    auto* a = s.Text<TdtpWavyText>(u"one");
    auto* b = s.Text<TdtpWavyText>(u"two", 40);
    a->WaveX().SetAmplitude(2);
    s.Settle();
    s.Show();
    s.Bind();
    QCOMPARE(s.Frame->lblTitle->text(), QString("Wavy text (2)"));
    // The edit shows the amplitude of the first shape. Each click adds 1 to that shown value and
    // writes the result to both texts: 2 to 3, then 3 to 4.
    QCOMPARE(s.Frame->edXAmp->text(), QString("2.00"));
    const std::string before = s.Xml();
    QTest::mouseClick(s.Frame->sUpDown4->Up, Qt::LeftButton);
    QTest::mouseClick(s.Frame->sUpDown4->Up, Qt::LeftButton);
    QCOMPARE(a->WaveX().Amplitude(), 4.0f);
    QCOMPARE(b->WaveX().Amplitude(), 4.0f);
    // No undo group or update bracket may stay open once the button is released.
    QCOMPARE(s.Doc().UndoGroupCount(), 0);
    QCOMPARE(s.Doc().UpdateCount(), 0);
    // Each release is a step: two Undos bring both texts back.
    s.Doc().Undo();
    QCOMPARE(a->WaveX().Amplitude(), 3.0f);
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
  }

  // Values beyond the arrows' range or between their steps survive a pass through the
  // edits; text that is no number changes nothing and leaves no bracket open.
  void tabbingKeepsTheValues() {
    TPathScene<TfrWavyText> s;
    auto* t = s.Text<TdtpWavyText>(u"wave");
    for (TWaveTransform* w : {&t->WaveX(), &t->WaveY()}) {
      w->SetWaveLength(2.5f);
      w->SetAmplitude(150);
      w->SetWaveShift(2.5f);
    }
    s.Show();
    s.Bind();
    // Taken after binding, so the comparison covers only what passing through the edits does.
    const std::string before = s.Xml();
    QCOMPARE(s.Frame->edXAmp->text(), QString("150.00"));
    QLineEdit* edits[] = {s.Frame->edXLen, s.Frame->edXAmp, s.Frame->edXOfs,
                          s.Frame->edYLen, s.Frame->edYAmp, s.Frame->edYOfs};
    for (QLineEdit* e : edits) {
      Focus(e);
      QTest::keyClick(e, Qt::Key_Tab);
    }
    // The last Tab may land anywhere; this makes sure that the sixth edit has been left too.
    Focus(s.Frame->sPanel1);
    QCOMPARE(s.Xml(), before);

    // Delete empties the field first, so the second round, which types nothing, tests an empty
    // edit.
    for (const char* typed : {"abc", ""}) {
      Focus(s.Frame->edXLen);
      s.Frame->edXLen->selectAll();
      QTest::keyClick(s.Frame->edXLen, Qt::Key_Delete);
      QTest::keyClicks(s.Frame->edXLen, typed);
      Focus(s.Frame->sPanel1);
      QCOMPARE(t->WaveX().WaveLength(), 2.5f);
      QCOMPARE(s.Doc().UpdateCount(), 0);
      QCOMPARE(s.Doc().UndoGroupCount(), 0);
    }
    // A typed number applies on leaving.
    Focus(s.Frame->edYOfs);
    // With the old text selected, the first key replaces it, so the field holds 7.25 alone.
    s.Frame->edYOfs->selectAll();
    QTest::keyClicks(s.Frame->edYOfs, "7.25");
    Focus(s.Frame->sPanel1);
    QCOMPARE(t->WaveY().WaveShift(), 7.25f);
  }
};

}  // namespace path_text_frames_qtest
}  // namespace orv::test

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
ORVELLE_QTEST_CLASS(Panels.PathTextFrames,
                    orv::test::RunQtTestMain<orv::test::path_text_frames_qtest::PathTextFramesTest>);
#include "path_text_frames_qtest.moc"
