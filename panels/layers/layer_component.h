// One row of the Layers panel: the shape's small picture, its caption fitted to the row
// with "...", and three marks (visible, outline, lock) that flip on a click and report
// it. A row knows nothing of shapes; its owner binds it to one.
#pragma once

#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QString>

#include <cstdint>

class QLabel;

namespace orv {

class TLayers;

// The caption as a label of width pixels shows it: whole when it fits, else its longest
// beginning that fits with "..." after it, and at least its first character with "...".
QString FitLayerCaption(const QString& caption, const QFontMetrics& metrics, int width);

class TLayerComponent : public QFrame {
  Q_OBJECT
public:
  // The looks of a row, after the skin's sections: a plain row, a row under the pointer
  // and a selected row.
  enum TLook { lkPanel, lkButton, lkPanelLow };

  explicit TLayerComponent(QWidget* parent = nullptr);

  void SetCaption(const QString& caption);
  QString Caption() const { return FCaption; }
  // The picture shown in "Icon" (28 x 28 pixels, centred).
  QImage GetIcon() const { return FIcon; }
  void SetIcon(const QImage& icon);

  bool LayerVisible() const { return FVisible; }
  void SetLayerVisible(bool v);
  bool Locked() const { return FLocked; }
  void SetLocked(bool v);
  bool Outlined() const { return FOutlined; }
  void SetOutlined(bool v);
  bool Selected() const { return FSelected; }
  void SetSelected(bool v);

  TLayers* Layers() const { return FLayers; }
  void SetLayers(TLayers* layers) { FLayers = layers; }
  TLook Look() const { return FLook; }
  void SetLook(TLook look);

  QLabel* Icon = nullptr;
  QLabel* CaptionLabel = nullptr;
  QLabel* VisibleDot = nullptr;
  QLabel* OutlineRect = nullptr;
  QLabel* LockDot = nullptr;

signals:
  void OnVisibleToggle(TLayerComponent* row);
  void OnLockToggle(TLayerComponent* row);
  void OnOutlineToggle(TLayerComponent* row);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void Place();
  void ShowMark(QLabel* mark, bool on, const char* onPicture) const;
  void ShowMarks();
  void FitCaption();
  void ColourCaption();

  TLayers* FLayers = nullptr;
  QString FCaption;
  QImage FIcon;
  bool FVisible = true, FLocked = false, FOutlined = false, FSelected = false;
  TLook FLook = lkPanel;
  QPoint FPressAt{-1, -1};  // where a left press on the row began a possible drag
};

// The row the main window makes, bound to one shape of the page by that shape's id:
// a row whose shape is no longer at its index does nothing.
class TLayerNode : public TLayerComponent {
  Q_OBJECT
public:
  using TLayerComponent::TLayerComponent;
  int32_t ShapeId = 0;
};

}  // namespace orv
