/*
 * Paints the characters of an 8-bit code page as a grid and reports the chosen one through a
 * signal. The grid holds the selection as a code, -1 for none, which the dialog reads and sets.
 * CharOfCode decides for painting, hit testing and selecting alike which codes exist, so the three
 * agree. The insert button and a double click both end in InsertSelected.
 */
#include "panels/frames/text_symbol_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kColumns = 16;
constexpr int kCell = 24;

// 0x80 .. 0x9F of Windows-1252; the rest of 32 .. 255 is Latin-1 itself.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// The grid of codes: one cell per code from 32 up, sixteen to a row.
class TSymbolGrid : public QWidget {
public:
  explicit TSymbolGrid(TSymbolDialog* owner) : QWidget(owner), FOwner(owner) {
    setObjectName("SymbolGrid");
    // Rounded up to whole rows: (255 - 32 + 1 + 15) / 16 = 14.
    const int rows = (TSymbolDialog::LastCode - TSymbolDialog::FirstCode + 1 + kColumns - 1) / kColumns;
    // The extra pixel holds the right and bottom lines of the last cells, which drawRect puts just
    // past the cell's width and height.
    setFixedSize(kColumns * kCell + 1, rows * kCell + 1);
    setFocusPolicy(Qt::StrongFocus);
  }
  int Selected = -1;
  // Code 65 has index 33, so column 1 of row 2, at x 24 and y 48.
  QRect CellOf(int code) const {
    const int i = code - TSymbolDialog::FirstCode;
    return {(i % kColumns) * kCell, (i / kColumns) * kCell, kCell, kCell};
  }
  // The inverse of CellOf: the point (30, 50) gives 32 + 2 * 16 + 1 = 65. An x on the closing line
  // at 384 is refused, as it would count as the next row's first cell.
  int CodeAt(QPoint p) const {
    if (p.x() < 0 || p.y() < 0 || p.x() >= kColumns * kCell) return -1;
    const int code = TSymbolDialog::FirstCode + (p.y() / kCell) * kColumns + p.x() / kCell;
    // The range is tested before the cast: the closing line at y 336 gives 256, which as uint8_t
    // would become 0.
    return code <= TSymbolDialog::LastCode && TSymbolDialog::CharOfCode(static_cast<uint8_t>(code)) ? code : -1;
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    QFont f(FOwner->FontName());
    f.setPixelSize(kCell * 2 / 3);
    p.setFont(f);
    const QFontMetrics metrics(f);
    for (int code = TSymbolDialog::FirstCode; code <= TSymbolDialog::LastCode; ++code) {
      const QRect cell = CellOf(code);
      p.setPen(palette().mid().color());
      p.drawRect(cell);
      const char16_t c = TSymbolDialog::CharOfCode(static_cast<uint8_t>(code));
      if (!c) continue;
      // Starts one pixel in, so that the frame's left and top lines stay visible.
      if (code == Selected) p.fillRect(cell.adjusted(1, 1, 0, 0), palette().highlight());
      const bool present = metrics.inFontUcs4(c);
      p.setPen(!present ? palette().color(QPalette::Disabled, QPalette::Text)
                        : code == Selected ? palette().highlightedText().color() : palette().text().color());
      p.drawText(cell, Qt::AlignCenter, QString(QChar(c)));
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    const int code = CodeAt(e->position().toPoint());
    if (code < 0) return;
    Selected = code;
    update();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    mousePressEvent(e);
    FOwner->InsertSelected();
  }

private:
  TSymbolDialog* FOwner;
};

TSymbolDialog::TSymbolDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("mxSymbolDlg1");
  setWindowTitle("Symbol");
  auto* lines = new QVBoxLayout(this);
  Grid = new TSymbolGrid(this);
  lines->addWidget(Grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnInsert = new QPushButton("&Insert", this);
  btnInsert->setObjectName("btnInsert");
  btnClose = new QPushButton("OK", this);
  btnClose->setObjectName("btnClose");
  buttons->addWidget(btnInsert);
  buttons->addWidget(btnClose);
  lines->addLayout(buttons);
  connect(btnInsert, &QPushButton::clicked, this, &TSymbolDialog::InsertSelected);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

char16_t TSymbolDialog::CharOfCode(uint8_t code) {
  if (code < FirstCode) return 0;
  // Code 0x80 takes entry 0, the euro sign; 0x81 takes entry 1, which is 0 for undefined.
  if (code >= 0x80 && code <= 0x9F) return kHighTable[code - 0x80];
  return code;
}

QString TSymbolDialog::FontName() const { return FFontName; }

void TSymbolDialog::SetFontName(const QString& name) {
  FFontName = name;
  // The grid asks for the font name while painting, so a repaint is all it needs.
  Grid->update();
}

void TSymbolDialog::SetTexts(const QString& caption, const QString& insert, const QString& close) {
  // An empty text keeps the one already shown.
  if (!caption.isEmpty()) setWindowTitle(caption);
  if (!insert.isEmpty()) btnInsert->setText(insert);
  if (!close.isEmpty()) btnClose->setText(close);
}

int TSymbolDialog::SelectedCode() const { return Grid->Selected; }

void TSymbolDialog::SelectCode(int code) {
  // Checked before narrowing, since 321 would otherwise turn into 65 and select a letter.
  Grid->Selected = code >= FirstCode && code <= LastCode && CharOfCode(static_cast<uint8_t>(code)) ? code : -1;
  Grid->update();
}

void TSymbolDialog::InsertSelected() {
  if (Grid->Selected >= 0) emit insertSymbol(static_cast<uint8_t>(Grid->Selected));
}

}  // namespace orv
