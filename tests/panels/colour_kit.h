// What the colour choosers' tests share: answering a modal window (a dialog, the screen
// picker) once it shows, a palettes folder of the test's own, and a colour as RRGGBB.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "panels/colour/color_dialog.h"
#include "panels/colour/screen_picker.h"

namespace orv::test {

// Runs answer on the first window of type W that shows as the active modal one (or, for
// the picker, as a visible top level), polling while a modal loop runs.
template <class W> void WhenShown(std::function<void(W*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    W* found = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!found)
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<W*>(w); candidate && candidate->isVisible()) found = candidate;
    if (!found) return;
    timer->stop();
    timer->deleteLater();
    answer(found);
  });
  timer->start();
}

// A mouse event at a point of the widget: a move without buttons, or a left press or release.
inline void MouseAt(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
  QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), changed, held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

// TColor ($00BBGGRR) as the RRGGBB a person reads.
inline QString Hex(TColor c) { return TsColorDialogFormEx::TColorToHex(c); }

// Whether six of any hex digit in the edit's font fit the room the style leaves for
// text, less the line edit's own side margins.
inline bool SixDigitsFit(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.rect();
  option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
  const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit) -
                         edit.textMargins();
  for (const QChar digit : QStringLiteral("0123456789ABCDEF"))
    if (contents.width() - 2 * 2 < edit.fontMetrics().horizontalAdvance(QString(6, digit))) return false;
  return true;
}

// A program folder whose "palettes" holds the files given (name without ".pal", bytes).
struct TPaletteFolder {
  QTemporaryDir Dir;
  explicit TPaletteFolder(const std::vector<std::pair<QString, QByteArray>>& files) {
    QDir(Dir.path()).mkpath("palettes");
    for (const auto& [name, bytes] : files) {
      QFile f(Dir.path() + "/palettes/" + name + ".pal");
      f.open(QIODevice::WriteOnly);
      f.write(bytes);
    }
  }
  QString Path() const { return Dir.path() + "/"; }
};

}  // namespace orv::test
