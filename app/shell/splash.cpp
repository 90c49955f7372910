#include "app/shell/splash.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

namespace orv {

namespace {

// The picture on top: the program's name over a soft band, drawn here.
QPixmap SplashPicture(int width, int height) {
  QPixmap picture(width, height);
  QPainter p(&picture);
  QLinearGradient band(0, 0, width, height);
  band.setColorAt(0, QColor(0x2f, 0x5f, 0x8f));
  band.setColorAt(1, QColor(0xb7, 0x86, 0x2f));
  p.fillRect(picture.rect(), band);
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(44);
  font.setBold(true);
  p.setFont(font);
  p.drawText(picture.rect().adjusted(0, 0, 0, -20), Qt::AlignCenter, "Orvelle");
  font.setPixelSize(14);
  font.setBold(false);
  p.setFont(font);
  p.drawText(picture.rect().adjusted(0, 60, 0, 0), Qt::AlignCenter, "photo frames, collages, cards");
  return picture;
}

}  // namespace

TfrmSplash::TfrmSplash(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
  setObjectName("frmSplash");
  resize(FormWidth, 369);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(0, 0, FormWidth, 150);
  Image1->setPixmap(SplashPicture(FormWidth, 150));
  pgb1 = new QProgressBar(this);
  pgb1->setObjectName("pgb1");
  pgb1->setRange(0, 100);
  pgb1->setValue(0);
  pgb1->setTextVisible(false);
  pgb1->setGeometry(8, 156, FormWidth - 16, 12);
  stranslated1 = new QLabel("Translated by:", this);
  stranslated1->setObjectName("stranslated1");
  stranslated1->setGeometry(8, 180, FormWidth - 16, 20);
  sLabelFX1 = new QLabel(this);
  sLabelFX1->setObjectName("sLabelFX1");
  sLabelFX1->setGeometry(8, 210, 100, 20);
  sLabelFX1->hide();
  OK = new QPushButton("OK", this);
  OK->setObjectName("OK");
  OK->setGeometry(FormWidth / 2 - 40, 330, 80, 28);
  connect(OK, &QPushButton::clicked, this, &QDialog::accept);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TfrmSplash::Timer1Timer);
}

void TfrmSplash::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfrmSplash::FormShow() {
  // Shown only where a language file translated it.
  stranslated1->setVisible(stranslated1->text() != "Translated by:");
  if (height() != AboutHeight) {
    Timer1->start();
    return;
  }
  // The About box has a border. A change of flags hides a shown window, so the About
  // command gives it its flags before it shows; a box shown without them is shown again.
  if (windowFlags() & Qt::FramelessWindowHint) {
    setWindowFlags(Qt::Dialog);
    show();
  }
  Image1->setFixedHeight(AboutPictureHeight);
  Image1->setPixmap(SplashPicture(FormWidth, AboutPictureHeight));
  sLabelFX1->setText("3.00");
  sLabelFX1->show();
  pgb1->hide();
  LayOutAbout();
}

void TfrmSplash::LayOutAbout() {
  // The labels stand in rows under the picture in the order they were placed, the
  // hidden ones taking no room, so no empty band opens between the picture and the
  // text; OK stays at the foot.
  std::map<int, std::vector<QWidget*>> rows;
  for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (label != Image1 && !label->isHidden()) rows[label->y()].push_back(label);
  int top = AboutPictureHeight + 10;
  for (auto& [oldTop, row] : rows) {
    int height = 0;
    for (QWidget* w : row) {
      w->move(w->x(), top);
      height = std::max(height, w->height());
    }
    top += height + 6;
  }
  OK->move(OK->x(), AboutHeight - OK->height() - 12);
}

void TfrmSplash::Timer1Timer() {
  pgb1->setValue(pgb1->value() + 4);
  if (pgb1->value() >= 100) {
    QThread::msleep(100);
    accept();
  }
}

void TfrmSplash::done(int result) {
  Timer1->stop();  // closing is always allowed
  QDialog::done(result);
}

void ShowSplash(int height) {
  TfrmSplash form;
  form.resize(TfrmSplash::FormWidth, height);
  if (const QScreen* screen = QApplication::primaryScreen())
    form.move(screen->geometry().center() - QPoint(TfrmSplash::FormWidth / 2, height / 2));
  form.exec();
}

}  // namespace orv
