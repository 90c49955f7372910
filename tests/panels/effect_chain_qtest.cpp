// The Effect tab's frames on a fake host, driven through their widgets: the installed
// rows stand for their effects whatever hidden effects lead or sit between them, adds
// go before a CMYK proof, the requested effect is selected once, the editor of the
// selected effect is kept and bound again while its class stays (so a drag on it goes
// on through the re-binds its own change causes), the save buttons, and the mirror and
// flip frame over several shapes. The document's XML and undo list are checked after
// each action.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "effects/cmyk_effect.h"
#include "effects/colour_effects.h"
#include "effects/filter_effects.h"
#include "effects/recorded_ops_effect.h"
#include "effects/shadow_effect.h"
#include "effects/transparent_effect.h"
#include "panels/chain/effect_frame.h"
#include "panels/effects/inlay.h"
#include "panels/effects/inlay_classes.h"
#include "platform/rtl/exception.h"
#include "shapes/polygon_shape.h"
#include "shapes/text_shape.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace effect_chain_qtest {

namespace {

// An editor of the tests' own for blur effects: one slider, written to the effect at
// every step without a drag group, so that every step re-binds the frame at once.
class TfrBlurTestInlay : public TfrInlay {
public:
  explicit TfrBlurTestInlay(IPanelHost& host, QWidget* parent) : TfrInlay(host, parent) {
    trbBlur = new QSlider(Qt::Horizontal, sPanel1->widget());
    trbBlur->setObjectName("trbBlur");
    trbBlur->setRange(0, 40);
    trbBlur->setMinimumWidth(200);
    Content()->insertWidget(0, trbBlur);
    QObject::connect(trbBlur, &QSlider::valueChanged, this, [this](int v) {
      if (auto* blur = dynamic_cast<TdtpBlurEffect*>(Effect()); blur && !Updating()) blur->SetBlur(v);
    });
  }
  const char* InlayClassName() const override { return "TfrBlurInlay"; }
  QSlider* trbBlur = nullptr;
  int Refreshes = 0;

protected:
  void RefreshControls() override {
    TfrInlay::RefreshControls();
    ++Refreshes;
    if (auto* blur = dynamic_cast<TdtpBlurEffect*>(Effect())) trbBlur->setValue(blur->Blur());
  }
};

// An editor that fails once when it is bound to an effect.
class TfrFailingInlay : public TfrInlay {
public:
  using TfrInlay::TfrInlay;
  const char* InlayClassName() const override { return "TfrNoiseInlay"; }
  static inline bool FailNext = false;

protected:
  void RefreshControls() override {
    TfrInlay::RefreshControls();
    if (Effect() && std::exchange(FailNext, false)) throw Exception("the editor cannot show");
  }
};

// A blur of another kind: it takes the blur's editor.
class TTestSoftBlur : public TdtpBlurEffect {
public:
  std::string ClassName() const override { return "TTestSoftBlur"; }
};

// The frame on the scene's host, bound again after every change as the main window does.
template <class Frame> struct TFrameOnScene : TPanelScene {
  std::unique_ptr<Frame> F;
  TFrameOnScene() {
    Host.Constants["efects"] = "Choose an effect first.";
    F = std::make_unique<Frame>(Host);
    Doc().OnShapeChanged = [this](TdtpDocument*, TdtpShape*) {
      if (F && F->Document()) F->BindDocument(F->Document());
    };
  }
  void Show() {
    F->resize(300, 700);
    F->show();
    QVERIFY(QTest::qWaitForWindowExposed(F.get()));
  }
  void Bind() { F->BindDocument(&Doc()); }
};
using TChainScene = TFrameOnScene<TfrEffect>;

template <class E> E* Put(TdtpEffectShape* shape) {
  auto effect = std::make_unique<E>();
  E* e = effect.get();
  shape->AddEffect(std::move(effect));
  return e;
}

// The chain as its class names, for a reader to check against the case.
QString Chain(const TdtpEffectShape* shape) {
  QStringList names;
  for (int i = 0; i < shape->EffectCount(); ++i)
    names << QString::fromStdString(shape->GetEffects(i)->ClassName()).remove("Tdtp").remove("Effect");
  return names.join(",");
}

QStringList Rows(const QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

void ClickRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

void ChooseAvailable(TfrEffect& frame, const QString& text) {
  const QList<QListWidgetItem*> found = frame.lbAvailable->findItems(text, Qt::MatchExactly);
  QVERIFY2(!found.isEmpty(), qPrintable(text));
  frame.lbAvailable->setCurrentItem(found.front(), QItemSelectionModel::ClearAndSelect);
}

}  // namespace

class EffectChainTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    RegisterInlayClass(EffectClassOf<TdtpBlurEffect>(), "TfrBlurInlay",
                       [](IPanelHost& h, QWidget* p) { return std::make_unique<TfrBlurTestInlay>(h, p); });
    RegisterInlayClass(EffectClassOf<TdtpNoiseEffect>(), "TfrNoiseInlay",
                       [](IPanelHost& h, QWidget* p) { return std::make_unique<TfrFailingInlay>(h, p); });
  }

  // The kinds offered: every visible kind in the registry's order, with the built-in
  // texts (two kinds show their class names), and an installed row takes the same text.
  void availableKindsAndTheirTexts() {
    TChainScene s;
    const QStringList rows = Rows(s.F->lbAvailable);
    QCOMPARE(rows.size(), 19);
    QCOMPARE(rows.mid(0, 5), QStringList({"Mask", "Brightness/Contrast", "HSL Adjustment", "Sepia", "Shadow"}));
    QCOMPARE(rows.mid(15), QStringList({"Vignette", "TdtpImageBorderEffect", "Accent", "TdtpPencilEffect"}));
    QCOMPARE(s.F->sListBox2->item(17)->text(), QString("TdtpAccentEffect"));
    QVERIFY(s.F->sListBox1->isHidden() && s.F->sListBox2->isHidden());

    auto* r = s.Add<TdtpRectangleShape>(10, 10, 40, 30);
    Put<TdtpAccentEffect>(r);
    Put<TdtpCMYKEffect>(r);
    s.Bind();
    QCOMPARE(Rows(s.F->clbInstalled), QStringList({"Accent"}));
    QCOMPARE(s.F->lblTitle->text(), QString(" "));  // the tab says what the frame is
  }

  // Each kind with an editor row has its editor class (here the two rows of this test),
  // a derived kind its ancestor's, any other none.
  void editorClassOfEachKind() {
    const TdtpBlurEffect blur;
    const TTestSoftBlur soft;
    const TdtpNoiseEffect noise;
    const TdtpSepiaEffect sepia;
    const TdtpCMYKEffect cmyk;
    const struct {
      const TdtpEffect* Effect;
      const char* Editor;
    } cases[] = {{&blur, "TfrBlurInlay"}, {&soft, "TfrBlurInlay"}, {&noise, "TfrNoiseInlay"},
                 {&sepia, "TfrInlay"},    {&cmyk, "TfrInlay"},     {nullptr, "TfrInlay"}};
    for (const auto& c : cases) QCOMPARE(InlayClassForEffect(c.Effect), std::string(c.Editor));
  }

  void noEffectsLeaveEveryButtonOff() {
    TChainScene s;
    s.Add<TdtpRectangleShape>(10, 10, 40, 30);
    s.Settle();
    s.Show();
    s.Bind();
    QCOMPARE(s.F->clbInstalled->count(), 0);
    for (QWidget* w : std::initializer_list<QWidget*>{s.F->btnRemoveEffect, s.F->btnEffectUp, s.F->btnEffectDn,
                                                      s.F->styles})
      QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(s.F->Editor());
    QCOMPARE(std::string(s.F->Editor()->InlayClassName()), std::string("TfrInlay"));
    QCOMPARE(s.F->Editor()->Effect(), nullptr);
    QCOMPARE(s.F->Editor()->lbEnabled->text(), QString());
    QCOMPARE(s.F->SelectedEffect(), nullptr);
    const std::string before = s.Xml();
    for (QToolButton* b : {s.F->btnRemoveEffect, s.F->btnEffectUp, s.F->btnEffectDn}) b->click();
    s.F->btnRemovesEffectClick();
    s.F->btnEffectUp2Click();
    QCOMPARE(s.Xml(), before);
    QCOMPARE(s.Doc().UndoCount(), 0);
  }

  // Hidden effects anywhere in the chain: each row acts on its own effect.
  void rowsActOnTheirOwnEffects_data() {
    QTest::addColumn<QString>("chain");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("afterRemove");
    QTest::newRow("ImageEn, Transparent lead") << "ImageEn,Transparent,Blur,Sepia" << 1 << "ImageEn,Transparent,Blur";
    QTest::newRow("Transparent, ImageEn lead") << "Transparent,ImageEn,Blur,Sepia" << 0 << "Transparent,ImageEn,Sepia";
    QTest::newRow("hidden between") << "Blur,Transparent,Sepia,CMYK" << 1 << "Blur,Transparent,CMYK";
  }
  void rowsActOnTheirOwnEffects() {
    QFETCH(QString, chain);
    QFETCH(int, row);
    QFETCH(QString, afterRemove);
    TChainScene s;
    auto* r = s.Add<TdtpRectangleShape>(10, 10, 40, 30);
    for (const QString& kind : chain.split(',')) {
      if (kind == "ImageEn") Put<TdtpImageEnEffect>(r);
      else if (kind == "Transparent") Put<TdtpTransparentEffect>(r);
      else if (kind == "Blur") Put<TdtpBlurEffect>(r);
      else if (kind == "Sepia") Put<TdtpSepiaEffect>(r);
      else Put<TdtpCMYKEffect>(r);
    }
    s.Settle();
    s.Show();
    s.Bind();
    QCOMPARE(Rows(s.F->clbInstalled), QStringList({"Blur", "Sepia"}));
    TdtpEffect* blur = r->FindEffectOfClass<TdtpBlurEffect>();
    TdtpEffect* sepia = r->FindEffectOfClass<TdtpSepiaEffect>();
    TdtpEffect* picked = row == 0 ? blur : sepia;

    // The click opens the row's own editor.
    ClickRow(s.F->clbInstalled, row);
    QCOMPARE(s.F->SelectedEffect(), picked);
    QCOMPARE(s.F->Editor()->Effect(), picked);
    QCOMPARE(s.F->SelectedIndex(), r->IndexOfEffect(picked));
    QCOMPARE(std::string(s.F->Editor()->InlayClassName()), std::string(row == 0 ? "TfrBlurInlay" : "TfrInlay"));

    // The check mark switches the row's own effect, in one undo step.
    s.F->clbInstalled->item(row)->setCheckState(Qt::Unchecked);
    QVERIFY(!picked->Enabled());
    for (int i = 0; i < r->EffectCount(); ++i)
      if (r->GetEffects(i) != picked) QVERIFY(r->GetEffects(i)->Enabled());
    QCOMPARE(s.Doc().UndoCount(), 1);
    QCOMPARE(s.F->clbInstalled->item(row)->checkState(), Qt::Unchecked);
    QCOMPARE(s.F->SelectedEffect(), picked);  // the re-bind keeps the row
    s.Doc().Undo();
    QVERIFY(picked->Enabled());
    QCOMPARE(s.F->clbInstalled->item(row)->checkState(), Qt::Checked);

    // Remove deletes the row's own effect and nothing else.
    const std::string before = s.Xml();
    ClickRow(s.F->clbInstalled, row);
    s.F->btnRemoveEffect->click();
    QCOMPARE(Chain(r), afterRemove);
    QCOMPARE(Rows(s.F->clbInstalled), QStringList({row == 0 ? "Sepia" : "Blur"}));
    QVERIFY(s.F->Editor()->Effect() != picked);  // nothing holds the freed effect
    QCOMPARE(s.Doc().UndoCount(), 1);
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
  }

  // A shape freed with its page before the frame is bound again (a document cleared):
  // its rows are there, but no handler follows them.
  void freedShapesAreLeftAlone() {
    TChainScene s;
    auto* r = s.Add<TdtpRectangleShape>(10, 10, 40, 30);
    Put<TdtpBlurEffect>(r);
    Put<TdtpSepiaEffect>(r);
    s.Show();
    s.Bind();
    ClickRow(s.F->clbInstalled, 1);
    s.Doc().CurrentPage()->FreeShapes();
    s.Settle();
    ClickRow(s.F->clbInstalled, 0);
    QCOMPARE(s.F->SelectedEffect(), nullptr);
    QCOMPARE(s.F->EffectCount(), 0);
    s.F->clbInstalled->item(0)->setCheckState(Qt::Unchecked);
    ChooseAvailable(*s.F, "Blur");
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{s.F->btnAddEffect, s.F->btnRemoveEffect,
                                                                      s.F->btnEffectUp, s.F->btnEffectDn, s.F->styles})
      b->click();
    QCOMPARE(s.Doc().UndoCount(), 0);
    QCOMPARE(s.Doc().UpdateCount(), 0);
  }

  // Up and Down swap a row with the next listed one, the hidden effects staying where
  // they are; the selection and the editor follow the moved effect; the swap is one
  // undo step. The first row up and the last row down do nothing.
  void movingFollowsTheEffect() {
    TChainScene s;
    auto* r = s.Add<TdtpRectangleShape>(10, 10, 40, 30);
    Put<TdtpTransparentEffect>(r);
    TdtpEffect* blur = Put<TdtpBlurEffect>(r);
    Put<TdtpImageEnEffect>(r);
    TdtpEffect* sepia = Put<TdtpSepiaEffect>(r);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    ClickRow(s.F->clbInstalled, 0);
    s.F->btnEffectUp->click();
    ClickRow(s.F->clbInstalled, 1);
    s.F->btnEffectDn->click();
    QCOMPARE(s.Xml(), before);
    QCOMPARE(s.Doc().UndoCount(), 0);

    s.F->btnEffectUp->click();
    QCOMPARE(Chain(r), QString("Transparent,Sepia,ImageEn,Blur"));
    QCOMPARE(Rows(s.F->clbInstalled), QStringList({"Sepia", "Blur"}));
    QCOMPARE(s.F->SelectedEffect(), sepia);
    QCOMPARE(s.F->clbInstalled->currentRow(), 0);
    QCOMPARE(s.F->Editor()->Effect(), sepia);
    QCOMPARE(s.Doc().UndoCount(), 1);
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
    QCOMPARE(Rows(s.F->clbInstalled), QStringList({"Blur", "Sepia"}));
    QCOMPARE(s.F->clbInstalled->item(0)->data(Qt::UserRole).value<void*>(), static_cast<void*>(blur));
  }

  // Add puts the new effect last, or before a CMYK proof, which is never listed; the
  // new row is selected with its editor. One undo step takes it back.
  void addGoesBeforeTheProof_data() {
    QTest::addColumn<bool>("proof");
    QTest::newRow("plain chain") << false;
    QTest::newRow("CMYK proof last") << true;
  }
  void addGoesBeforeTheProof() {
    QFETCH(bool, proof);
    TChainScene s;
    auto* r = s.Add<TdtpRectangleShape>(10, 10, 40, 30);
    Put<TdtpSepiaEffect>(r);
    if (proof) Put<TdtpCMYKEffect>(r);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    ChooseAvailable(*s.F, "Blur");
    s.F->btnAddEffect->click();
    QCOMPARE(Chain(r), proof ? QString("Sepia,Blur,CMYK") : QString("Sepia,Blur"));
    QCOMPARE(Rows(s.F->clbInstalled), QStringList({"Sepia", "Blur"}));
    TdtpEffect* blur = r->GetEffects(1);
    QVERIFY(blur->Enabled());
    QCOMPARE(s.F->SelectedEffect(), blur);
    QCOMPARE(s.F->Editor()->Effect(), blur);
    QCOMPARE(std::string(s.F->Editor()->InlayClassName()), std::string("TfrBlurInlay"));
    QVERIFY(s.F->pnlEffect->isVisible());
    QCOMPARE(s.Doc().UndoCount(), 1);
    s.Doc().Undo();
    QCOMPARE(s.Xml(), before);
    QCOMPARE(Rows(s.F->clbInstalled), QStringList({"Sepia"}));
  }

  // The mask row adds nothing (masks come with their pictures from the library); no
  // row chosen asks for one; neither changes the document.
  void addWithoutAKindChangesNothing() {
    TChainScene s;
    auto* r = s.Add<TdtpRectangleShape>(10, 10, 40, 30);
    Put<TdtpSepiaEffect>(r);
    s.Settle();
    s.Show();
    s.Bind();
    const std::string before = s.Xml();
    ChooseAvailable(*s.F, "Mask");
    s.F->btnAddEffect->click();
    QVERIFY(s.Host.Messages.empty());
    s.F->lbAvailable->clearSelection();
    s.F->btnAddEffect->click();
    QCOMPARE(s.Host.Messages.size(), size_t(1));
    QCOMPARE(s.Host.Messages[0].Text, QString("Choose an effect first."));
    QCOMPARE(s.Host.Messages[0].Type, 2);     // information
    QCOMPARE(int(s.Host.Messages[0].Buttons), 1);  // Yes alone
    QCOMPARE(s.Xml(), before);
    QCOMPARE(s.Doc().UndoCount(), 0);
  }

  // An editor that cannot show the new effect: the add stands, the failure says so.
  void anEditorThatFailsAfterAnAdd() {
    TChainScene s;
    auto* r = s.Add<TdtpRectangleShape>(10, 10, 40, 30);
    s.Settle();
    s.Show();
    s.Bind();
    ChooseAvailable(*s.F, "Noise");
    TfrFailingInlay::FailNext = true;
    QString message;
    try {
      s.F->btnAddEffectsClick();
    } catch (const Exception& e) {
      message = QString::fromStdString(e.Message());
    }
    QCOMPARE(message, QString("effect error !!!"));
    QCOMPARE(Chain(r), QString("Noise"));
    QVERIFY(s.F->pnlEffect->isVisible());
  }

  // A request selects its effect once; a row clicked afterwards stays selected through
  // an edit of its effect, and the editor object lives through the re-binds: a slider
  // dragged in it goes on through the refresh each step causes. Another class of
  // editor replaces it.
  void requestOnceThenTheEditorSurvivesItsDrag() {
    TChainScene s;
    auto* r = s.Add<TdtpRectangleShape>(10, 10, 40, 30);
    Put<TdtpImageEnEffect>(r);
    auto* blur = Put<TdtpBlurEffect>(r);
    Put<TdtpSepiaEffect>(r);
    Put<TdtpNoiseEffect>(r);
    s.Settle();
    s.Show();
    s.F->slabefekt1->setText("3");
    s.Bind();
    QCOMPARE(s.F->slabefekt1->text(), QString("1000"));
    QCOMPARE(s.F->clbInstalled->currentRow(), 2);
    QCOMPARE(s.F->Editor()->Effect(), r->GetEffects(3));

    ClickRow(s.F->clbInstalled, 0);
    auto* editor = dynamic_cast<TfrBlurTestInlay*>(s.F->Editor());
    QVERIFY(editor);
    QPointer<TfrInlay> kept = editor;
    QSlider* slider = editor->trbBlur;
    QTRY_VERIFY(slider->isVisible());
    const int refreshes = editor->Refreshes;
    const QPoint from = HandleCentre(slider);
    SendMouse(slider, QEvent::MouseButtonPress, from, true);
    for (int step = 1; step <= 4; ++step) {
      SendMouse(slider, QEvent::MouseMove, from + QPoint(step * 30, 0), true);
      QVERIFY(kept);
      QCOMPARE(s.F->Editor(), kept.data());
      QVERIFY(slider->isSliderDown());  // the drag goes on
      QCOMPARE(blur->Blur(), slider->value());
    }
    SendMouse(slider, QEvent::MouseButtonRelease, from + QPoint(120, 0), false);
    QVERIFY(blur->Blur() > 0);
    QVERIFY(editor->Refreshes > refreshes);  // every step was bound again
    QCOMPARE(s.F->clbInstalled->currentRow(), 0);
    QCOMPARE(s.F->SelectedEffect(), static_cast<TdtpEffect*>(blur));

    // Sepia has no editor of its own here: the bare base takes the place, the old one goes.
    ClickRow(s.F->clbInstalled, 1);
    QCOMPARE(std::string(s.F->Editor()->InlayClassName()), std::string("TfrInlay"));
    QCOMPARE(s.F->Editor()->Effect(), r->GetEffects(2));
    QTRY_VERIFY(!kept);
  }

  // The save buttons: a text shape shows the text style's, captioned like the other,
  // in its place; either is off while no effect is listed.
  void saveButtons_data() {
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("effects");
    QTest::newRow("rectangle") << false << true;
    QTest::newRow("rectangle, no effects") << false << false;
    QTest::newRow("text") << true << true;
    QTest::newRow("text, no effects") << true << false;
  }
  void saveButtons() {
    QFETCH(bool, text);
    QFETCH(bool, effects);
    TChainScene s;
    TdtpEffectShape* shape = text ? static_cast<TdtpEffectShape*>(s.Add<TdtpTextShape>(10, 10, 40, 10))
                                  : s.Add<TdtpRectangleShape>(10, 10, 40, 30);
    Put<TdtpTransparentEffect>(shape);  // hidden: no row of its own
    if (effects) Put<TdtpSepiaEffect>(shape);
    s.Show();
    s.Bind();
    QCOMPARE(s.F->savetext1->isHidden(), !text);
    QCOMPARE(s.F->styles->isHidden(), text);
    QCOMPARE(s.F->savetext1->text(), s.F->styles->text());
    QCOMPARE((text ? s.F->savetext1 : s.F->styles)->isEnabled(), effects);
  }

  // Close goes back to the style view through the main window.
  void closeSwitchesToTheStyleView() {
    TChainScene s;
    s.Add<TdtpRectangleShape>(10, 10, 40, 30);
    s.Show();
    s.Bind();
    QVERIFY(!s.F->sAdvanced1->isHidden());
    s.F->sAdvanced1->click();
    QCOMPARE(s.Host.StyleViewSwitches, 1);
  }

  // The plain frame over shapes without a chain: its title counts them, and a tick
  // mirrors every one of them in one undo step.
  void mirrorAndFlipEveryShape() {
    TFrameOnScene<TfrEffectBase> s;
    auto fill = MakeFill(10, 10, 30, 20);
    TdtpShape* a = fill.get();
    s.Doc().CurrentPage()->AddShape(std::move(fill));
    s.Settle();
    a->SetSelected(true);
    s.Show();
    s.Bind();
    QCOMPARE(s.F->lblTitle->text(), QString("Shape Effects"));
    fill = MakeFill(50, 10, 30, 20);
    TdtpShape* b = fill.get();
    s.Doc().CurrentPage()->AddShape(std::move(fill));
    b->SetSelected(true);
    s.Bind();
    QCOMPARE(s.F->lblTitle->text(), QString("Shape Effects (2 items)"));
    s.Doc().ClearUndo();
    const std::string before = s.Xml();
    QTest::mouseClick(s.F->chbMirrored, Qt::LeftButton);
    QVERIFY(a->Mirrored() && b->Mirrored());
    QVERIFY(!a->Flipped() && !b->Flipped());
    QCOMPARE(s.Doc().UndoCount(), 2);  // a record per shape, grouped
    QVERIFY(s.F->chbMirrored->isChecked());
    s.Doc().Undo();
    QVERIFY(!a->Mirrored() && !b->Mirrored());
    QCOMPARE(s.Doc().UndoCount(), 0);
    QCOMPARE(s.Xml(), before);
    QVERIFY(!s.F->chbMirrored->isChecked());
    QTest::mouseClick(s.F->chbFlipped, Qt::LeftButton);
    QVERIFY(a->Flipped() && b->Flipped());
    QVERIFY(!a->Mirrored() && !b->Mirrored());
  }
};

}  // namespace effect_chain_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.EffectChain, orv::test::RunQtTestMain<orv::test::effect_chain_qtest::EffectChainTest>);

#include "effect_chain_qtest.moc"
