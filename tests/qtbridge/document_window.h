// The document with its rulers and corner in one window, laid out as the main window
// will have them: the corner at the top left, the rulers along the document's client
// area so that a ruler pixel is a client pixel, and a small scene on the page: photo-like
// rectangles, one turned and one translucent, a guide each way and a selected shape.
#pragma once

#include <QWidget>

#include "engine/document.h"
#include "qtbridge/control_widget.h"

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

protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace orv::test
