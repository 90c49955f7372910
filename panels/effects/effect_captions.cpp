#include "panels/effects/effect_captions.h"

#include <QAction>

#include "effects/effect_registry.h"
#include "panels/panel_host.h"

namespace orv {

TEffectCaptions::TEffectCaptions(IPanelHost& host, QObject* parent) : QObject(parent) {
  setObjectName("EffectCaptions");
  // One action a kind offered, named by its class: the language file's lines find them
  // by that name. Without a caption of the language an action's text stays empty.
  for (const TEffectClassHolder& kind : ListEffectClasses()) {
    auto* caption = new QAction(this);
    caption->setObjectName(QString::fromStdString(kind.Name));
  }
  host.Translate(this, Section);
}

QString TEffectCaptions::Caption(const std::string& className, const QString& fallback) const {
  const auto* caption = findChild<QAction*>(QString::fromStdString(className), Qt::FindDirectChildrenOnly);
  return caption && !caption->text().isEmpty() ? caption->text() : fallback;
}

}  // namespace orv
