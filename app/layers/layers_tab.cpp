// The Layers tab: one row per shape of the current page.
#include <QTabWidget>

#include "app/shell/main_window.h"

namespace orv {

bool TfrmMain::LayersShown() const { return pcEdit && tsLayer && pcEdit->currentWidget() == tsLayer; }

void TfrmMain::FillLayers() {}

void TfrmMain::RefreshLayerRows() {}

void TfrmMain::LayersFollowPage() {
  if (LayersShown()) FillLayers();
}

}  // namespace orv
