/*
 * Stacks a label over a percentage gauge in a window of fixed size; callers set the text and value
 * through the public pointers, and ShowNow places and paints it.
 */
#include "app/common/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace orv {

TfrmProgress::TfrmProgress(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("frmProgress");
  setFixedSize(FormWidth, FormHeight);
  auto* lines = new QVBoxLayout(this);
  lines->setContentsMargins(8, 4, 8, 6);
  lines->setSpacing(2);
  sLabel1 = new QLabel(this);
  sLabel1->setObjectName("sLabel1");
  lines->addWidget(sLabel1);
  sg12 = new QProgressBar(this);
  sg12->setObjectName("sg12");
  sg12->setRange(0, 100);
  sg12->setValue(0);
  // "%p" is Qt's percentage placeholder; the last "%" is shown as it is.
  sg12->setFormat("%p%");
  lines->addWidget(sg12);
}

void TfrmProgress::ShowNow() {
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Integer halves: the corner lies 210 left of and 26 above the centre.
    move(area.center() - QPoint(FormWidth / 2, FormHeight / 2));
  }
  show();
  repaint();
}

}  // namespace orv
