/*
 * Holds the language files read from a folder and answers lookups from the active one. Scan fills
 * FFiles, and FActive selects an entry by a number one higher than its vector index, since 0
 * stands for the built-in texts and has no file. Constant, Text and Translate read the active
 * file, while the free functions put values into the patterns so obtained.
 */
#include "app/common/language_manager.h"

#include <QDir>

#include <algorithm>

namespace orv {

// An identifier missing from the table still gets a readable name: 9999 becomes "Language 9999".
QString LanguageName(int identifier) {
  static const QHash<int, const char*> names = {
    {1025, "Arabic (Saudi Arabia)"}, {1026, "Bulgarian (Bulgaria)"}, {1028, "Chinese (Taiwan)"},
    {1029, "Czech (Czech Republic)"}, {1030, "Danish (Denmark)"}, {1031, "German (Germany)"},
    {1032, "Greek (Greece)"}, {1033, "English (United States)"}, {1034, "Spanish (Spain, Traditional Sort)"},
    {1035, "Finnish (Finland)"}, {1036, "French (France)"}, {1037, "Hebrew (Israel)"},
    {1038, "Hungarian (Hungary)"}, {1040, "Italian (Italy)"}, {1042, "Korean (Korea)"},
    {1043, "Dutch (Netherlands)"}, {1044, "Norwegian, Bokmål (Norway)"}, {1045, "Polish (Poland)"},
    {1046, "Portuguese (Brazil)"}, {1048, "Romanian (Romania)"}, {1049, "Russian (Russia)"},
    {1050, "Croatian (Croatia)"}, {1051, "Slovak (Slovakia)"}, {1053, "Swedish (Sweden)"},
    {1054, "Thai (Thailand)"}, {1055, "Turkish (Turkey)"}, {1058, "Ukrainian (Ukraine)"},
    {1059, "Belarusian (Belarus)"}, {1060, "Slovenian (Slovenia)"}, {1063, "Lithuanian (Lithuania)"},
    {1065, "Persian (Iran)"}, {1066, "Vietnamese (Vietnam)"}, {1067, "Armenian (Armenia)"},
    {2057, "English (United Kingdom)"}, {2070, "Portuguese (Portugal)"}, {2074, "Serbian (Latin, Serbia)"},
    {3082, "Spanish (Spain)"},
  };
  if (const auto it = names.find(identifier); it != names.end()) return QString::fromUtf8(it.value());
  return QStringLiteral("Language %1").arg(identifier);
}

void TLanguageManager::Scan(const QString& folder) {
  FFiles.clear();
  // The old index would point into the list just emptied, so the caller has to choose a language
  // again after a scan.
  FActive = 0;
  const QStringList names = QDir(folder).entryList({"*.lng"}, QDir::Files, QDir::Name);
  for (const QString& name : names) {
    const QString path = QDir(folder).filePath(name);
    try {
      FFiles.push_back({path, LoadLangFile(path.toStdString())});
    } catch (const Exception&) {
      // A damaged language file is not offered; the others still are.
    }
  }
}

int TLanguageManager::Identifier(int index) const {
  if (index <= 0 || index >= Count()) return BuiltInLanguageId;
  // Index 1 is FFiles[0]. Count() is one more than the number of files, so the check above keeps
  // index - 1 inside the vector.
  return FFiles[static_cast<size_t>(index - 1)].File.Identifier;
}

QString TLanguageManager::FileName(int index) const {
  if (index <= 0 || index >= Count()) return {};
  return FFiles[static_cast<size_t>(index - 1)].FileName;
}

void TLanguageManager::SetActiveIndex(int index) { FActive = index > 0 && index < Count() ? index : 0; }

void TLanguageManager::SetActiveIdentifier(int identifier) {
  // Starts at 1, so a file with identifier 1033 is preferred to the built-in texts of the same
  // identifier.
  for (int i = 1; i < Count(); ++i)
    if (Identifier(i) == identifier) {
      FActive = i;
      return;
    }
  FActive = 0;
}

QString TLanguageManager::Constant(const QString& name) const {
  if (FActive == 0) return {};
  const auto& constants = FFiles[static_cast<size_t>(FActive - 1)].File.Constants;
  const auto it = constants.find(name.toStdString());
  return it == constants.end() ? QString() : QString::fromStdString(it->second);
}

void TLanguageManager::Translate(QObject* root, const QString& section, const QStringList& ignore) {
  // The built-in language is passed as a null file.
  FTranslator.Translate(root, FActive == 0 ? nullptr : &FFiles[static_cast<size_t>(FActive - 1)].File, section, ignore);
}

QString TLanguageManager::Text(const QString& object, const QString& property, const QString& section) const {
  if (FActive == 0) return {};
  const std::vector<TLangProperty>* list = FFiles[static_cast<size_t>(FActive - 1)].File.Section(section.toStdString());
  if (!list) return {};
  const std::string o = object.toStdString(), p = property.toStdString();
  // Object and property must match exactly, case included, and the first matching line wins.
  for (const TLangProperty& line : *list)
    if (line.Object == o && line.Property == p) return QString::fromStdString(line.Text);
  return {};
}

QString FillLanguageText(const QString& pattern, QChar code, const QString& value) {
  return FillLanguageText(pattern, {{code, value}});
}

QString FillLanguageArgument(const QString& pattern, const QString& value) {
  // Finds out which code comes first, stepping over "%%" as a pair: in "100%%d %s" the "%d" is no
  // placeholder, so "s" is chosen.
  for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] == '%' && pattern[i + 1] == '%') ++i;
    else if (pattern[i] == '%' && (pattern[i + 1] == 'd' || pattern[i + 1] == 's'))
      return FillLanguageText(pattern, pattern[i + 1], value);
  }
  // Without a placeholder the call is still needed, to turn "%%" into "%".
  return FillLanguageText(pattern, 'd', value);
}

QString CountedText(const QString& pattern, qsizetype count) {
  return pattern.isEmpty() ? QString::number(count) : FillLanguageArgument(pattern, QString::number(count));
}

// Works in one pass over the pattern and never rescans inserted text, so a file name containing
// "%d" comes out unchanged.
QString FillLanguageText(const QString& pattern, std::initializer_list<std::pair<QChar, QString>> values) {
  std::vector<std::pair<QChar, QString>> left(values);
  QString out;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      const auto next = std::find_if(left.begin(), left.end(), [&](const auto& v) { return v.first == pattern[i + 1]; });
      if (next != left.end()) {
        out += next->second;
        // A used value is removed so that the next placeholder of that code takes the following
        // one: "%d of %d" with 2 and 5 gives "2 of 5". A placeholder with no value left is copied
        // as it stands.
        left.erase(next);
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace orv
