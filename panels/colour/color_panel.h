// The colour panel: a colour box, a small palette, a hexadecimal edit, an eyedropper and a
// colour button, reporting every change through one OnChange. The panel's colour is
// sColorSelect->ColorValue().
#pragma once

#include <QFrame>
#include <QString>

#include "platform/ui/color.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace orv {

class IPanelHost;
class THSVBoxEx;
class TsColorDialogEx;
class TsColorSelectEx;
class TsColorsPanel;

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
  THSVBoxEx* ColorPanel = nullptr;
  TsColorsPanel* MainPal = nullptr;      // 8 x 5 colours of our own
  QFrame* SelectedPanel = nullptr;       // hidden
  QLabel* lblHex = nullptr;

  // As for the colour button: unset, the host of the frame the panel lies in.
  void SetHost(IPanelHost* host);
  IPanelHost* Host() const;
  // A dialog of the owner's for the hex edit's double click; unset, one of its own.
  void SetColorDialog(TsColorDialogEx* dialog) { FDialog = dialog; }

  // The palette last chosen in a dialog opened from any panel, for the run; never stored.
  static QString RememberedPalette();
  static void SetRememberedPalette(const QString& name);
  // The colours of MainPal, row by row.
  static std::vector<TColor> MainPalColors();

  // The last pixel the eyedropper passed over.
  TColor LastPickColor() const { return FLastPickColor; }

  // Its controls lie at fixed places: a layout gives it at least its own size.
  QSize sizeHint() const override { return {233, 95}; }
  QSize minimumSizeHint() const override { return {233, 95}; }

signals:
  void OnChange();
  // After the dialog a double click on the hex edit opened, whatever it answered.
  void OnDblClick();
  // The eyedropper is about to copy the screen; pending paints have run when it does.
  void pickStarted();
  // The eyedropper closed; picked is false after Escape.
  void pickEnded(bool picked);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void SetColorFromBox(TColor color);
  void ApplyColor(TColor color, bool toBox);
  void HexChanged(const QString& text);
  void OpenDialog();
  void FitHexEdit();
  void RunEyedropper();

  IPanelHost* FHost = nullptr;
  TsColorDialogEx* FDialog = nullptr;
  TColor FLastPickColor = clNone;
  bool FUpdating = false;
  bool FInChange = false;
};

}  // namespace orv
