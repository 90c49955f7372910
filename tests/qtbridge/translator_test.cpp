// The translator on a main window holding two frames that each have a "Label1": every
// frame reads its own section, the main window its [Properties], and the built-in
// language gives every control its own text back.
#include "qtbridge/translator.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "tests/support/qtest_classes.h"

namespace orv {
namespace translator_test {

namespace {

const char* kLanguage =
    "[Language]\nIdentifier=1045\n"
    "[Properties]\nfrmMain.Caption=Okno\nLabel1.Caption=M\ncbMethod.Items=Szybko|Wolno\nlbKinds.Items=Maska|Rozmycie\n"
    "[frBase]\nLabel1.Caption=A\n"
    "[frShape]\nLabel1.Caption=B\nLabel1.Hint=Podpowiedz\n";

QLabel* AddLabel(QWidget* parent, const QString& name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  parent->layout()->addWidget(label);
  return label;
}

QWidget* AddFrame(QWidget* parent, const QString& name) {
  auto* frame = new QWidget(parent);
  frame->setObjectName(name);
  frame->setLayout(new QVBoxLayout);
  parent->layout()->addWidget(frame);
  return frame;
}

}  // namespace

class TranslatorTest : public QObject {
  Q_OBJECT

private slots:
  void framesReadTheirOwnSections() {
    const TLangFile file = ParseLangFile(kLanguage);
    QWidget main;
    main.setObjectName("frmMain");
    main.setWindowTitle("Orvelle");
    main.setLayout(new QVBoxLayout);
    QLabel* mainLabel = AddLabel(&main, "Label1", "main's own");
    auto* combo = new QComboBox(&main);
    combo->setObjectName("cbMethod");
    combo->addItems({"Fast", "Slow"});
    auto* list = new QListWidget(&main);  // a list box's rows, as a combo box's
    list->setObjectName("lbKinds");
    list->addItems({"Mask", "Blur"});
    QWidget* base = AddFrame(&main, "frBase");
    QWidget* shape = AddFrame(&main, "frShape");
    QWidget* plain = AddFrame(&main, "frPlain");  // a frame the file has no section for
    QLabel* baseLabel = AddLabel(base, "Label1", "base's own");
    QLabel* shapeLabel = AddLabel(shape, "Label1", "shape's own");
    QLabel* plainLabel = AddLabel(plain, "Label1", "plain's own");
    shapeLabel->setToolTip("shape's hint");

    TTranslator translator;
    translator.Translate(&main, &file, "Properties");
    translator.Translate(base, &file, "frBase");
    translator.Translate(shape, &file, "frShape");
    translator.Translate(plain, &file, "frPlain");
    QCOMPARE(main.windowTitle(), QString("Okno"));
    QCOMPARE(mainLabel->text(), QString("M"));
    QCOMPARE(combo->itemText(1), QString("Wolno"));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), QString("Rozmycie"));
    QCOMPARE(baseLabel->text(), QString("A"));
    QCOMPARE(shapeLabel->text(), QString("B"));
    QCOMPARE(shapeLabel->toolTip(), QString("Podpowiedz"));
    QCOMPARE(plainLabel->text(), QString("plain's own"));  // the main window's Label1 does not reach it
    QCOMPARE(TTranslator::SectionOf(shape), QString("frShape"));

    // The main window again (a language change): each frame keeps to its own section.
    translator.Translate(&main, &file, "Properties");
    QCOMPARE(mainLabel->text(), QString("M"));
    QCOMPARE(baseLabel->text(), QString("A"));
    QCOMPARE(shapeLabel->text(), QString("B"));
    QCOMPARE(plainLabel->text(), QString("plain's own"));

    // Back to the built-in language, from the main window: every text is its own again.
    translator.Translate(&main, nullptr, "Properties");
    QCOMPARE(main.windowTitle(), QString("Orvelle"));
    QCOMPARE(mainLabel->text(), QString("main's own"));
    QCOMPARE(combo->itemText(1), QString("Slow"));
    QCOMPARE(list->item(1)->text(), QString("Blur"));
    QCOMPARE(baseLabel->text(), QString("base's own"));
    QCOMPARE(shapeLabel->text(), QString("shape's own"));
    QCOMPARE(shapeLabel->toolTip(), QString("shape's hint"));
    QCOMPARE(plainLabel->text(), QString("plain's own"));

    // A frame made after the language was chosen, translated on its own.
    QWidget* late = AddFrame(&main, "frShape");
    QLabel* lateLabel = AddLabel(late, "Label1", "late's own");
    translator.Translate(late, &file, "frShape");
    QCOMPARE(lateLabel->text(), QString("B"));
    delete late;  // a control that is gone is forgotten, not written to
    translator.Translate(&main, &file, "Properties");
    QCOMPARE(shapeLabel->text(), QString("B"));
  }

  // A frame's ignore list leaves out the lines of its section that are not for it, by
  // "control.Property" and case ignored, also when the main window translates it again.
  void framesLeaveOutWhatTheirListIgnores() {
    const TLangFile file = ParseLangFile(
        "[Language]\nIdentifier=1045\n[frShape]\nLabel1.Caption=B\nLabel1.Hint=H\n"
        "cbbFontName.Text=Arial\nsPanel1.SkinSection=CHECKBOX\n");
    QWidget main;
    main.setLayout(new QVBoxLayout);
    QWidget* shape = AddFrame(&main, "frShape");
    QLabel* label = AddLabel(shape, "Label1", "own");
    label->setToolTip("own hint");
    QLabel* font = AddLabel(shape, "cbbFontName", "Sans");
    QLabel* panel = AddLabel(shape, "sPanel1", "panel");
    TTranslator translator;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0) translator.Translate(shape, &file, "frShape", {"*.Hint", "*CBBFONTNAME*", "*.Skin*"});
      else translator.Translate(&main, &file, "Properties");
      QCOMPARE(label->text(), QString("B"));
      QCOMPARE(label->toolTip(), QString("own hint"));
      QCOMPARE(font->text(), QString("Sans"));
      QCOMPARE(panel->text(), QString("panel"));
    }
  }
};

}  // namespace translator_test
}  // namespace orv

ORVELLE_QTEST_CLASS(QtBridge.Translator, orv::test::RunQtTestMain<orv::translator_test::TranslatorTest>);
#include "translator_test.moc"
