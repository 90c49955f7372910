// The add commands of the main window: one per kind of shape, each building its shape
// with the kind's defaults and arming its placement (by a drag or at the next click);
// the two backgrounds that go under everything; the swap of two photos' pictures. Under
// Insert, the Add button's menu and the side panel's Add buttons.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "app/common/controller.h"

class QAction;
class QMenu;
class QToolButton;

namespace orv {

class TdtpShape;
class TEditCommands;

class TShapeCommands : public TController {
  Q_OBJECT
public:
  // edit: the main tool bar the Add button goes on.
  TShapeCommands(IShellHost& shell, TEditCommands& edit);

  void Build() override { BuildAddCommands(); }
  // The swap only with two pictures to exchange, and the shape button showing the
  // figure it repeats.
  void Refresh() override;

  TEditCommands& Edit;

  QAction *acShapeAddPolygonText = nullptr, *acShapeAddCurvedText = nullptr, *acShapeAddWavyText = nullptr,
          *acShapeAddProjectiveText = nullptr, *acShapeAddText = nullptr, *acShapeAddMemo = nullptr,
          *acShapeAddPolyline = nullptr, *acShapeAddFreehand = nullptr, *acShapeAddLine = nullptr,
          *acShapeAddEllipse = nullptr, *acShapeAddRectangle = nullptr, *acShapeAddTriangle = nullptr,
          *acShapeAddRoundRect = nullptr, *acShapeAddStar = nullptr, *acShapeAddBitmap = nullptr,
          *acShapeAddMeta = nullptr, *acShapeAddCropBitmap = nullptr, *acshapeaddbackground = nullptr,
          *acAddColorBackground = nullptr, *acSwapImage = nullptr, *acShape = nullptr;
  QMenu *mniInsert = nullptr, *pmShapeAdd = nullptr, *pmInsertText = nullptr, *pmInsertImage = nullptr,
        *pmInsertShape = nullptr, *pmInsertBackground = nullptr;
  QToolButton* tbAdd = nullptr;
  QWidget* AddPanel = nullptr;  // the side panel's Add buttons
  QToolButton *btnAddText = nullptr, *btnAddMemo = nullptr, *btnAddImage = nullptr, *btnAddShape = nullptr,
              *btnAddLine = nullptr, *btnAddBackground = nullptr;
  // The geometric command the shape button repeats; nullptr until one ran.
  QAction* FLastShapeAction = nullptr;
  QString FDefaultText = "Text tekst Testo", FDefaultMemoText = "memo text Text tekst Testo";
  // Set by a command that adds a shape: the next focus change shows the Shape tab.
  bool FJustAdded = false;
  void BuildAddCommands();
  void BuildAddActions();
  // Connects action to a command that makes its shape and arms its placement.
  void AddCommand(QAction* action, std::function<std::unique_ptr<TdtpShape>()> make, bool byDrag);
  void AddFigure(QAction* action, std::function<std::unique_ptr<TdtpShape>()> make);
  void ConnectTextCommands();
  void ConnectFigureCommands();
  void ConnectOtherCommands();
  void BuildInsertMenus();
  void BuildAddButton();
  void BuildAddPanel();
  void acShapeAddBitmapExecute();
  void acshapeaddbackgroundExecute();
  void acAddColorBackgroundExecute();
  void acSwapImageExecute();
  // Whether the swap has two pictures to exchange: two selected crop bitmaps of one
  // Name, both holding a picture, the focused one among them.
  bool CanSwapImages();
  // Exchanges the pictures of two crop bitmaps in one undo step, each cut to its own
  // proportion; the file names and quarter turns go with them.
  void SwapImages(TdtpShape* a, TdtpShape* b);
  void DocumentShapeInsertClosed(TdtpShape* shape);
  void DocumentShapeEditClosed(TdtpShape* shape);
  // The side buttons' height from the panel's; they stack with 2 px between them.
  void LayoutAddButtons();
};

}  // namespace orv
