// The document with its rulers and corner in one window, laid out as the main window
// will have them: the corner at the top left, the rulers along the document's client
// area so that a ruler pixel is a client pixel, and a small scene on the page: photo-like
// rectangles, one turned and one translucent, a guide each way and a selected shape.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "engine/document.h"
#include "platform/ui/system_text.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/qt_clipboard.h"

namespace orv::test {

class TDocumentWindow : public QWidget {
public:
  explicit TDocumentWindow(QWidget* parent = nullptr);
  ~TDocumentWindow() override;

  // Declared before the document, so that the document lets go of them first.
  TdtpRsRuler Top, Left;
  TdtpRsRulerCorner Corner;
  TdtpDocument Doc;
  TControlWidget* DocWidget = nullptr;
  TControlWidget* TopWidget = nullptr;
  TControlWidget* LeftWidget = nullptr;
  TControlWidget* CornerWidget = nullptr;

  // The scene described above, the view at a zoom that shows the page's top part.
  void BuildScene();
  // A card with a photo and a line of text instead (tests/app/card.h), the photo
  // selected, at 4 pixels a millimetre.
  void BuildCard();
  // Shows the window with its scene and waits until it is on the screen; false when the
  // platform never exposes it.
  bool ShowScene();

protected:
  void resizeEvent(QResizeEvent* event) override;
};

// A grab as a bitmap, pixel for pixel.
void ToBitmap(const QImage& image, TBitmap32& b);

// The blocks of ratio x ratio pixels inside area (device pixels of the image) whose
// pixels are not all alike: none in a picture painted at one pixel a block and enlarged,
// many where it was painted at the device's own pixels.
int UnevenBlocks(const QImage& image, const QRect& area, int ratio);

// Runs the Qt Test object of class T in an application with the system's text and the
// system clipboard, as the program will have them.
template <class T> int RunQtTest(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallSystemTextRenderer();
  TQtClipboard clipboard;
  SetClipboard(&clipboard);
  int rc;
  {
    T test;
    rc = QTest::qExec(&test, argc, argv);
  }
  SetClipboard(nullptr);
  SetTextRenderer(nullptr);
  return rc;
}

}  // namespace orv::test
