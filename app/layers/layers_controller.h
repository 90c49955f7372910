// The Layers tab: one row per shape of the current page, bottom first, with the tool
// bar of the z-order commands and the all-shapes locks under it. The rows show the
// shapes' flags; each row is bound to the shape it was made for, so a row whose shape
// has gone or moved does nothing until the rows are made again.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "app/common/controller.h"

class QAction;
class QMenu;
class QMimeData;
class QToolBar;

namespace orv {

class TdtpPage;
class TdtpShape;
class TLayerComponent;
class TLayers;

class TLayersController : public TController {
  Q_OBJECT
public:
  explicit TLayersController(IShellHost& shell);

  // The rows of the current page's shapes, made again; nothing unless the tab shows.
  void FillLayers();
  // Each row's selection and marks from shape i of the current page.
  void RefreshLayerRows();
  bool LayersShown() const;
  // The page shown changed, or its list of shapes: the rows follow while the tab shows.
  void LayersFollowPage();
  TLayers* Layers = nullptr;
  QToolBar* sToolBar1 = nullptr;  // under the panel: the z-order commands and the two menus
  QMenu *pmLockAllMenu = nullptr, *pmMoveAllMenu = nullptr;
  QAction *MenuItem1 = nullptr, *MenuItem3 = nullptr, *mniCheckAll1 = nullptr, *mniUncheckAll1 = nullptr;
  // The panel's rows chosen: the shapes follow (a shape that refuses selection stays out).
  void LayersSelectionChanged();
  // A row dragged: a drag of kind layer carrying the panel's selected index.
  void LayersStartDrag();
  // A test takes the layer drag's data here in place of a drag; the data is freed after.
  std::function<void(QMimeData*)> OnLayersDrag;
  // A mark flipped on a row: every shape of the page takes that column's marks.
  void ApplyVisibleMarks(TLayerComponent* row);
  void ApplyLockMarks(TLayerComponent* row);
  void ApplyPositionMarks(TLayerComponent* row);
  // The tool bar's menus: the selection lock (MenuItem1, MenuItem3) and the position
  // lock (mniCheckAll1, mniUncheckAll1) of every shape on the page, on and off.
  void MenuItem1Click();
  void MenuItem3Click();
  void mniCheckAll1Click();
  void mniUncheckAll1Click();
  // After a command that changes the page's list of shapes: the rows made again.
  void LayersAfterCommand();
  // Shape index of the page when it is still the shape row index was made for.
  TdtpShape* LayerShape(int index) const;

private:
  void BuildLayersTab();
  bool LayerRowsMatchPage() const;
  TdtpPage* FLayersPage = nullptr;                                 // the page the rows were made for
  std::vector<std::pair<const TdtpShape*, int32_t>> FLayerShapes;  // its shapes then, by index
  bool FLayersApplying = false;                                    // the rows' choice is being given to the shapes
};

}  // namespace orv
