/*
 * Reads the .lng files of one folder and puts the chosen one's texts on a tree of Qt objects,
 * found by object name. Scan fills the list, SetActiveIndex or SetActiveIdentifier picks from it,
 * and what is on screen changes only with a later Translate. Translate reads a text through
 * Current before first replacing it and writes through Apply, so the two must understand the same
 * properties and object kinds. The originals gathered that way are kept across languages and let
 * the next call undo the last one.
 */
#include "app/shell/language_manager.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace orv {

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
  // An identifier outside the table still gets a readable name: 9999 gives "Language 9999".
  return QStringLiteral("Language %1").arg(identifier);
}

void TLanguageManager::Scan(const QString& folder) {
  FFiles.clear();
  // The old index could point at another file or past the end of the new list, so a scan falls
  // back to the built-in language.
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
  // Index 0 is the built-in language and the files count from 1, so index 3 reads FFiles[2]; an
  // index out of range answers as the built-in one.
  if (index <= 0 || index >= Count()) return BuiltInLanguageId;
  return FFiles[static_cast<size_t>(index - 1)].File.Identifier;
}

QString TLanguageManager::FileName(int index) const {
  if (index <= 0 || index >= Count()) return {};
  return FFiles[static_cast<size_t>(index - 1)].FileName;
}

void TLanguageManager::SetActiveIndex(int index) { FActive = index > 0 && index < Count() ? index : 0; }

void TLanguageManager::SetActiveIdentifier(int identifier) {
  // When two files carry the same identifier, the first by file name wins; with no match the
  // built-in language becomes active.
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
  // A name the file lacks gives a null string, just as the built-in language does, so the caller
  // needs a text of its own.
  return it == constants.end() ? QString() : QString::fromStdString(it->second);
}

namespace {

QTabWidget* TabOf(QWidget* page) {
  // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
  // grandparent, not its parent.
  auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
  return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

}  // namespace

QString TLanguageManager::Current(QObject* object, const QString& property) const {
  auto* widget = qobject_cast<QWidget*>(object);
  if (property == "Hint") return widget ? widget->toolTip() : object->property("toolTip").toString();
  if (property == "Items") {
    auto* combo = qobject_cast<QComboBox*>(object);
    QStringList items;
    if (combo)
      for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items.join('|');
  }
  // The first matching kind decides, and Apply tests them in the same order: a group box used as a
  // tab page gives its title, not the tab's text.
  if (auto* action = qobject_cast<QAction*>(object)) return action->text();
  if (auto* menu = qobject_cast<QMenu*>(object)) return menu->title();
  if (auto* box = qobject_cast<QGroupBox*>(object)) return box->title();
  if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(object)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(object)) return edit->text();
  if (widget && TabOf(widget)) return TabOf(widget)->tabText(TabOf(widget)->indexOf(widget));
  if (widget && widget->isWindow()) return widget->windowTitle();
  return {};
}

void TLanguageManager::Apply(QObject* object, const QString& property, const QString& text) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (property == "Hint") {
    if (widget) widget->setToolTip(text);
    else if (auto* action = qobject_cast<QAction*>(object)) action->setToolTip(text);
    return;
  }
  if (property == "Items") {
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
      // The items are loaded again, as a translation does: the caller keeps the index.
      const QSignalBlocker quiet(combo);
      combo->clear();
      // Reverses the join in Current: "A|B" becomes two items, so an item's own text cannot
      // contain the bar.
      combo->addItems(text.split('|'));
    }
    return;
  }
  if (auto* action = qobject_cast<QAction*>(object)) action->setText(text);
  else if (auto* menu = qobject_cast<QMenu*>(object)) menu->setTitle(text);
  else if (auto* box = qobject_cast<QGroupBox*>(object)) box->setTitle(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(object)) button->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(object)) label->setText(text);
  else if (auto* edit = qobject_cast<QLineEdit*>(object)) edit->setText(text);
  else if (widget && TabOf(widget)) TabOf(widget)->setTabText(TabOf(widget)->indexOf(widget), text);
  else if (widget && widget->isWindow()) widget->setWindowTitle(text);
}

void TLanguageManager::Translate(QObject* root) {
  // Back to the forms' own texts first, so that what this language lacks shows them.
  for (const TOriginal& o : FOriginals)
    if (o.Object) Apply(o.Object, o.Property, o.Text);
  if (FActive == 0) return;
  for (const TLangProperty& p : FFiles[static_cast<size_t>(FActive - 1)].File.Properties) {
    const QString name = QString::fromStdString(p.Object), property = QString::fromStdString(p.Property);
    QList<QObject*> targets = root->findChildren<QObject*>(name);
    // findChildren looks only below root, so root itself is added when it bears the name.
    if (root->objectName() == name) targets.prepend(root);
    for (QObject* object : targets) {
      // An original is recorded only before the first write. Otherwise a file that names the same
      // property twice would have its own first text stored as the original; of the two, the later
      // text stays on the object.
      const bool known = std::any_of(FOriginals.begin(), FOriginals.end(), [&](const TOriginal& o) {
        return o.Object == object && o.Property == property;
      });
      if (!known) FOriginals.push_back({object, property, Current(object, property)});
      Apply(object, property, QString::fromStdString(p.Text));
    }
  }
}

}  // namespace orv
