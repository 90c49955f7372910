// The colour panel: a colour box, a small palette, a hexadecimal edit, an eyedropper and a
// colour button, reporting every change through one OnChange. The panel's colour is
// sColorSelect->ColorValue().
#pragma once

#include <QFrame>

#include "platform/ui/color.h"

class QLineEdit;
class QToolButton;

namespace orv {

class TsColorSelectEx;

class TsColorPanel : public QFrame {
  Q_OBJECT
public:
  explicit TsColorPanel(QWidget* parent = nullptr);

  // Makes colour current in every control, then raises OnChange. A SetColor made from
  // inside OnChange leaves the controls as they are.
  void SetColor(TColor color);
  TColor Color() const;
  // Always white, whatever the panel shows; writes are ignored.
  TColor SelectedColor() const { return 0xFFFFFF; }

  TsColorSelectEx* sColorSelect = nullptr;
  QLineEdit* sEditHex = nullptr;
  QToolButton* sSpeedButton1 = nullptr;  // the eyedropper

signals:
  void OnChange();
  // The eyedropper is about to copy the screen; pending paints have run when it does.
  void pickStarted();
  // The eyedropper closed; picked is false after Escape.
  void pickEnded(bool picked);

private:
  bool FUpdating = false;
  bool FInChange = false;
};

}  // namespace orv
