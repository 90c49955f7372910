#include "app/common/action_link.h"

#include <QMenu>

namespace orv {

QAction* TActionLink::MenuItem(QMenu* menu, QAction* action, const char* name, const QKeySequence& ownShortcut) {
  auto* item = new QAction(menu);
  item->setObjectName(name);
  if (!ownShortcut.isEmpty()) {
    item->setShortcut(ownShortcut);
    // The key works wherever the window has the focus, as the action's own does.
    item->setShortcutContext(Qt::WindowShortcut);
  }
  menu->addAction(item);
  auto* link = new TActionLink(item, action, !ownShortcut.isEmpty());
  connect(item, &QAction::triggered, link, [link] {
    if (link->FAction && link->FAction->isEnabled()) link->FAction->trigger();
  });
  return item;
}

QToolButton* TActionLink::Button(QWidget* parent, QAction* action, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  auto* link = new TActionLink(button, action, true);
  connect(button, &QToolButton::clicked, link, [link] {
    if (link->FAction && link->FAction->isEnabled()) link->FAction->trigger();
  });
  return button;
}

TActionLink::TActionLink(QObject* item, QAction* action, bool ownShortcut)
    : QObject(item), FItem(item), FAction(action), FOwnShortcut(ownShortcut) {
  setObjectName("ActionLink");
  connect(action, &QAction::changed, this, &TActionLink::Follow);
  Follow();
}

void TActionLink::Follow() {
  if (!FItem || !FAction) return;
  const QString text = FAction->text(), hint = FAction->toolTip();
  if (auto* item = qobject_cast<QAction*>(FItem.data())) {
    if (text != FLastText) item->setText(text);
    item->setEnabled(FAction->isEnabled());
    item->setVisible(FAction->isVisible());
    item->setCheckable(FAction->isCheckable());
    item->setChecked(FAction->isChecked());
    item->setIcon(FAction->icon());
    if (!FOwnShortcut) {
      // Shown beside the caption; as the item answers only while its menu has the
      // focus, the key is never claimed twice in the window.
      item->setShortcut(FAction->shortcut());
      item->setShortcutContext(Qt::WidgetShortcut);
    }
  } else if (auto* button = qobject_cast<QToolButton*>(FItem.data())) {
    if (hint != FLastHint) button->setToolTip(hint);
    button->setEnabled(FAction->isEnabled());
    button->setVisible(FAction->isVisible());
    button->setCheckable(FAction->isCheckable());
    button->setChecked(FAction->isChecked());
    button->setIcon(FAction->icon());
  }
  FLastText = text;
  FLastHint = hint;
}

QAction* LinkedAction(const QObject* item) {
  const auto* link = item ? item->findChild<TActionLink*>("ActionLink", Qt::FindDirectChildrenOnly) : nullptr;
  return link ? link->Action() : nullptr;
}

}  // namespace orv
