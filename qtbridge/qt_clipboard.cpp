#include "qtbridge/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace orv {

bool TQtClipboard::HasText() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText();
}

std::string TQtClipboard::GetText() const { return QGuiApplication::clipboard()->text().toStdString(); }

void TQtClipboard::SetText(const std::string& utf8) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
}

void TQtClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

}  // namespace orv
