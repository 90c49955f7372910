// The user-interface languages: the ".lng" files of one folder, language 0 being the
// texts built into the windows and dialogs. Making a language active writes its texts
// into the controls by their objectName; a text the language lacks is the built-in one
// again.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/rtl/lang_file.h"
#include "qtbridge/translator.h"

class QObject;

namespace orv {

// The language identifier of the built-in texts: English (United States).
constexpr int BuiltInLanguageId = 1033;

// The customary name of a Windows language identifier ("English (United States)").
QString LanguageName(int identifier);

// A language text with value in place of its first "%<code>" ("%%" is a percent sign).
// The text comes from a language file, which is outside text: it is never a printf format.
QString FillLanguageText(const QString& pattern, QChar code, const QString& value);
// A language text with value in place of its first "%d" or "%s", whichever comes first:
// the questions that take either a number or a name.
QString FillLanguageArgument(const QString& pattern, const QString& value);
// A count in its language text ("the %d selected pages"); the bare number where the
// language has no such text.
QString CountedText(const QString& pattern, qsizetype count);
// The same with several values: each "%<code>" takes the next value given for its code,
// in the order given ("%s: %d of %d" with s, d, d).
QString FillLanguageText(const QString& pattern, std::initializer_list<std::pair<QChar, QString>> values);

class TLanguageManager {
public:
  // Reads every "*.lng" of folder (not its subfolders) in name order; a damaged file is
  // left out. Language 0 stays the built-in one.
  void Scan(const QString& folder);
  int Count() const { return static_cast<int>(FFiles.size()) + 1; }
  int Identifier(int index) const;
  QString Name(int index) const { return LanguageName(Identifier(index)); }
  QString FileName(int index) const;

  int ActiveIndex() const { return FActive; }
  int ActiveIdentifier() const { return Identifier(FActive); }
  void SetActiveIndex(int index);
  // The first file of that identifier, else the built-in language.
  void SetActiveIdentifier(int identifier);

  // A text built in code; empty where the active language does not give it.
  QString Constant(const QString& name) const;
  // Writes the active language's texts of one section into root and everything under
  // it: "Properties" for the main window, the frame's own section for a frame.
  void Translate(QObject* root, const QString& section = "Properties", const QStringList& ignore = {});
  // The active language's text of one control's property in a section; empty where it
  // gives none.
  QString Text(const QString& object, const QString& property, const QString& section = "Properties") const;

private:
  struct TEntry {
    QString FileName;
    TLangFile File;
  };
  std::vector<TEntry> FFiles;
  int FActive = 0;
  TTranslator FTranslator;
};

}  // namespace orv
