// The colour button: a flat button whose glyph is a swatch of its colour and which opens
// the colour dialog when clicked. Callers read the chosen colour from ColorValue().
#pragma once

#include <QImage>
#include <QPointer>
#include <QToolButton>

#include "platform/ui/color.h"

namespace orv {

class IPanelHost;
class TsColorDialogEx;

class TsColorSelectEx : public QToolButton {
  Q_OBJECT
public:
  explicit TsColorSelectEx(QWidget* parent = nullptr);

  TColor ColorValue() const { return FColorValue; }
  // A new value redraws the swatch; the same value leaves it alone. Raises no OnChange.
  void SetColorValue(TColor value);
  int ImgWidth() const { return FImgWidth; }
  int ImgHeight() const { return FImgHeight; }
  void SetImgWidth(int width);
  void SetImgHeight(int height);
  // Open the toolkit's own colour dialog instead of ours.
  bool StandardDlg() const { return FStandardDlg; }
  void SetStandardDlg(bool standard) { FStandardDlg = standard; }

  // The swatch the button shows (ImgWidth x ImgHeight); its corners are transparent.
  const QImage& Glyph() const { return FGlyph; }

  // The window whose folders, language and skin the dialog takes. Unset, it is the host
  // of the property frame the button lies in, if any.
  void SetHost(IPanelHost* host) { FHost = host; }
  IPanelHost* Host() const;
  // A dialog of the owner's that each click runs; unset, a click makes one for itself.
  void SetColorDialog(TsColorDialogEx* dialog) { FDialog = dialog; }
  TsColorDialogEx* ColorDialog() const { return FDialog; }

signals:
  // The user chose a colour in the dialog (OK); runs before OnClick.
  void OnChange();
  // Every click, after the dialog, whether it was confirmed or cancelled.
  void OnClick();

protected:
  // Runs the dialog on value; true with the chosen colour on OK.
  virtual bool RunDialog(TColor& value);

private:
  void Clicked();
  void UpdateGlyph(bool repaint);

  TColor FColorValue = 0;
  int FImgWidth = 15;
  int FImgHeight = 15;
  bool FStandardDlg = false;
  QImage FGlyph;
  IPanelHost* FHost = nullptr;
  TsColorDialogEx* FDialog = nullptr;
};

// The host of the panel (a frame or an effect editor) that widget lies in; none outside one.
IPanelHost* FrameHostOf(const QWidget* widget);

}  // namespace orv
