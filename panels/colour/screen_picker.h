// The screen colour picker of the colour dialog and the colour panel's eyedropper. It
// copies the primary screen, then covers the screen with a borderless window on top that
// shows the copy, so that every pixel reads from the same still picture: the pointer
// moving over it previews the pixel under it, a press takes it, Escape gives up.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

#include "platform/ui/color.h"
#include "platform/ui/cursors.h"

class QLabel;

namespace orv {

class TColorShape;

// The eyedropper cursor, entered in the cursor table when the picker's window is made.
constexpr TCursor crPicker = 13;
QPixmap PickerCursorPicture();  // 32 x 32, the tip at (1, 30)
// The same pipette for a button of the eyedropper, size x size, its strokes thick enough
// to make out at a button's small size.
QPixmap PickerButtonPicture(int size);

// The borderless, topmost window over the whole screen ("Pick a color..."). It shows a
// still copy of the screen, framed and with its caption at the top, so that it does not
// pass for the screen itself.
class TScreenForm : public QWidget {
  Q_OBJECT
public:
  explicit TScreenForm(QImage copy);

  // The preview over the caller's swatch, at a rectangle of the screen.
  void SetPreview(const QRect& global, TColor color, bool rounded);
  TColorShape* Preview() const { return FPreview; }
  QLabel* Hint() const { return FHint; }
  // Closes at the press (the dialog) or at the release after it (the panel).
  void SetCloseOnPress(bool close) { FCloseOnPress = close; }

  // The copy's pixel at a point of the screen; clNone outside it.
  TColor PixelAt(QPoint global) const;
  // The pixel at x, y (of the screen) when pick is set, clNone otherwise; then closes.
  void EndSelection(int x, int y, bool pick);
  TColor PickedColor() const { return FPicked; }
  bool Picked() const { return FPicked != clNone; }

  std::function<void(TColor)> OnMove;  // each move: the pixel under the pointer
  std::function<void(TColor)> OnPick;  // a press: the pixel under it

signals:
  void closed();

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  QImage FCopy;
  TColorShape* FPreview = nullptr;
  QLabel* FHint = nullptr;
  TColor FPicked = clNone;
  bool FPressed = false;
  bool FCloseOnPress = false;
};

class ScreenPicker {
public:
  // The primary screen as the window system shows it. Only where it gives none, or on
  // Wayland, which gives a client no other program's pixels, it is made of our own
  // visible windows. The copy is never judged by its pixels: a black desktop is black.
  static QImage CopyScreen();

  struct TOptions {
    QRect Preview;          // on the screen
    TColor PreviewColor = clWhite;
    bool Rounded = false;
    bool CloseOnPress = false;
  };
  // Shows the window modally over a copy of the screen; true when a pixel was taken.
  static bool Run(const TOptions& options, const std::function<void(TColor)>& onMove,
                  const std::function<void(TColor)>& onPick);
};

}  // namespace orv
