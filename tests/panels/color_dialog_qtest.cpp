// The colour dialog on palette files of our own: cells from lines, the remembered
// palette, the edit groups feeding each other, OK and Cancel, the screen picker, and the
// toolkit's dialog where ours is not wanted.
#include <QColorDialog>
#include <QComboBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include "panels/colour/color_shape.h"
#include "panels/colour/colors_panel.h"
#include "panels/colour/hsv_box.h"
#include "panels/num_field.h"
#include "tests/panels/colour_kit.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/fake_panel_host.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace color_dialog_qtest {

namespace {

// Joins with CRLF and leaves no line end after the last entry, so a palette holds exactly as many
// lines as the list has strings.
QByteArray Lines(const QStringList& lines) { return lines.join("\r\n").toLatin1(); }

// Reads the edits' numeric values, not their text. Each edit must hold a value, since the result
// of Value() is dereferenced unchecked.
QList<int> Rgb(TsColorDialogFormEx& f) {
  return {int(*f.sREdit->Value()), int(*f.sGEdit->Value()), int(*f.sBEdit->Value())};
}
// Kept as doubles so that a test can see a fraction which the edit's text rounds away.
QList<double> Hsb(TsColorDialogFormEx& f) { return {*f.sHEdit->Value(), *f.sSEdit->Value(), *f.sVEdit->Value()}; }

}  // namespace

class ColorDialogTest : public QObject {
  Q_OBJECT

  // Ten lines: red, "ff8000h", then lines that are no colour, then greens.
  TPaletteFolder Folder{{
      {"Ten", Lines({"0000FF", "ff8000h", "", "12G456", "FF\t00", "123456789", "00FF00", "00FF00 green", "00FF00",
                     "00FF00"})},
      {"HuesAndBrightnesses", Lines({"FF0000"})},
      {"beta", Lines({"00FFFF"})},
      {"Alpha", Lines({"FFFF00"})},
  }};

  // Shows the form without a modal loop, so the test goes on at once and drives the widgets
  // itself. The caller owns the form, and the start colour is set before it appears.
  std::unique_ptr<TsColorDialogFormEx> Shown(const QString& folder, TColor start = clBlack) {
    auto form = std::make_unique<TsColorDialogFormEx>(folder);
    form->SetStartColor(start);
    form->show();
    return form;
  }

private slots:
  // QtTest runs this before each test function. The remembered palette is static and outlives a
  // form, so without the reset one test's choice would decide which palette the next one opens
  // with.
  void init() { TsColorDialogEx::SetRememberedPalette(""); }

  void cellsFromLines() {
    auto form = Shown(Folder.Path());
    form->scpal->setCurrentText("Ten");
    TsColorsPanel& pal = *form->MainPal;
    // A TColor is 0xBBGGRR and the lines are written the same way round, so "0000FF" is red. A
    // trailing "h" or a word after a space does no harm, while an empty, broken or overlong line
    // still takes its cell and makes it black.
    const TColor expected[] = {0x0000FF, 0xFF8000, 0, 0, 0, 0, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00};
    for (int i = 0; i < 10; ++i) QCOMPARE(pal.CellColor(i), expected[i]);
    // Cells beyond the last line are white, unlike the black of an unreadable line.
    for (int i = 10; i < 289; ++i) QCOMPARE(pal.CellColor(i), clWhite);
    QCOMPARE(int(pal.Colors.size()), 289);
    // 289 cells less the ten lines leaves 279, so the unreadable lines are not stored as white
    // either.
    QCOMPARE(std::count(pal.Colors.begin(), pal.Colors.end(), "FFFFFF"), 279);

    // The hex edit shows RRGGBB, the reverse of the palette line: "0000FF" in the file reads
    // "FF0000" here.
    QTest::mouseClick(&pal, Qt::LeftButton, {}, pal.CellRect(0).center());
    QCOMPARE(form->sEditHex->text(), "FF0000");
    QCOMPARE(Rgb(*form), QList<int>({255, 0, 0}));
    QTest::mouseClick(&pal, Qt::LeftButton, {}, pal.CellRect(1).center());
    // 0xFF8000 taken apart from the low byte up: red 00, green 80 hex = 128, blue FF = 255.
    QCOMPARE(Rgb(*form), QList<int>({0, 128, 255}));
    QCOMPARE(form->SelectedColor(), 0xFF8000);
    QCOMPARE(form->ColorPanel->Color(), 0xFF8000);
  }

  void longAndUtf16Files() {
    QStringList many;
    // Index 289 is the first line past the 289 cells. It alone is red, so it would stand out if it
    // landed in a cell.
    for (int i = 0; i < 300; ++i) many << (i == 289 ? "0000FF" : "00FF00");
    // The byte order mark of little-endian UTF-16; each ASCII character then gets a zero high
    // byte. The lengths are given explicitly because a zero byte would end a plain C string.
    QByteArray utf16("\xFF\xFE", 2);
    for (const char c : QByteArray("0000FF\r\nff8000h\r\n")) utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    TPaletteFolder folder({{"Long", Lines(many)}, {"Wide", utf16}});
    auto form = Shown(folder.Path());
    form->scpal->setCurrentText("Long");
    for (int i = 0; i < 289; ++i) QCOMPARE(form->MainPal->CellColor(i), 0x00FF00);  // line 290 is not read
    form->scpal->setCurrentText("Wide");
    QCOMPARE(form->MainPal->CellColor(0), 0x0000FF);
    QCOMPARE(form->MainPal->CellColor(1), 0xFF8000);
    // The file ends with a line end, and that adds no empty line: the third cell is white, not
    // black.
    QCOMPARE(form->MainPal->CellColor(2), clWhite);
  }

  void withoutPalettesFolder() {
    QTemporaryDir empty;
    auto form = Shown(empty.path());
    QCOMPARE(form->scpal->count(), 0);
    QCOMPARE(form->scpal->currentText(), "");
    for (int i = 0; i < 289; ++i) QCOMPARE(form->MainPal->CellColor(i), clWhite);
  }

  void rememberedPaletteComesBack() {
    {
      auto form = Shown(Folder.Path());
      // Sorted without regard to case.
      QStringList items;
      for (int i = 0; i < form->scpal->count(); ++i) items << form->scpal->itemText(i);
      QCOMPARE(items, QStringList({"Alpha", "beta", "HuesAndBrightnesses", "Ten"}));
      // The form starts on this palette although "Alpha" sorts before it.
      QCOMPARE(form->scpal->currentText(), "HuesAndBrightnesses");
      QCOMPARE(form->MainPal->CellColor(0), 0xFF0000);
      // Index 1 is "beta" in the sorted list. The block then destroys this form, so the next one
      // can know the choice only from the remembered palette.
      form->scpal->setCurrentIndex(1);
    }
    auto next = Shown(Folder.Path());
    QCOMPARE(next->scpal->currentText(), "beta");
    QCOMPARE(next->MainPal->CellColor(0), 0x00FFFF);
    // A name typed with a path finds no file outside the folder.
    next->scpal->setCurrentText("../palettes/beta");
    QCOMPARE(next->MainPal->CellColor(0), clWhite);
  }

  void hexEdit() {
    auto form = Shown(Folder.Path(), 0x123456);
    QLineEdit* hex = form->sEditHex;
    hex->setFocus();
    hex->selectAll();
    QTest::keyClicks(hex, "ff8");
    QCOMPARE(hex->text(), "FF8");   // upper case as typed
    QTest::keyClicks(hex, "xz!0");  // only hexadecimal digits get in
    QCOMPARE(hex->text(), "FF80");
    QTest::keyClicks(hex, "0");
    // The field holds "FF800" here; the colour follows only once there are six digits.
    QCOMPARE(form->SelectedColor(), 0x123456);  // five characters change nothing
    QTest::keyClicks(hex, "0");
    QCOMPARE(Rgb(*form), QList<int>({255, 128, 0}));
    // The exact hue is 60 * 128 / 255, about 30.1, hence the cut to a whole number.
    QCOMPARE(int(*form->sHEdit->Value()), 30);
    QCOMPARE(Hsb(*form).mid(1), QList<double>({100, 100}));
    QCOMPARE(hex->text(), "FF8000");
    QCOMPARE(hex->cursorPosition(), 6);  // not rewritten under the cursor
    QCOMPARE(form->SelectedColor(), 0x0080FF);

    // Pasting gets past the filter that stops typed letters, so the text is accepted but the
    // colour and the other edits stay as they were.
    QGuiApplication::clipboard()->setText("GGGGGG");
    hex->selectAll();
    hex->paste();
    QCOMPARE(hex->text(), "GGGGGG");
    QCOMPARE(form->SelectedColor(), 0x0080FF);
    QCOMPARE(Rgb(*form), QList<int>({255, 128, 0}));
  }

  void hsbAndRgbEdits() {
    auto form = Shown(Folder.Path());
    // Saturation and brightness go up first, because at zero brightness every hue is black and the
    // hue edits below would show no difference.
    TypeInto(form->sSEdit, "100");
    TypeInto(form->sVEdit, "100");
    TypeInto(form->sHEdit, "0");
    const TColor atZero = form->SelectedColor();
    QCOMPARE(atZero, clRed);
    TypeInto(form->sHEdit, "360");
    QCOMPARE(form->SelectedColor(), atZero);
    QCOMPARE(*form->sHEdit->Value(), 360.0);  // the source group is not rewritten
    TypeInto(form->sHEdit, "30");
    // Hue 30 gives a green of 127.5, which is cut to 127. The hex test reaches the same displayed
    // hue from 128, so the two ways do not round trip exactly.
    QCOMPARE(Rgb(*form), QList<int>({255, 127, 0}));
    QCOMPARE(form->sEditHex->text(), "FF7F00");

    TypeInto(form->sREdit, "128");
    TypeInto(form->sGEdit, "128");
    TypeInto(form->sBEdit, "128");
    // A grey has no hue or saturation, and both edits fall to 0.
    QCOMPARE(Hsb(*form).mid(0, 2), QList<double>({0, 0}));
    // The brightness keeps its fraction though it shows none.
    QCOMPARE(*form->sVEdit->Value(), 128 / 255.0 * 100);
    QCOMPARE(form->sVEdit->text(), "50");
    QCOMPARE(form->ColorPanel->Color(), 0x808080);
  }

  void okAndCancel() {
    TFakePanelHost host;
    host.SetProgramFolder(Folder.Path().toStdString());
    TsColorDialogEx dialog(&host);
    dialog.SetColor(0x123456);
    int shows = 0, closes = 0;
    dialog.OnShow = [&] { ++shows; };
    dialog.OnClose = [&] { ++closes; };
    // Execute blocks until the dialog closes, so the handler that answers it must be set up before
    // the call.
    WhenShown<TsColorDialogFormEx>([](TsColorDialogFormEx* f) {
      f->sEditHex->setText("336699");
      f->CancelButton->click();
    });
    QVERIFY(!dialog.Execute());
    QCOMPARE(dialog.Color(), 0x123456);
    // Closing the window counts as Cancel.
    WhenShown<TsColorDialogFormEx>([](TsColorDialogFormEx* f) { f->close(); });
    QVERIFY(!dialog.Execute());
    QCOMPARE(dialog.Color(), 0x123456);
    WhenShown<TsColorDialogFormEx>([](TsColorDialogFormEx* f) {
      // 0x123456 with its bytes reversed. The 336699 typed into the cancelled dialog has left no
      // trace.
      QCOMPARE(f->sEditHex->text(), "563412");
      QVERIFY(!f->HelpButton->isVisible());
      f->sEditHex->setText("336699");
      f->OkButton->click();
    });
    QVERIFY(dialog.Execute());
    // "336699" is red 33, green 66, blue 99, which makes 0x996633.
    QCOMPARE(dialog.Color(), 0x996633);
    QCOMPARE(shows, 3);
    QCOMPARE(closes, 3);
    QCOMPARE(host.Translations.back().Section, "TsColorDialogFormEx");
  }

  // Help shows only when the caller asks for it and hands the dialog's help context to
  // the host; six digits fit the hex edit in any font.
  void helpButtonAndHexWidth() {
    for (const bool help : {false, true}) {
      TFakePanelHost host;
      host.SetProgramFolder(Folder.Path().toStdString());
      TsColorDialogEx dialog(&host);
      dialog.SetOptions(help ? uint32_t(cdShowHelp) : 0u);
      dialog.SetHelpContext(17);
      WhenShown<TsColorDialogFormEx>([help](TsColorDialogFormEx* f) {
        QCOMPARE(f->HelpButton->isVisible(), help);
        // Help leaves the dialog open, so Cancel is still needed to end Execute.
        if (help) f->HelpButton->click();
        f->CancelButton->click();
      });
      QVERIFY(!dialog.Execute());
      QCOMPARE(host.HelpRequests, help ? std::vector<int>{17} : std::vector<int>{});
    }
    auto form = Shown(Folder.Path(), 0xA005B0);
    // The middle byte 05 keeps its leading zero, so the text always has six digits.
    QCOMPARE(form->sEditHex->text(), "B005A0");
    const int left = form->sEditHex->x();
    for (const int points : {9, 16}) {
      QFont font = form->sEditHex->font();
      font.setPointSize(points);
      form->sEditHex->setFont(font);
      QVERIFY2(SixDigitsFit(*form->sEditHex), qPrintable(QString::number(points)));
      // The edit may widen with the font, but its left edge must not move.
      QCOMPARE(form->sEditHex->x(), left);
    }
  }

  void toolkitDialogWhereOursIsNotWanted() {
    TFakePanelHost host;
    host.Skinned = false;
    // Two separate ways to the toolkit's dialog: a host that is not skinned, and the standard
    // option with no host at all.
    for (const bool standard : {false, true}) {
      TsColorDialogEx dialog(standard ? nullptr : &host);
      dialog.SetStandardDlg(standard);
      dialog.SetColor(0x996633);
      bool seen = false;
      WhenShown<QColorDialog>([&seen](QColorDialog* d) {
        seen = true;
        QCOMPARE(d->currentColor(), QColor(0x33, 0x66, 0x99));
        d->setCurrentColor(QColor(1, 2, 3));
        d->accept();
      });
      QVERIFY(dialog.Execute());
      // The checks inside the handler prove nothing unless it ran.
      QVERIFY(seen);
      // QColor(1, 2, 3) comes back with red in the low byte.
      QCOMPARE(dialog.Color(), 0x030201);
    }
  }

  // A widget of ours painted #336699 at a known place; the picker reads the screen's copy.
  void screenPicker() {
    QWidget patch;
    patch.setWindowFlag(Qt::FramelessWindowHint);
    patch.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    patch.setPalette(pal);
    patch.setGeometry(600, 500, 60, 40);
    patch.show();
    // The picker reads the screen, so the patch must really be on it before a colour is picked.
    QVERIFY(QTest::qWaitForWindowExposed(&patch));
    auto form = Shown(Folder.Path(), 0x123456);
    form->move(0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // The middle of the 60 x 40 patch in screen coordinates; each handler maps it into the
    // picker's own, which exist only once the picker is up.
    const QPoint target = patch.mapToGlobal(QPoint(30, 20));
    // Escape leaves the picker without a pick, and the colour stays.
    WhenShown<TScreenForm>([](TScreenForm* picker) { QTest::keyClick(picker, Qt::Key_Escape); });
    form->PickerButton->click();
    QCOMPARE(form->SelectedColor(), 0x123456);

    WhenShown<TScreenForm>([target](TScreenForm* picker) {
      // Moving only updates the preview; the press below takes the colour.
      MouseAt(picker, QEvent::MouseMove, picker->mapFromGlobal(target));
      QCOMPARE(picker->Preview()->BrushColor(), 0x996633);
      MouseAt(picker, QEvent::MouseButtonPress, picker->mapFromGlobal(target));
    });
    form->PickerButton->click();
    QCOMPARE(Hex(form->SelectedColor()), "336699");
    QCOMPARE(form->sEditHex->text(), "336699");
    QCOMPARE(Hex(form->ColorPanel->Color()), "336699");
  }
};

}  // namespace color_dialog_qtest
}  // namespace orv::test

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included at the
// end, after the class.
ORVELLE_QTEST_CLASS(Panels.Colour.color_dialog,
                    orv::test::RunQtTestMain<orv::test::color_dialog_qtest::ColorDialogTest>);
#include "color_dialog_qtest.moc"
