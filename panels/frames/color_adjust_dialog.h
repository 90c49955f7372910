// "Color Adjust": the photo frame's dialog of picture adjustments on six pages
// (contrast with brightness, HSV, HSL, RGB, gamma correction, sharpen), each showing
// the picture before and after the page's values. Applying records the current page as
// one line of the recorded-operations effect; the picture itself is never changed here.
#pragma once

#include <QDialog>

#include <array>
#include <string>
#include <vector>

#include "panels/io/dialog_params.h"
#include "platform/gfx/bitmap32.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

namespace orv {

class TColorAdjustDialog : public QDialog {
  Q_OBJECT
public:
  // The previews are made from a copy of picture reduced to their size.
  TColorAdjustDialog(const TBitmap32& picture, const TColorAdjustParams& params, QWidget* parent = nullptr);

  // The page shown and the values of every page; the foreign lines it was given stay.
  TColorAdjustParams Params() const;
  // The line the page shown records.
  std::string RecordedLine() const { return AdjustmentLine(Params(), TAdjustPage(Params().Page)); }

  // The preview size's longer side.
  static constexpr int kPreviewSide = 150;

  QTabWidget* Pages = nullptr;
  std::array<QLabel*, kAdjustPageCount> Before{}, After{};
  QSpinBox *seContrast = nullptr, *seBrightness = nullptr;
  QSpinBox *seHsvHue = nullptr, *seHsvSaturation = nullptr, *seHsvValue = nullptr;
  QSpinBox *seHslHue = nullptr, *seHslSaturation = nullptr, *seHslLightness = nullptr;
  QSpinBox *seRed = nullptr, *seGreen = nullptr, *seBlue = nullptr;
  QDoubleSpinBox* seGamma = nullptr;
  QCheckBox *chbGammaRed = nullptr, *chbGammaGreen = nullptr, *chbGammaBlue = nullptr;
  QComboBox* cbNeighbourhood = nullptr;
  QSpinBox* seSharpen = nullptr;
  QPushButton *btnApply = nullptr, *btnCancel = nullptr;

private:
  // The constructor's parts: the pages with their previews (the value form of each),
  // the values' rows, the dialog's buttons.
  using TAdjustForms = std::array<QFormLayout*, kAdjustPageCount>;
  TAdjustForms BuildPages(QVBoxLayout* layout);
  void BuildValueRows(const TAdjustForms& forms, const TColorAdjustParams& params);
  void BuildButtons(QVBoxLayout* layout);
  void UpdatePreview();

  TBitmap32 FSmall;                        // the picture at preview size
  std::vector<std::string> FForeign;
};

}  // namespace orv
