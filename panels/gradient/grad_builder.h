// The gradient builder: a modal dialog over a gradient effect's colour and opacity stops.
// Each stop is a marker on one of two bars (opacity above the preview, colour below it)
// that can be added by a click, dragged, edited and deleted; the preview shows the colour
// ramp with the opacity ramp as its transparency over a chessboard, and a strip of the
// "gradients" presets loads a preset's stops into both bars.
#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "panels/io/stop_bar.h"
#include "platform/gfx/bitmap32.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;

namespace orv {

class IPanelHost;
class TdtpGradientEffect;
class TGradBuilder;
class TsColorDialogEx;
class TsColorSelectEx;
class TThumbnailView;

// Opens the builder on the effect's stops; OK writes the stops back and gives true.
bool RunGradBuilder(IPanelHost& host, TdtpGradientEffect& effect, QWidget* parent);

// One bar of markers, painted: each marker an 8-pixel swatch of its colour at its Left,
// 5 pixels from the top. Moving over a marker makes it current, pressing one drags it,
// a click on the empty part adds one.
class TGradBar : public QWidget {
  Q_OBJECT
public:
  TGradBar(TGradBuilder& owner, StopBar& bar, QWidget* parent);
  StopBar& Model() { return FBar; }
  QRect MarkerRect(int index) const;
  // The marker under the point, the one painted last where they overlap; -1 for none.
  int MarkerAt(const QPoint& pos) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  TGradBuilder& FOwner;
  StopBar& FBar;
  bool FPressedEmpty = false;  // a press on no marker, which a release turns into a click
};

// The 400 x 50 preview over a chessboard.
class TGradPreview : public QWidget {
  Q_OBJECT
public:
  TGradPreview(const TBitmap32& picture, QWidget* parent);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  const TBitmap32& FPicture;
};

class TGradBuilder : public QDialog {
  Q_OBJECT
public:
  // The host gives the texts of the active language, the skin and the program folder of
  // the presets; none keeps the built-in texts and shows no presets.
  explicit TGradBuilder(IPanelHost* host = nullptr, QWidget* parent = nullptr);
  ~TGradBuilder() override;

  // ---- the operations the gradient editor uses ----
  // A marker at x on the bar; outside the builder's own edits it becomes current.
  int AddColorPoint(int32_t x, TColor color);
  int AddOpacityPoint(int32_t x, TColor color);
  void EnsureColorEnds() { FColors.EnsureEnds(); }
  void EnsureOpacityEnds() { FOpacities.EnsureEnds(); }
  void DeleteColorPoint(int index);
  void DeleteOpacityPoint(int index);
  // Both segment lists from the markers, and the preview drawn again.
  void UpdateGradient();
  // Both bars from the segment lists; the colour bar's "FirstPoint" becomes current.
  void RebuildPoints();
  void ShowColorPoint();
  void ShowOpacityPoint();
  const TsGradArray& ColorSegments() const { return FColorSegments; }
  const TsGradArray& OpacitySegments() const { return FOpacitySegments; }

  // The effect's stops onto the bars, and the bars' stops back into it.
  void LoadEffect(TdtpGradientEffect& effect);
  void StoreEffect(TdtpGradientEffect& effect) const;

  StopBar& ColorBar() { return FColors; }
  StopBar& OpacityBar() { return FOpacities; }
  // The current marker: its bar (none: nullptr) and its index there.
  StopBar* CurrentBar() const { return FCurrentBar; }
  int CurrentIndex() const { return FCurrentIndex; }
  void SetCurrent(StopBar* bar, int index);
  const TBitmap32& Preview() const { return FPreview; }

  // ---- presets ----
  // The strip filled again from the "gradients" folder.
  void FillPresetStrip();
  // A thumbnail of the strip chosen: its preset's stops replace both bars. A preset that
  // does not load leaves the bars as they are.
  void ImageEnMGrad2ImageSelect(int index);
  // How a preset reaches the temporary effect; the gradient presets' reader by default.
  std::function<bool(const std::string& fileName, TdtpGradientEffect& effect)> PresetLoader;

  // ---- the bars' gestures ----
  void BarPressed(TGradBar& bar, int index, const QPoint& global);
  void BarMoved(TGradBar& bar, int index, const QPoint& global);
  void BarReleased();
  void BarClicked(TGradBar& bar, int x);
  bool Dragging() const { return FDragging; }

  // "Delete" of the popup enabled for an inner marker only.
  void pmGradientMenuPopup();

  TThumbnailView* ImageEnMGrad2 = nullptr;
  TGradBar* OpacityStopBar = nullptr;  // opacity stops
  TGradPreview* ImageEnView1 = nullptr;
  TGradBar* ColorStopBar = nullptr;   // colour stops
  QGroupBox* gbStops = nullptr;
  QLabel* lblColorLocation = nullptr;
  QSpinBox* slcolor1 = nullptr;
  TsColorSelectEx* scolorsel1 = nullptr;
  QPushButton* DeleteColorStop = nullptr;
  QLabel* lblOpacityLocation = nullptr;
  QSpinBox* slopacity1 = nullptr;
  QLabel* lblOpacity = nullptr;
  QSpinBox* sopacity1 = nullptr;
  QPushButton* DeleteOpacityStop = nullptr;
  QPushButton* OkButton = nullptr;  // OK
  QPushButton* CancelButton = nullptr;   // Cancel
  QMenu* pmGradientMenu = nullptr;
  QAction* Changecolor1 = nullptr;
  QAction* Delete1 = nullptr;

public slots:
  void slcolor1Change();
  void slopacity1Change();
  void sopacity1Change();
  void scolorsel1Change();
  void Changecolor1Click();
  void Delete1Click() { sBitBtn1Click(); }
  void sBitBtn1Click();
  void sBitBtn2Click();

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  // The constructor's parts: the presets' strip and the two bars around the preview, the
  // stops' box, the dialog's buttons and the bars' menu.
  void BuildStripAndBars();
  void BuildStopsBox();
  void BuildButtons();
  void FormShow();
  void DeletePoint(StopBar& bar, int index);
  bool CurrentOn(const StopBar& bar) const { return FCurrentBar == &bar && bar.Valid(FCurrentIndex); }
  void RepaintBars();

  IPanelHost* FHost;
  StopBar FColors{gkColor};
  StopBar FOpacities{gkOpacity};
  TsGradArray FColorSegments;
  TsGradArray FOpacitySegments;
  TBitmap32 FPreview;
  StopBar* FCurrentBar = nullptr;
  int FCurrentIndex = -1;
  bool FDragging = false;
  int FDragX = 0;  // the cursor's last screen x while dragging
  // Set while the builder writes its own edits, whose change handlers then do nothing.
  bool FUpdating = false;
  std::unique_ptr<TsColorDialogEx> FColorDialog;  // made on first use
};

}  // namespace orv
