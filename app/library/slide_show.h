// The full-screen preview of the library strip: while exactly Ctrl and Alt are held on
// the strip, its selected picture covers the screen, above every other window; any key
// let go hides it again and drops the picture, so nothing stays in memory between uses.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace orv {

// The view of the preview: a black ground with the picture shrunk to fit, centred.
class TSlideShowView : public QWidget {
  Q_OBJECT
public:
  explicit TSlideShowView(QWidget* parent = nullptr);
  const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& picture);
  void Clear() { SetPicture({}); }
  // Where the picture is drawn in the view; empty without one.
  QRect PictureRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  QImage FPicture;
};

class TfrmSlideShow : public QWidget {
  Q_OBJECT
public:
  // The size the picture is decoded for (a JPEG by its DCT), then fitted to the screen.
  static constexpr int RequestedSize = 400;

  explicit TfrmSlideShow(QWidget* parent = nullptr);

  TSlideShowView* ImageEnView1 = nullptr;

  // Exactly Ctrl and Alt: Shift or Meta beside them is not the gesture.
  static bool ExactlyCtrlAlt(Qt::KeyboardModifiers modifiers);
  // The modifiers still held after a key event: a modifier key's own bit is what its
  // release lets go (and its press adds), whatever the platform reported with it.
  static Qt::KeyboardModifiers HeldAfter(int key, Qt::KeyboardModifiers modifiers, bool pressed);

  // The strip's key-down: with exactly Ctrl + Alt held, shows the picture of the
  // selected item of files (none when files is empty or selected is out of range)
  // full screen, and true; false and nothing otherwise.
  bool StripKeyDown(int key, Qt::KeyboardModifiers modifiers, const QStringList& files, int selected);
  // Covers the screen with fileName's picture (empty: black alone). A picture that
  // cannot be read shows black.
  void ShowPicture(const QString& fileName);
  // The view's key-up: anything but exactly Ctrl + Alt still held empties and hides.
  void ImageEnView1KeyUp(int key, Qt::KeyboardModifiers modifiers);
};

// The picture of a file decoded for a target (a JPEG at the smallest DCT scale that
// still covers it) and turned upright; null when it cannot be read.
QImage LoadPreviewPicture(const QString& fileName, int targetWidth, int targetHeight);

}  // namespace orv
