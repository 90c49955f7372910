/*
 * Switches the texts of a QObject tree between the built-in language and a language file, matching
 * lines to objects by objectName. Translate stamps the section and the ignore patterns on the root
 * as dynamic properties, and TranslateTree reads them back while it walks the tree. An object
 * first gets its remembered texts back through Apply, then the file's lines; Current reads a text
 * just before its first replacement, and FOriginals keeps it. Subtrees stamped with a section are
 * set aside and walked afterwards with their own section and patterns.
 */
#include "qtbridge/translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace orv {

namespace {

// The dynamic property that marks the root of a translated tree with its section.
constexpr char kSectionProperty[] = "orvLanguageSection";
// And the patterns of the lines that tree leaves out.
constexpr char kIgnoreProperty[] = "orvLanguageIgnore";

bool Ignored(const QList<QRegularExpression>& ignore, const QString& key) {
  return std::any_of(ignore.begin(), ignore.end(), [&](const QRegularExpression& re) { return re.match(key).hasMatch(); });
}

// QTabWidget holds its pages in an inner QStackedWidget, so the tab widget is the page's
// grandparent. A page of a plain stack gives nullptr; page itself must not be null.
QTabWidget* TabOf(QWidget* page) {
  auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
  return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

}  // namespace

QString TTranslator::SectionOf(const QObject* root) { return root ? root->property(kSectionProperty).toString() : QString(); }

// Any property other than Hint and Items means the object's main text, whatever its name. The type
// tests must stay in step with Apply's, or a saved text would go back to a different place.
QString TTranslator::Current(QObject* object, const QString& property) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (property == "Hint") return widget ? widget->toolTip() : object->property("toolTip").toString();
  if (property == "Items") {
    auto* combo = qobject_cast<QComboBox*>(object);
    QStringList items;
    if (combo)
      for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    if (auto* list = qobject_cast<QListWidget*>(object))
      for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items.join('|');
  }
  if (auto* action = qobject_cast<QAction*>(object)) return action->text();
  // Menus are tested before the window case below, since a QMenu is itself a popup window and its
  // title is what counts.
  if (auto* menu = qobject_cast<QMenu*>(object)) return menu->title();
  if (auto* box = qobject_cast<QGroupBox*>(object)) return box->title();
  if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(object)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(object)) return edit->text();
  // Reached by pages of no type tested above: a QGroupBox used as a page gives its own title, not
  // the tab's.
  if (widget && TabOf(widget)) return TabOf(widget)->tabText(TabOf(widget)->indexOf(widget));
  if (widget && widget->isWindow()) return widget->windowTitle();
  return {};
}

void TTranslator::Apply(QObject* object, const QString& property, const QString& text) {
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
      // clear() also drops icons and user data; the refill brings back texts alone. "Small|Large"
      // becomes two entries.
      combo->clear();
      combo->addItems(text.split('|'));
    } else if (auto* list = qobject_cast<QListWidget*>(object)) {
      // Keeps the list's handlers from running on the half-filled state.
      const QSignalBlocker quiet(list);
      list->clear();
      list->addItems(text.split('|'));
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

void TTranslator::Translate(QObject* root, const TLangFile* file, const QString& section, const QStringList& ignore) {
  if (!root) return;
  // Controls that are gone are forgotten; an address may be in use by a new one.
  FOriginals.erase(std::remove_if(FOriginals.begin(), FOriginals.end(), [](const TOriginal& o) { return !o.Object; }),
                   FOriginals.end());
  // Both properties must be set before the walk, which reads them. A repeated call replaces the
  // patterns, so it has to pass them again; a walk from an outer root leaves them as they are.
  root->setProperty(kSectionProperty, section);
  root->setProperty(kIgnoreProperty, ignore);
  TranslateTree(root, file, section);
}

void TTranslator::TranslateTree(QObject* root, const TLangFile* file, const QString& section) {
  QList<QRegularExpression> ignore;
  for (const QString& pattern : root->property(kIgnoreProperty).toStringList())
    ignore.push_back(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                        QRegularExpression::CaseInsensitiveOption));
  // Holds pointers into the file's own list, so the file must stay unchanged during the walk.
  // Without a file the table stays empty and the walk just restores.
  QHash<QString, std::vector<const TLangProperty*>> lines;
  if (const std::vector<TLangProperty>* list = file ? file->Section(section.toStdString()) : nullptr)
    for (const TLangProperty& p : *list)
      if (!Ignored(ignore, QString::fromStdString(p.Object + "." + p.Property)))
        lines[QString::fromStdString(p.Object)].push_back(&p);
  // Indices rather than pointers, because FOriginals grows during the walk and may move its
  // entries.
  QHash<const QObject*, std::vector<size_t>> originals;
  for (size_t i = 0; i < FOriginals.size(); ++i) originals[FOriginals[i].Object.data()].push_back(i);

  std::vector<QObject*> pending = {root}, ownSection;
  while (!pending.empty()) {
    QObject* object = pending.back();
    pending.pop_back();
    // The root carries the property too; without the exception it would be set aside and recursed
    // into endlessly.
    if (object != root && object->property(kSectionProperty).isValid()) {
      ownSection.push_back(object);  // a frame translated from a section of its own
      continue;
    }
    // Back to the built-in texts first, so that what this language lacks shows them.
    std::vector<size_t>& own = originals[object];
    // Overwrites whatever the program has put there since the last translation.
    for (size_t i : own) Apply(object, FOriginals[i].Property, FOriginals[i].Text);
    for (const TLangProperty* p : lines.value(object->objectName())) {
      const QString property = QString::fromStdString(p->Property);
      // A label "Open" is saved on its first translation; the next one finds the entry, so the
      // text is not read again.
      const bool known = std::any_of(own.begin(), own.end(), [&](size_t i) { return FOriginals[i].Property == property; });
      if (!known) {
        // size() is the index the push_back below will fill, so this has to come first.
        own.push_back(FOriginals.size());
        FOriginals.push_back({object, property, Current(object, property)});
      }
      Apply(object, property, QString::fromStdString(p->Text));
    }
    const QObjectList& children = object->children();
    // Pushed in reverse because the stack pops from the back: children A, B are visited as A, then
    // B.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  for (QObject* frame : ownSection) TranslateTree(frame, file, SectionOf(frame));
}

}  // namespace orv
