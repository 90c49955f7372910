// A widget as the display server shows it: the screen's pixels under the widget, not
// what the widget would paint, so that a test sees what a person sees.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

namespace orv::test {

inline QImage ShownOnScreen(const QWidget& widget) {
  const QRect area(widget.mapToGlobal(QPoint(0, 0)), widget.size());
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace orv::test
