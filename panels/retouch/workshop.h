// The retouch workshop: a maximised dialog that edits one 32-bit picture with red eye,
// clone, erase, restore, the retouch brushes, paint and fill, with zoom, a navigator and
// an undo history. The picture lies in layer 1 over a hidden 24-bit layer 0 of its size;
// every tool works on layer 1. Dabs are painted on the user-interface thread as the
// mouse moves; the idle flag still ignores a press while a stroke runs. A drawn
// selection moves by a drag inside it and resizes by the handles on its bounds.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/imaging/retouch.h"
#include "platform/imaging/retouch_history.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QStatusBar;
class QToolButton;
class QVBoxLayout;

namespace orv {

class IPanelHost;
class TsColorSelectEx;
class TWorkshopNavigator;
class TWorkshopView;

// What the workshop keeps from one opening to the next (the clone source point is
// cleared at each opening).
struct TWorkshopState {
  int ToolCode = 0;          // the paint engine's tool (TRetouchTool)
  int Interaction = 1;       // 1 brush, 2 lasso, 3 wand, 4 circle, 5 rectangle
  bool EngineIdle = true;
  bool CloneSourceNew = false;
  bool PictureChanged = false;
  bool CloneStartPending = false;
};
TWorkshopState& WorkshopState();

class TRDWorkshop : public QDialog {
  Q_OBJECT
public:
  explicit TRDWorkshop(IPanelHost& host, QWidget* parent = nullptr);
  ~TRDWorkshop() override;

  // Layer 1 becomes a copy of the picture, layer 0 an opaque picture of its size.
  void SetPicture(const TBitmap32& picture);
  const TBitmap32& Picture() const { return FLayer1; }
  const TBitmap32& Background() const { return FLayer0; }
  // Whether layer 1 differs from the picture handed in.
  bool PictureDiffers() const;

  // 1 red eye, 2 clone, 3 erase, 4 retouch, 5 restore, 8 paint, 9 fill.
  void DownButton(int button);
  // 1 .. 8: Blur, Sharpen, Dodge, Burn, Lighten, Darken, Saturate, Desaturate.
  void DownRTButton(int button);
  // 1 wand, 2 lasso, 3 brush, 4 rectangle, 5 circle.
  void DownERButton(int button);

  // Runs modally, maximised; true when the user pressed OK.
  bool Execute();
  // OK and Exit end a stroke still running, so its step is recorded and the idle flag
  // is back for the next opening.
  void done(int result) override;

  TRetouchHistory& History() { return FHistory; }
  const TSelectionMask& Selection() const { return FMask; }
  TWorkshopView* View() const { return FView; }
  TPoint CloneSource() const { return FCloneSource; }
  // The settings the next stroke takes from the controls.
  TDabSettings StrokeSettings() const;
  int StrokeStep() const;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  // The dialog's bands: the preview, then the tool panel's groups top to bottom.
  void BuildControls();
  QGroupBox* PanelGroup(QWidget* panel, QVBoxLayout* pl, const QString& name, const QString& title);
  void BuildPreview(QHBoxLayout* body);
  void BuildToolButtons(QWidget* panel, QVBoxLayout* pl);
  void BuildToolGroups(QWidget* panel, QVBoxLayout* pl);
  void BuildBrushBox(QWidget* panel, QVBoxLayout* pl);
  void BuildWandBox(QWidget* panel, QVBoxLayout* pl);
  void BuildZoomBoxes(QWidget* panel, QVBoxLayout* pl);
  void BuildBottomRow(QVBoxLayout* outer);
  void FormShow();
  void LayoutPanel();
  void ApplyInteraction();
  void ShowSettings();
  int PressedTool() const;     // the pressed one of tbtn_1 .. tbtn_9
  int PressedErase() const;    // the pressed erase sub-tool, 1 .. 5
  void RefreshUndoButtons();
  void Record();               // before an action
  void Recorded();             // after it
  void ImageChanged(const TRect& r = {});

  void MouseDown(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void MouseMove(QPoint at, Qt::MouseButtons buttons);
  void MouseUp(QPoint at, Qt::MouseButton button);
  void StartStroke(QPoint at);
  void EndStroke();
  void SelectionChanged();
  // The selection's bounds with their handles in the view; none while one is drawn.
  void ShowSelection(bool withHandles = true);
  // What a press at a picture point takes of the drawn selection: handle 0 .. 7
  // (clockwise from the top left corner), 8 for its inside (to move it), -1 neither.
  int SelectionGripAt(QPoint at) const;
  void DragSelection(QPoint at);
  void ApplySelection();
  void RedEyeApply();
  void FillClicked();
  void Undo();
  void Redo();
  void BrushKindClicked();
  void LoadFileClick();
  void SetZoom(int percent);
  void ZoomFit();

  IPanelHost& FHost;
  TBitmap32 FLayer0;   // 24-bit in spirit: opaque, hidden while the workshop runs
  TBitmap32 FLayer1;   // the picture being edited
  TBitmap32 FHandedIn; // the picture as it came, for "changed"
  TBitmap32 FStart;    // the starting snapshot restore brings back
  TBitmap32 FCloneSnapshot;
  TBitmap32 FBrushPicture;  // the brush loaded from a file, if any
  TSelectionMask FMask;
  TRetouchHistory FHistory;
  TPoint FCloneSource{-1, -1};
  TPoint FCloneOffset{0, 0};
  std::unique_ptr<TDabSettings> FStrokeSettings;
  std::unique_ptr<TRetouchStroke> FStroke;
  // A drawn selection being moved or resized: the part taken (see SelectionGripAt), the
  // press, and the selection and its bounds as they were.
  int FGrip = -1;
  QPoint FGripFrom;
  TRect FGripBounds;
  TSelectionMask FGripMask;
  TRect FSelectionBounds;  // what the view shows, empty without a selection
  // A selection being drawn: its first corner or its lasso points.
  bool FSelecting = false;
  QPoint FSelectFrom;
  std::vector<TPoint> FLasso;
  bool FShown = false;

  // Controls (named as the language file names them).
  QScrollArea* FPanel1 = nullptr;
  TWorkshopView* FView = nullptr;
  QScrollArea* FViewArea = nullptr;
  TWorkshopNavigator* FNavigator = nullptr;
  QStatusBar* FStatus = nullptr;
  std::vector<QToolButton*> FToolButtons;    // index 1 .. 9 (6 and 7 unused)
  std::vector<QToolButton*> FEraseButtons;   // 1 .. 5
  std::vector<QToolButton*> FRetouchButtons; // 1 .. 8
  QGroupBox* FToolRedEye = nullptr;
  QGroupBox* FToolClone = nullptr;
  QGroupBox* FToolErase = nullptr;
  QGroupBox* FToolRetouch = nullptr;
  QGroupBox* FToolRestore = nullptr;
  QGroupBox* FToolPaint = nullptr;
  QGroupBox* FBoxRedEye = nullptr;
  QGroupBox* FBoxBrush = nullptr;
  QGroupBox* FBoxWand = nullptr;
  TsColorSelectEx* FColorPaint = nullptr;
  QWidget* FRowRadius = nullptr;
  QWidget* FRowFeather = nullptr;
  QWidget* FRowOpacity = nullptr;
  QWidget* FRowBlend = nullptr;
  QWidget* FRowBrushKind = nullptr;
  QSlider* FRadiusBar = nullptr;
  QSpinBox* FRadiusEdit = nullptr;
  QSlider* FFeatherBar = nullptr;
  QSpinBox* FFeatherEdit = nullptr;
  QSlider* FOpacityBar = nullptr;
  QSpinBox* FOpacityEdit = nullptr;
  QCheckBox* FPaintOnce = nullptr;
  QCheckBox* FAlphaEditing = nullptr;
  QCheckBox* FLargeSteps = nullptr;
  QCheckBox* FRotateBrush = nullptr;
  QComboBox* FBlend = nullptr;
  QRadioButton* FBrushDefault = nullptr;
  QRadioButton* FBrushFromFile = nullptr;
  QLabel* FBrushPreview = nullptr;
  QWidget* FRowTolerance = nullptr;
  QSlider* FToleranceBar = nullptr;
  QSpinBox* FToleranceEdit = nullptr;
  QCheckBox* FContiguous = nullptr;
  QWidget* FRowFeather2 = nullptr;
  QSlider* FFeather2Bar = nullptr;
  QSpinBox* FFeather2Edit = nullptr;
  QCheckBox* FAutoApply = nullptr;
  QAbstractButton* FApply = nullptr;
  QAbstractButton* FInvert = nullptr;
  QAbstractButton* FDeselect = nullptr;
  QSlider* FZoomBar = nullptr;
  QAbstractButton* FUndoButton = nullptr;
  QAbstractButton* FRedoButton = nullptr;
};

}  // namespace orv
