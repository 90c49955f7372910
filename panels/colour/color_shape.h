// A plain patch of one colour, as a rectangle with a border or a rounded rectangle: the
// dialog's swatch of the chosen colour, and the preview over it while the screen picker
// runs.
#pragma once

#include <QWidget>

#include "platform/ui/color.h"

namespace orv {

class TColorShape : public QWidget {
  Q_OBJECT
public:
  explicit TColorShape(QWidget* parent = nullptr, bool rounded = false);

  TColor BrushColor() const { return FColor; }
  void SetBrushColor(TColor color);  // kept unresolved, drawn resolved
  bool Rounded() const { return FRounded; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TColor FColor = clWhite;
  bool FRounded;
};

// The QColor of a window colour, system colours resolved.
QColor ToQColor(TColor color);
// The window colour of a QColor's red, green and blue.
TColor FromQColor(const QColor& color);

}  // namespace orv
