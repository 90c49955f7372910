#include "panels/effects/knob.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

#include "panels/colour/color_shape.h"

namespace orv {

namespace {

constexpr double kSpan = 7;  // radians the whole range turns through

int KnobRound(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

TmKnob::TmKnob(QWidget* parent) : QWidget(parent) {
  resize(60, 60);
  setAutoFillBackground(true);
}

TmKnob::~TmKnob() = default;

void TmKnob::SetMax(int value) {
  if (value == FMax) return;
  FMax = value;
  update();
}

void TmKnob::SetPosition(int value) {
  if (value == FPosition) return;
  // Max first, then Min: a range turned round (Min above Max) ends on Min, as a stored
  // form with such a range always has.
  if (value > FMax) value = FMax;
  if (value < FMin) value = FMin;
  FPosition = value;
  update();
  if (OnChange) OnChange(this, FPosition);
}

void TmKnob::SetFaceColor(TColor value) {
  FFaceColor = value;
  update();
}

void TmKnob::SetTickColor(TColor value) {
  if (value == FTickColor) return;
  FTickColor = value;
  update();
}

void TmKnob::SetAllowUserDrag(bool value) {
  if (value == FAllowUserDrag) return;
  FAllowUserDrag = value;
  update();
}

void TmKnob::SetMarkStyle(TMarkStyle value) {
  if (value == FMarkStyle) return;
  FMarkStyle = value;
  update();
}

void TmKnob::SetPicture(const QImage& face) {
  FPicture = face.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  update();
}

double TmKnob::AngleOf(int position) const {
  if (FMax == FMin) return 0;
  return (position - (FMin + FMax) / 2.0) / (FMax - FMin) * kSpan;
}

void TmKnob::UpdatePositionAngle() { DrawMark(); }

void TmKnob::DrawMark() {
  if (FTempBmp.isNull()) {
    if (FPicture.isNull()) {
      FPicture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
      FPicture.fill(Qt::transparent);
    }
    FTempBmp = FPicture.copy();
  }
  FPicture = FTempBmp.copy();
  update();
  if (FPosition < FMin) return;
  const double a = AngleOf(FPosition);
  const int cx = (width() - 4) / 2, cy = (height() - 4) / 2;
  QPainter p(&FPicture);
  p.setPen(QPen(QColor(255, 0, 0), 2, Qt::SolidLine, Qt::FlatCap));
  if (FMarkStyle == msLine) {
    const int x = KnobRound(cx + std::sin(a) * (cx - (width() - 4) / 9));
    const int y = KnobRound(cy - std::cos(a) * (cy - (height() - 4) / 9));
    p.drawLine(cx, cy, x, y);
  } else {
    // A disc 6 pixels across at the centre, outlined by the red pen.
    p.setBrush(ToQColor(FTickColor));
    p.drawEllipse(QRect(cx - 3, cy - 3, 6, 6));
  }
}

void TmKnob::SetPositionFromPoint(int x, int y) {
  // The press is judged from the control's true centre, not the mark's.
  const int cx = width() / 2, cy = height() / 2;
  if (FMax != FMin) {
    double d = std::hypot(double(x - cx), double(y - cy));
    if (d == 0) d = 1e-13;
    double a;
    if (y < cy) {
      a = std::asin((x - cx) / d);
    } else {
      a = std::asin((cx - x) / d);
      a += x > cx ? std::numbers::pi : -std::numbers::pi;
    }
    SetPosition(KnobRound((FMax - FMin) * a / kSpan + (FMin + FMax) / 2.0));
  }
  DrawMark();
}

void TmKnob::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!FPicture.isNull()) p.drawImage(0, 0, FPicture);
}

void TmKnob::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (OnMouseDown) OnMouseDown(this, event->button(), event->buttons(), at.x(), at.y());
  event->accept();
  if (FAllowUserDrag) {
    FDragging = true;
    SetPositionFromPoint(at.x(), at.y());
    update();
  }
}

void TmKnob::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (OnMouseMove) OnMouseMove(this, event->button(), event->buttons(), at.x(), at.y());
  event->accept();
  if (FDragging) SetPositionFromPoint(at.x(), at.y());
}

void TmKnob::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (OnMouseUp) OnMouseUp(this, event->button(), event->buttons(), at.x(), at.y());
  event->accept();
  FDragging = false;
}

QImage TmKnob::DrawFace(int size, QColor base) {
  QImage face(size, size, QImage::Format_ARGB32_Premultiplied);
  face.fill(Qt::transparent);
  QPainter p(&face);
  p.setRenderHint(QPainter::Antialiasing);
  // Centred where the mark is drawn from, which sits 2 px up and left of the middle.
  const QPointF c((size - 4) / 2, (size - 4) / 2);
  const double r = (size - 4) / 2.0 - 1;
  // Rim: a darker ring lit from the top left.
  QLinearGradient rim(c - QPointF(r, r), c + QPointF(r, r));
  rim.setColorAt(0, base.lighter(150));
  rim.setColorAt(1, base.darker(220));
  p.setPen(Qt::NoPen);
  p.setBrush(rim);
  p.drawEllipse(c, r, r);
  // The cap: a soft dome.
  const double cap = r * 0.84;
  QRadialGradient dome(c - QPointF(cap * 0.35, cap * 0.35), cap * 1.4);
  dome.setColorAt(0, base.lighter(170));
  dome.setColorAt(0.6, base);
  dome.setColorAt(1, base.darker(160));
  p.setBrush(dome);
  p.drawEllipse(c, cap, cap);
  // Grip notches round the rim, one every 15 degrees.
  p.setPen(QPen(base.darker(250), 1.2));
  for (int i = 0; i < 24; ++i) {
    const double a = i * std::numbers::pi / 12;
    const QPointF dir(std::sin(a), -std::cos(a));
    p.drawLine(c + dir * (cap + 1.5), c + dir * (r - 1));
  }
  return face;
}

}  // namespace orv
