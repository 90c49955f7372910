// Writes a language section's "control.Property=text" lines into a window's, dialog's or
// frame's tree of widgets by objectName, and remembers each control's own text for the way back
// to the built-in language. A frame is translated from its own section, so two frames
// may each hold a "Label1" with a text of its own, and may name lines of its section that
// are not for it (its fonts, its skin: "*.Font.Name").
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/rtl/lang_file.h"

class QObject;

namespace orv {

class TTranslator {
public:
  // Gives root and everything under it its own texts back, then the texts of file's
  // section (none: the built-in language). A part of the tree that was translated from
  // a section of its own before (a frame inside the main window) keeps to that section.
  // A line whose "control.Property" matches a wildcard pattern of ignore (ASCII case
  // ignored) is left out; the patterns stay with root for every later translation.
  void Translate(QObject* root, const TLangFile* file, const QString& section, const QStringList& ignore = {});

  // The section a tree was last translated from; empty when never.
  static QString SectionOf(const QObject* root);

private:
  void TranslateTree(QObject* root, const TLangFile* file, const QString& section);
  static QString Current(QObject* object, const QString& property);
  static void Apply(QObject* object, const QString& property, const QString& text);

  struct TOriginal {
    QPointer<QObject> Object;
    QString Property, Text;
  };
  std::vector<TOriginal> FOriginals;  // the built-in texts of every control a language touched
};

}  // namespace orv
