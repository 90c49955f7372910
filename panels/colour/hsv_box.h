// The colour box: a saturation/value square for the current hue beside a vertical hue
// bar, dragged in with the left button. Everything is drawn into an off-screen picture
// that a paint only copies; the two markers are inverted pixels, so drawing them again
// erases them. Its arithmetic is integer HSV with saturation and value in 0..99.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

#include "platform/ui/color.h"

namespace orv {

class THSVBoxEx : public QWidget {
  Q_OBJECT
public:
  explicit THSVBoxEx(QWidget* parent = nullptr);  // 105 x 105

  // hue 0..359 (one turn out of range is brought back), saturation and value 0..99.
  static void HSVToRGB(int hue, int sat, int val, uint8_t& r, uint8_t& g, uint8_t& b);
  static void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, int& hue, int& sat, int& val);

  int Hue() const { return FHue; }
  int Sat() const { return FSat; }
  int Val() const { return FVal; }
  // Clamped into range; they redraw but raise no OnChange.
  void SetHue(int hue);
  void SetSat(int sat);
  void SetVal(int val);
  uint8_t Red() const { return FRed; }
  uint8_t Green() const { return FGreen; }
  uint8_t Blue() const { return FBlue; }
  TColor Color() const { return FColor; }

  TColor Background() const { return FBackground; }
  void SetBackground(TColor color);
  int HueBarWidth() const { return FHueBarWidth; }
  void SetHueBarWidth(int width);     // a negative width is ignored
  int BarsDistance() const { return FBarsDistance; }
  void SetBarsDistance(int distance); // a negative distance is ignored

  // Makes color current without raising OnChange; Color() then holds it unresolved.
  void SelectColor(TColor color);

  // What the box shows.
  const QImage& Buffer() const { return FBuffer; }
  // Inverts the markers where they are now: twice leaves the picture as it was.
  void DrawMarkers();

  QSize sizeHint() const override { return {105, 105}; }

signals:
  // The user picked with the mouse.
  void OnChange();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  int SquareWidth() const { return FBuffer.width() - FBarsDistance - FHueBarWidth; }
  // A box too small for markers ignores the mouse: it has no square of two columns, or
  // only one row, through which a point could be mapped to a value.
  bool CanPick() const { return SquareWidth() >= 2 && FBuffer.height() >= 2; }
  void DrawHueBar();
  void DrawSVSquare();
  void DrawAll();
  void ColorFromHSV();
  void PickAt(int x, int y);

  QImage FBuffer;
  int FHue = 0, FSat = 0, FVal = 0;
  uint8_t FRed = 0, FGreen = 0, FBlue = 0;
  TColor FColor = 0;
  TColor FBackground = clBtnFace;
  int FHueBarWidth = 20;
  int FBarsDistance = 5;
  int FDragMode = 0;  // 0 none, 1 the square, 2 the hue bar
};

}  // namespace orv
