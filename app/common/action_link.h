// A menu item or a tool button that stands for an action, as a linked control does: it
// shows the action's state (enabled, visible, checked, picture) and runs the action when
// chosen, yet has a name of its own, under which a language file may give it a caption
// or a hint that the action does not have. The action's caption and hint are copied only
// when they change, so that such a text of the item's own stays until then.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QToolButton>

class QMenu;

namespace orv {

class TActionLink : public QObject {
  Q_OBJECT
public:
  // A menu item named name in menu. With a shortcut of its own the item answers to that
  // key (a second key of the action); otherwise it shows the action's key, which only
  // the action answers to.
  static QAction* MenuItem(QMenu* menu, QAction* action, const char* name, const QKeySequence& ownShortcut = {});
  // A tool button named name on parent (a tool bar adds it itself).
  static QToolButton* Button(QWidget* parent, QAction* action, const char* name);

  QAction* Action() const { return FAction; }

private:
  TActionLink(QObject* item, QAction* action, bool ownShortcut);
  void Follow();

  QPointer<QObject> FItem;
  QPointer<QAction> FAction;
  bool FOwnShortcut = false;
  QString FLastText, FLastHint;
};

// The action a linked menu item or button stands for; nullptr for anything else.
QAction* LinkedAction(const QObject* item);

}  // namespace orv
