// Small helpers the frames build their controls with: a control takes its objectName at
// once, since the language file addresses it by that name.
#pragma once

#include <QLabel>
#include <QString>

#include <string>

namespace orv {

inline QLabel* NewLabel(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// A shape's UTF-16 text as the edits hold it.
inline QString ToQ(const std::u16string& s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace orv
