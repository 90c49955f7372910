#include "panels/gradient/gradient_strip.h"

#include <QDir>

#include "panels/panel_host.h"
#include "qtbridge/thumbnail_view.h"

namespace orv {

void FillGradientStrip(TThumbnailView& view, IPanelHost& host) {
  host.SkinThumbnailView(view);
  view.setUpdatesEnabled(false);
  view.Clear();
  const QDir folder(QString::fromStdString(host.ProgramFolder()) + "gradients");
  for (const QString& name : folder.entryList({"*.jpg"}, QDir::Files, QDir::Name))
    view.AppendFile(folder.filePath(name));
  view.setUpdatesEnabled(true);
}

}  // namespace orv
