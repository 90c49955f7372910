// The rotary knob of the angle editors: a face picture with a red mark pointing the way
// of its position, turned by pressing and dragging the mouse. The whole range Max - Min
// spans 7 radians measured clockwise from straight up, with the middle of the range
// pointing up, so a range of -200..200 turns about one degree per step.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

#include "platform/ui/color.h"

namespace orv {

enum TMarkStyle { msLine, msCircle };

class TmKnob;

using TKnobChangeEvent = std::function<void(TmKnob* sender, int position)>;
// The mouse events of the control, raised before the knob moves: a move handler sees the
// position the previous move reached, a release handler the final one.
using TKnobMouseEvent =
    std::function<void(TmKnob* sender, Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y)>;

class TmKnob : public QWidget {
  Q_OBJECT
public:
  explicit TmKnob(QWidget* parent = nullptr);  // 60 x 60
  ~TmKnob() override;

  int Max() const { return FMax; }
  void SetMax(int value);  // a new maximum repaints
  int Min() const { return FMin; }
  void SetMin(int value) { FMin = value; }
  int Position() const { return FPosition; }
  // Nothing for the current position; otherwise the value held to Min..Max is stored,
  // the control repaints and OnChange reports it, also when the clamp gives back the
  // position it had. The mark is not redrawn: UpdatePositionAngle does that.
  void SetPosition(int value);
  TColor FaceColor() const { return FFaceColor; }
  void SetFaceColor(TColor value);  // kept for the forms; the face picture is what is drawn
  TColor TickColor() const { return FTickColor; }
  void SetTickColor(TColor value);
  bool AllowUserDrag() const { return FAllowUserDrag; }
  void SetAllowUserDrag(bool value);
  TMarkStyle MarkStyle() const { return FMarkStyle; }
  void SetMarkStyle(TMarkStyle value);
  bool RotationEffect() const { return FRotationEffect; }
  void SetRotationEffect(bool value) { FRotationEffect = value; }
  bool Dragging() const { return FDragging; }

  // The face as given, with the mark drawn onto it once the mark is drawn.
  const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& face);
  // The clean face, saved at the first drawing of the mark and kept from then on: a face
  // given later is replaced by it at the next drawing.
  const QImage& TempBmp() const { return FTempBmp; }

  // Draws the mark for the current position onto the face.
  void UpdatePositionAngle();

  // The angle of a position in radians from straight up, clockwise; 0 when the range is
  // empty (Min = Max), which leaves nothing to divide by.
  double AngleOf(int position) const;

  // A face of ours: a shaded disc of the size with a rim and grip notches.
  static QImage DrawFace(int size, QColor base);

  TKnobChangeEvent OnChange;
  TKnobMouseEvent OnMouseDown, OnMouseMove, OnMouseUp;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void SetPositionFromPoint(int x, int y);
  void DrawMark();

  int FMax = 100;
  int FMin = 0;
  int FPosition = 0;
  TColor FFaceColor = 11914429;
  TColor FTickColor = clBlack;
  bool FAllowUserDrag = true;
  bool FDragging = false;
  TMarkStyle FMarkStyle = msLine;
  bool FRotationEffect = false;
  QImage FTempBmp;
  QImage FPicture;
};

}  // namespace orv
