/*
 * Wires a document, two rulers and a corner to one widget each, then fills the document with a
 * fixed scene or a card for tests to drive. The constructor makes the widgets first, then hands
 * the rulers and corner to the document. Resizing places all four and has the document refresh its
 * rulers. Two free functions turn a grabbed window image into a bitmap and count blocks of unequal
 * pixels.
 */
#include "tests/qtbridge/document_window.h"

#include <QImage>

#include <algorithm>

#include "engine/page.h"
#include "tests/app/card.h"
#include "tests/support/engine/shapes.h"

namespace orv::test {

TDocumentWindow::TDocumentWindow(QWidget* parent) : QWidget(parent) {
  Left.SetDirection(rdLeft);
  Top.SetHairLine(true);
  Left.SetHairLine(true);
  Corner.SetUnits(ruMilli);
  CornerWidget = new TControlWidget(Corner, this);
  TopWidget = new TControlWidget(Top, this);
  LeftWidget = new TControlWidget(Left, this);
  DocWidget = new TControlWidget(Doc, this);
  Doc.SetRulerTop(&Top);
  Doc.SetRulerLeft(&Left);
  Doc.SetRulerCorner(&Corner);
  resize(640, 480);
}

// Left to QWidget, the children would go only in the base destructor, after the member controls
// they refer to.
TDocumentWindow::~TDocumentWindow() {
  // The widgets detach from their controls while both are still there.
  delete DocWidget;
  delete TopWidget;
  delete LeftWidget;
  delete CornerWidget;
}

// The rulers start one border further in than the document's widget: with l 20 and b 2 the widget
// begins at x 20 and the top ruler at 22, where the client area starts.
void TDocumentWindow::resizeEvent(QResizeEvent*) {
  const int l = Left.Width(), t = Top.Height(), b = Doc.BorderWidth();
  const int w = width(), h = height();
  CornerWidget->setGeometry(0, 0, l + b, t);
  TopWidget->setGeometry(l + b, 0, std::max(w - l - b, 0), t);
  LeftWidget->setGeometry(0, t + b, l, std::max(h - t - b, 0));
  DocWidget->setGeometry(l, t, std::max(w - l, 0), std::max(h - t, 0));
  Doc.UpdateRulers();
}

bool TDocumentWindow::ShowScene() {
  BuildScene();
  show();
  return QTest::qWaitForWindowExposed(this);
}

void TDocumentWindow::BuildScene() {
  TdtpPage* page = Doc.CurrentPage();
  struct Part { float l, t, w, h, angle; int alpha; TColor32 color, mark; } parts[] = {
    {15, 15, 80, 55, 0, 255, 0xFF2F6FB0, 0xFFF0C030},
    {105, 20, 85, 60, 8, 255, 0xFFB04A2F, 0xFFF0E0A0},
    {30, 85, 150, 40, 0, 170, 0xFF3F9F5F, 0},
  };
  for (const Part& p : parts) {
    auto s = MakeFill(p.l, p.t, p.w, p.h, p.color, p.mark);
    s->SetDocAngle(p.angle);
    s->SetMasterAlpha(p.alpha);
    page->AddShape(std::move(s));
  }
  TdtpPageGuides* guides = page->Guides();
  guides->SetGuide(guides->Add(true), {0, 78}, {page->PageWidth(), 78});
  guides->SetGuide(guides->Add(false), {100, 0}, {100, page->PageHeight()});
  Doc.SetColor(clAppWorkSpace);  // the desk around the paper
  Doc.SetHandlePainter(hpW2K3Handle);
  page->GetShapes(0)->SetSelected(true);
  Doc.SetScreenDpm(2.5f);
  Doc.AdjustScrollRange();
}

void TDocumentWindow::BuildCard() {
  MakeCard(Doc);
  Doc.SetColor(clAppWorkSpace);
  Doc.SetHandlePainter(hpW2K3Handle);
  Doc.CurrentPage()->GetShapes(0)->SetSelected(true);
  Doc.SetScreenDpm(4.0f);
  Doc.AdjustScrollRange();
}

void ToBitmap(const QImage& image, TBitmap32& b) {
  // One known 32-bit layout lets each row be copied whole as TColor32.
  const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
  b.SetSize(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y)
    std::copy_n(reinterpret_cast<const TColor32*>(rgb.constScanLine(y)), rgb.width(), b.ScanLine(y));
}

int UnevenBlocks(const QImage& image, const QRect& area, int ratio) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const QRect inside = area.intersected(rgb.rect());
  int uneven = 0;
  // Only whole blocks count: 10 pixels at ratio 4 give blocks at 0 and 4, and the last 2 pixels
  // are left out. The ratio must be at least 1, or the loop would not advance.
  for (int y = inside.top(); y + ratio <= inside.bottom() + 1; y += ratio)
    for (int x = inside.left(); x + ratio <= inside.right() + 1; x += ratio) {
      const QRgb first = rgb.pixel(x, y);
      bool alike = true;
      for (int dy = 0; dy < ratio && alike; ++dy)
        for (int dx = 0; dx < ratio && alike; ++dx) alike = rgb.pixel(x + dx, y + dy) == first;
      uneven += !alike;
    }
  return uneven;
}

}  // namespace orv::test
