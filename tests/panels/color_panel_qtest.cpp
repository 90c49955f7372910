// The colour button and the colour panel: the swatch glyph, the button's dialog, the
// panel's hex edit, palette, guarded OnChange, eyedropper and dialog.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QToolButton>

#include "panels/colour/color_panel.h"
#include "panels/colour/color_select.h"
#include "panels/colour/color_shape.h"
#include "panels/colour/colors_panel.h"
#include "panels/colour/hsv_box.h"
#include "tests/panels/colour_kit.h"
#include "tests/support/fake_panel_host.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace color_panel_qtest {

class ColorPanelTest : public QObject {
  Q_OBJECT

  TPaletteFolder Folder{{{"HuesAndBrightnesses", "FF0000"}, {"beta", "00FFFF"}}};
  // One host serves all the tests of the class, so the help requests it records pile up from test
  // to test and are compared with a count taken beforehand.
  TFakePanelHost Host;

private slots:
  // Runs once, before the first test. Folder is declared above Host, so it is built first and
  // removed last, and the two palette files exist for as long as the host points at them.
  void initTestCase() { Host.SetProgramFolder(Folder.Path().toStdString()); }
  // The remembered palettes are static and outlive a single panel or dialog, so they are set back
  // before each test; otherwise the "beta" chosen in one test would reach the next.
  void init() {
    TsColorDialogEx::SetRememberedPalette("");
    TsColorPanel::SetRememberedPalette("");
  }

  // QImage gives a new cacheKey when its content is altered or replaced, so an unchanged key shows
  // that setting the same value again left the glyph undrawn.
  void glyphRedrawsOnlyForANewValue() {
    TsColorSelectEx button;
    button.SetColorValue(0x336699);
    const qint64 key = button.Glyph().cacheKey();
    button.SetColorValue(0x336699);
    QCOMPARE(button.Glyph().cacheKey(), key);
    button.SetColorValue(clRed);
    const QImage& g = button.Glyph();
    QVERIFY(g.cacheKey() != key);
    QCOMPARE(g.size(), QSize(15, 15));
    QCOMPARE(g.pixel(7, 7), qRgb(255, 0, 0));
    for (const QPoint corner : {QPoint(0, 0), QPoint(14, 0), QPoint(0, 14), QPoint(14, 14)})
      QCOMPARE(qAlpha(g.pixel(corner)), 0);
    // The pixel next to the corner is opaque: on this row the rounding takes off the corner pixel
    // alone.
    QCOMPARE(qAlpha(g.pixel(1, 0)), 255);
  }

  // click() does not return until the modal dialog closes, so each answer is armed with WhenShown
  // beforehand and runs from a timer inside the dialog's own event loop.
  void buttonDialogOkAndCancel() {
    TsColorSelectEx button;
    button.SetHost(&Host);
    button.SetColorValue(0x123456);
    QStringList events;
    connect(&button, &TsColorSelectEx::OnChange, [&] { events << "change"; });
    connect(&button, &TsColorSelectEx::OnClick, [&] { events << "click"; });
    WhenShown<TsColorDialogFormEx>([](TsColorDialogFormEx* f) {
      // The edit is changed before Cancel, so the unchanged colour below shows that a valid entry
      // is thrown away.
      f->sEditHex->setText("336699");
      f->CancelButton->click();
    });
    button.click();
    QCOMPARE(events, QStringList({"click"}));
    QCOMPARE(button.ColorValue(), 0x123456);
    events.clear();
    WhenShown<TsColorDialogFormEx>([](TsColorDialogFormEx* f) {
      // A TColor holds blue in its high byte: 0x123456 is red 56, green 34, blue 12, which reads
      // as 563412.
      QCOMPARE(f->sEditHex->text(), "563412");
      QVERIFY(f->HelpButton->isVisible());
      f->sEditHex->setText("336699");
      f->OkButton->click();
    });
    button.click();
    // After OK the change is reported before the click, so a click handler already finds the new
    // colour.
    QCOMPARE(events, QStringList({"change", "click"}));
    QCOMPARE(Hex(button.ColorValue()), "336699");
  }

  void hexEditAndPalette() {
    TsColorPanel panel;
    panel.SetHost(&Host);
    panel.show();
    QSignalSpy changes(&panel, &TsColorPanel::OnChange);
    TsColorsPanel& pal = *panel.MainPal;
    struct Cell {
      int row, col;
      const char* hex;
    } cells[] = {{0, 0, "FFFFFF"}, {0, 7, "000000"}, {1, 0, "FF8080"}, {2, 0, "FF0000"}, {0, 1, "DBDBDB"}};
    // Cells are numbered row by row, eight to a row: row 1, column 0 is index 8, and row 2, column
    // 0 is index 16.
    for (const auto& c : cells) QCOMPARE(Hex(pal.CellColor(c.row * 8 + c.col)), c.hex);

    QTest::mouseClick(&pal, Qt::LeftButton, {}, pal.CellRect(8).center());
    QCOMPARE(Hex(panel.Color()), "FF8080");
    QCOMPARE(panel.sEditHex->text(), "FF8080");
    QCOMPARE(pal.ItemIndex(), 8);
    QCOMPARE(changes.count(), 1);

    panel.sEditHex->setFocus();
    // With the old text selected, the typed digits replace FF8080 instead of being added to it.
    panel.sEditHex->selectAll();
    QTest::keyClicks(panel.sEditHex, "33669");
    QCOMPARE(Hex(panel.Color()), "FF8080");  // five characters do nothing
    QCOMPARE(pal.ItemIndex(), 8);
    QTest::keyClicks(panel.sEditHex, "9");
    QCOMPARE(Hex(panel.Color()), "336699");
    QCOMPARE(Hex(panel.ColorPanel->Color()), "336699");
    // The sixth digit completes a colour that is not the selected cell's, so the palette drops its
    // selection.
    QCOMPARE(pal.ItemIndex(), -1);
    // One change came from the palette click and one from the sixth digit; the first five digits
    // reported none.
    QCOMPARE(changes.count(), 2);
    // SelectedColor is kept apart from Color: neither the palette click nor the typed value moved
    // it.
    QCOMPARE(panel.SelectedColor(), 0xFFFFFF);
  }

  // A frame places the panel in its layout; its controls lie at fixed places in it.
  void keepsItsSizeInALayout() {
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    auto* panel = new TsColorPanel;
    layout->addWidget(panel);
    layout->addStretch();
    // The frame is asked to be smaller than the 233 by 95 the panel needs, so a panel without a
    // minimum size of its own would be squeezed.
    frame.resize(150, 60);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(panel->width() >= 233 && panel->height() >= 95);
  }

  void setColorInsideOnChangeLeavesTheControls() {
    TsColorPanel panel;
    int calls = 0;
    connect(&panel, &TsColorPanel::OnChange, [&] {
      // Only the first call sets a colour, so the handler cannot keep calling itself.
      if (++calls == 1) panel.SetColor(clBlue);
    });
    panel.SetColor(clRed);
    // The nested SetColor does report its change, yet the checks below find red everywhere: the
    // outer call's value wins in the panel, the edit and the box.
    QCOMPARE(calls, 2);
    QCOMPARE(panel.Color(), clRed);
    QCOMPARE(panel.sEditHex->text(), "FF0000");
    QCOMPARE(panel.ColorPanel->Color(), clRed);
    QCOMPARE(panel.SelectedColor(), 0xFFFFFF);
  }

  void boxDragSetsThePanel() {
    TsColorPanel panel;
    panel.show();
    QSignalSpy changes(&panel, &TsColorPanel::OnChange);
    MouseAt(panel.ColorPanel, QEvent::MouseButtonPress, {0, 0});  // the square's top left: white
    QCOMPARE(Hex(panel.Color()), "FFFFFF");
    QCOMPARE(changes.count(), 1);
  }

  void eyedropper() {
    QWidget patch;
    patch.setWindowFlag(Qt::FramelessWindowHint);
    patch.setAutoFillBackground(true);
    QPalette colours;
    colours.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    patch.setPalette(colours);
    // The patch lies well away from the panel at 0, 0, so that the panel does not cover the point
    // to be sampled.
    patch.setGeometry(600, 500, 60, 40);
    patch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&patch));
    TsColorPanel panel;
    panel.move(0, 0);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.SetColor(0x123456);
    const QPoint target = patch.mapToGlobal(QPoint(30, 20));

    QStringList events;
    connect(&panel, &TsColorPanel::pickStarted, [&] { events << "started"; });
    connect(&panel, &TsColorPanel::pickEnded, [&](bool picked) { events << (picked ? "picked" : "given up"); });
    // The colour is noted at the moment of each event, which shows what a handler would read then.
    connect(&panel, &TsColorPanel::OnChange, [&] { events << "change " + Hex(panel.Color()); });

    WhenShown<TScreenForm>([&](TScreenForm* picker) {
      MouseAt(picker, QEvent::MouseMove, picker->mapFromGlobal(target));
      QCOMPARE(picker->Preview()->BrushColor(), 0x996633);
      QTest::keyClick(picker, Qt::Key_Escape);
    });
    panel.sSpeedButton1->click();
    // Starting a pick reports one change with the colour still the old one. Hovering and Escape
    // add no further change.
    QCOMPARE(events, QStringList({"started", "change 563412", "given up"}));
    QCOMPARE(panel.Color(), 0x123456);
    // The last pick colour follows the pointer even when the pick is given up; only Color stays as
    // it was.
    QCOMPARE(Hex(panel.LastPickColor()), "336699");

    events.clear();
    WhenShown<TScreenForm>([&](TScreenForm* picker) {
      MouseAt(picker, QEvent::MouseMove, picker->mapFromGlobal(target));
      MouseAt(picker, QEvent::MouseButtonPress, picker->mapFromGlobal(target));
      QVERIFY(picker->isVisible());  // until the release
      MouseAt(picker, QEvent::MouseButtonRelease, picker->mapFromGlobal(target));
    });
    panel.sSpeedButton1->click();
    // The new colour is reported before the pick ends, so a pickEnded handler can already read it.
    QCOMPARE(events, QStringList({"started", "change 563412", "change 336699", "picked"}));
    QCOMPARE(Hex(panel.Color()), "336699");
  }

  void hexDoubleClickOpensTheDialog() {
    TsColorPanel panel;
    panel.SetHost(&Host);
    panel.show();
    panel.SetColor(0x123456);
    // The two remembered palettes differ on purpose: the dialog must open with the panel's "beta",
    // not with its own.
    TsColorPanel::SetRememberedPalette("beta");
    TsColorDialogEx::SetRememberedPalette("HuesAndBrightnesses");
    QStringList events;
    connect(&panel, &TsColorPanel::OnChange, [&] { events << "change"; });
    connect(&panel, &TsColorPanel::OnDblClick, [&] { events << "double click"; });
    const size_t helpAsked = Host.HelpRequests.size();
    WhenShown<TsColorDialogFormEx>([](TsColorDialogFormEx* f) {
      QCOMPARE(f->scpal->currentText(), "beta");
      QCOMPARE(f->sEditHex->text(), "563412");
      f->HelpButton->click();
      f->sEditHex->setText("336699");
      f->OkButton->click();
    });
    QTest::mouseDClick(panel.sEditHex, Qt::LeftButton);
    QCOMPARE(Hex(panel.Color()), "336699");
    // An edit confirmed by OK reports two changes, and the double click follows once the dialog
    // has closed.
    QCOMPARE(events, QStringList({"change", "change", "double click"}));
    QCOMPARE(Host.HelpRequests.size(), helpAsked + 1);
    QCOMPARE(Host.HelpRequests.back(), int(hcColours));
    QCOMPARE(TsColorPanel::RememberedPalette(), "beta");
    // A dialog closed by Cancel still ends in the double click.
    events.clear();
    WhenShown<TsColorDialogFormEx>([](TsColorDialogFormEx* f) { f->CancelButton->click(); });
    QTest::mouseDClick(panel.sEditHex, Qt::LeftButton);
    QCOMPARE(events, QStringList({"double click"}));
  }

  // Six digits show whole, in the edit's place, whatever the font; the eyedropper stays
  // beside it.
  void hexEditFitsSixDigits() {
    TsColorPanel panel;
    panel.show();
    // The green byte is 05, so the text also shows that a leading zero within a pair is kept.
    panel.SetColor(0xA005B0);
    QCOMPARE(panel.sEditHex->text(), "B005A0");
    const int left = panel.sEditHex->x();
    for (const int points : {9, 13}) {
      QFont font = panel.sEditHex->font();
      font.setPointSize(points);
      panel.sEditHex->setFont(font);
      QVERIFY2(SixDigitsFit(*panel.sEditHex), qPrintable(QString::number(points)));
      // A larger font may widen the edit to the right only; its left side stays put.
      QCOMPARE(panel.sEditHex->x(), left);
      QVERIFY(panel.sSpeedButton1->x() >= panel.sEditHex->geometry().right());
    }
  }
};

}  // namespace color_panel_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.Colour.color_panel, orv::test::RunQtTestMain<orv::test::color_panel_qtest::ColorPanelTest>);
#include "color_panel_qtest.moc"
