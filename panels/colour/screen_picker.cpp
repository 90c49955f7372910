/*
 * Lets the user take a colour from a frozen copy of the screen. ScreenPicker::Run makes the copy
 * before its window appears, hands the caller's callbacks to a TScreenForm and waits in a local
 * event loop. Mouse events look pixels up in the copy with PixelAt, where clNone means no pixel.
 * When the window closes, closeEvent emits closed(), which ends the loop, and FPicked then tells
 * Run whether a colour was taken.
 */
#include "panels/colour/screen_picker.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include "panels/colour/color_shape.h"
#include "qtbridge/qt_cursors.h"

namespace orv {

namespace {

constexpr QRgb kPickFrame = qRgb(0x2f, 0x6f, 0xb7);  // the picker's frame and banner
// paintEvent doubles this for its pen, since the half of the stroke outside the window is cut off.
constexpr int kPickBorder = 3;              // the frame's width, in pixels

// The pipette drawn as for 32 x 32 pixels, scaled to size; boldness widens its strokes.
QPixmap PipettePicture(int size, qreal boldness) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  // A pipette lying from the bottom left up to the right: the glass tube, then the bulb.
  p.translate(1, 30);
  // The origin is now the tip, at the cursor's hot spot (1, 30). The bulb ends 36 units along the
  // slant, at about (26.5, 4.5), still inside the 32 units.
  p.rotate(-45);
  QPainterPath tube;
  tube.moveTo(0, 0);
  tube.lineTo(4, -2);
  tube.lineTo(22, -2);
  tube.lineTo(22, 2);
  tube.lineTo(4, 2);
  tube.closeSubpath();
  QPainterPath bulb;
  bulb.addRoundedRect(QRectF(22, -4.5, 14, 9), 4, 4);
  // The wide white pass comes first and leaves a rim round the thin black one, so the shape stands
  // out on dark and light ground. On a 16-pixel button a boldness of 2.2 makes the black stroke
  // 1.1 pixels wide.
  for (const auto& [width, colour] : {std::pair{3.0, QColor(Qt::white)}, std::pair{1.0, QColor(Qt::black)}}) {
    p.setPen(QPen(colour, width * boldness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(width > 1 ? QBrush(Qt::white) : QBrush(QColor(200, 225, 255)));
    p.drawPath(tube);
    p.setBrush(width > 1 ? QBrush(Qt::white) : QBrush(Qt::black));
    p.drawPath(bulb);
  }
  return picture;
}

}  // namespace

QPixmap PickerCursorPicture() { return PipettePicture(32, 1); }

QPixmap PickerButtonPicture(int size) { return PipettePicture(size, 2.2); }

TScreenForm::TScreenForm(QImage copy) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FCopy(std::move(copy)) {
  setObjectName("ScreenForm");
  setWindowTitle("Pick a color...");
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Run keeps the form on its stack and reads it after the close, so Qt must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Without tracking, moves would arrive only while a button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  RegisterCursor(crPicker, QCursor(PickerCursorPicture(), 1, 30));
  setCursor(QtCursor(crPicker));
  // Made hidden at once, so that mouseMoveEvent has a shape to colour even before SetPreview.
  FPreview = new TColorShape(this);
  FPreview->setObjectName("PickPreview");
  FPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
  FPreview->hide();
  // The caption as a banner; the pick goes through it to the copy beneath.
  FHint = new QLabel(windowTitle(), this);
  FHint->setObjectName("PickHint");
  FHint->setAttribute(Qt::WA_TransparentForMouseEvents);
  FHint->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 6px 14px; font-weight: bold; }")
                           .arg(QColor(kPickFrame).name(), QColor(Qt::white).name()));
  FHint->adjustSize();
}

// Rounding goes to the shape's constructor, so the old shape is deleted and a new one made; a
// pointer taken from Preview() earlier is then dangling. With the screen at (1920, 0), a swatch at
// (2000, 100) lands at (80, 100).
void TScreenForm::SetPreview(const QRect& global, TColor color, bool rounded) {
  delete FPreview;
  FPreview = new TColorShape(this, rounded);
  FPreview->setObjectName("PickPreview");
  FPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
  FPreview->SetBrushColor(color);
  // The window lies over the whole screen from its top left corner.
  FPreview->setGeometry(global.translated(-QGuiApplication::primaryScreen()->geometry().topLeft()));
  FPreview->show();
}

TColor TScreenForm::PixelAt(QPoint global) const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  // The point is in logical pixels, the copy in physical ones: at ratio 2, an offset of (100, 50)
  // reads pixel (200, 100).
  const QPoint at = ((global - s->geometry().topLeft()) * FCopy.devicePixelRatio());
  if (!FCopy.rect().contains(at)) return clNone;
  return FromQColor(QColor(FCopy.pixel(at)));
}

void TScreenForm::EndSelection(int x, int y, bool pick) {
  FPicked = pick ? PixelAt(QPoint(x, y)) : clNone;
  close();
}

void TScreenForm::showEvent(QShowEvent*) {
  const QScreen* s = QGuiApplication::primaryScreen();
  setGeometry(s->geometry());
}

void TScreenForm::resizeEvent(QResizeEvent*) { FHint->move((width() - FHint->width()) / 2, kPickBorder); }

void TScreenForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  const QScreen* s = QGuiApplication::primaryScreen();
  p.drawImage(mapFromGlobal(s->geometry().topLeft()), FCopy);
  // The frame tells the still copy from the live screen; picks read the copy beneath.
  p.setPen(QPen(QColor(kPickFrame), kPickBorder * 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect());
}

void TScreenForm::mouseMoveEvent(QMouseEvent* event) {
  const TColor pixel = PixelAt(event->globalPosition().toPoint());
  if (pixel == clNone) return;
  FPreview->SetBrushColor(pixel);
  if (OnMove) OnMove(pixel);
}

void TScreenForm::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->globalPosition().toPoint();
  const TColor pixel = PixelAt(at);
  // A press outside the copy leaves FPressed as it was, so it does not by itself let the release
  // close the window.
  if (pixel == clNone) return;
  FPressed = true;
  FPicked = pixel;
  if (OnPick) OnPick(pixel);
  if (FCloseOnPress) EndSelection(at.x(), at.y(), true);
}

void TScreenForm::mouseReleaseEvent(QMouseEvent*) {
  if (FPressed) close();
}

void TScreenForm::keyPressEvent(QKeyEvent* event) {
  // Once a press has reported its pixel through OnPick, Escape no longer cancels.
  if (event->key() == Qt::Key_Escape && !FPressed) EndSelection(0, 0, false);
}

void TScreenForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit closed();
}

QImage ScreenPicker::CopyScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  QPixmap copy;
  if (QGuiApplication::platformName() != "wayland") copy = screen->grabWindow(0);
  if (!copy.isNull()) return copy.toImage().convertToFormat(QImage::Format_RGB32);

  const qreal ratio = screen->devicePixelRatio();
  QImage composed(screen->geometry().size() * ratio, QImage::Format_RGB32);
  // With the ratio set, the painter takes logical coordinates though the image is physical: 1920 x
  // 1080 at 1.5 gives 2880 x 1620 pixels.
  composed.setDevicePixelRatio(ratio);
  composed.fill(Qt::black);
  QPainter p(&composed);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || qobject_cast<TScreenForm*>(w)) continue;
    p.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft(), w->grab());
  }
  return composed;
}

bool ScreenPicker::Run(const TOptions& options, const std::function<void(TColor)>& onMove,
                       const std::function<void(TColor)>& onPick) {
  TScreenForm form(CopyScreen());
  form.setCursor(QtCursor(crCross));
  form.SetPreview(options.Preview, options.PreviewColor, options.Rounded);
  form.SetCloseOnPress(options.CloseOnPress);
  form.OnMove = onMove;
  form.OnPick = onPick;
  form.setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QObject::connect(&form, &TScreenForm::closed, &loop, &QEventLoop::quit);
  form.setWindowState(Qt::WindowMaximized);
  form.show();
  form.activateWindow();
  form.setFocus();
  // If the window is already closed, closed() has gone by and the loop would wait for it in vain.
  if (form.isVisible()) loop.exec();
  return form.Picked();
}

}  // namespace orv
