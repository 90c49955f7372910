#include "panels/gradient/gradient_strip.h"

#include <QDir>

#include "panels/panel_host.h"
#include "platform/rtl/scope.h"
#include "qtbridge/thumbnail_view.h"

namespace orv {

void FillGradientStrip(TThumbnailView& view, IPanelHost& host) {
  host.SkinThumbnailView(view);
  // The view's own suspension counts, so a caller that holds it already keeps it held.
  view.LockPaint();
  TScopeExit resume([&view] { view.UnlockPaint(); });
  view.Clear();
  const QDir folder(QString::fromStdString(host.ProgramFolder()) + "gradients");
  for (const QString& name : folder.entryList({"*.jpg"}, QDir::Files, QDir::Name))
    view.AppendFile(folder.filePath(name));
}

}  // namespace orv
