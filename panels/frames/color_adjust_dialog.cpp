/*
 * Builds a tabbed dialog of picture adjustments and previews the shown page by replaying the same
 * line that page would record. The constructor shrinks the picture into FSmall, builds pages,
 * value rows and buttons in that order, and connects the signals last. From then on a changed
 * value or page runs UpdatePreview, which reads the controls through RecordedLine and Params and
 * redraws that page's two labels. The controls themselves hold the values; forms, titles and
 * preview labels share one page index, so their orders must agree.
 */
#include "panels/frames/color_adjust_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "effects/recorded_ops_effect.h"
#include "platform/rtl/exception.h"
#include "qtbridge/qt_clipboard.h"

namespace orv {

namespace {

QSpinBox* NewValueSpin(QWidget* parent, const char* name, int min, int max, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  // The range has to come before the value: a new QSpinBox spans 0 to 99, so a stored -50 set
  // first would be clamped to 0. Values outside min and max are clamped too, so 250 in a -100 to
  // 100 box opens as 100.
  spin->setRange(min, max);
  spin->setValue(value);
  return spin;
}

QCheckBox* NewGammaCheck(QWidget* parent, const char* name, const char* text, bool checked) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->setChecked(checked);
  return box;
}

QPixmap PreviewPixmap(const TBitmap32& b) { return QPixmap::fromImage(PictureToQImage(b)); }

}  // namespace

TColorAdjustDialog::TColorAdjustDialog(const TBitmap32& picture, const TColorAdjustParams& params, QWidget* parent)
    : QDialog(parent), FForeign(params.Foreign) {
  setObjectName("ColorAdjust");
  setWindowTitle("Color Adjust");
  // The previews work on a reduced copy: a page's values show at once on any picture.
  const QImage full = PictureToQImage(picture);
  // A null image leaves FSmall empty, and UpdatePreview then draws nothing. Otherwise the longer
  // side becomes kPreviewSide: 600 x 300 turns into 150 x 75, and a smaller picture is enlarged
  // the same way.
  if (!full.isNull())
    QImageToPicture(full.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation), FSmall);

  auto* layout = new QVBoxLayout(this);
  const TAdjustForms forms = BuildPages(layout);
  BuildValueRows(forms, params);
  BuildButtons(layout);
  // Runs before the connections below, so choosing the page draws nothing yet. Qt ignores an index
  // without a tab, which leaves the first page shown.
  Pages->setCurrentIndex(params.Page);
  // Finds the spin boxes by type, so it must follow BuildValueRows. QDoubleSpinBox does not derive
  // from QSpinBox, which is why seGamma is connected separately.
  for (QSpinBox* spin : findChildren<QSpinBox*>())
    connect(spin, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
  connect(seGamma, &QDoubleSpinBox::valueChanged, this, [this] { UpdatePreview(); });
  for (QCheckBox* box : {chbGammaRed, chbGammaGreen, chbGammaBlue})
    connect(box, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  connect(cbNeighbourhood, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
  // Only the shown page's labels are ever drawn, so a page gets its pictures when it is switched
  // to.
  connect(Pages, &QTabWidget::currentChanged, this, [this] { UpdatePreview(); });
  UpdatePreview();
}

TColorAdjustDialog::TAdjustForms TColorAdjustDialog::BuildPages(QVBoxLayout* layout) {
  Pages = new QTabWidget(this);
  Pages->setObjectName("Pages");
  layout->addWidget(Pages);
  const char* titles[kAdjustPageCount] = {"Contrast", "HSV", "HSL", "RGB", "Gamma Correction", "Sharpen"};
  const char* names[kAdjustPageCount] = {"tsContrast", "tsHSV", "tsHSL", "tsRGB", "tsGamma", "tsSharpen"};
  TAdjustForms forms{};
  for (int i = 0; i < kAdjustPageCount; ++i) {
    auto* page = new QWidget(Pages);
    page->setObjectName(names[i]);
    auto* row = new QHBoxLayout(page);
    auto* values = new QWidget(page);
    // Installing the form on values is what lets BuildValueRows get that widget back through
    // parentWidget().
    forms[size_t(i)] = new QFormLayout(values);
    row->addWidget(values);
    // Each pair carries the address of an array slot, so the label made in the loop lands in
    // Before or After. Object names count from 1: page 0 gets lblBefore1 and imgBefore1.
    for (auto [label, side] : {std::pair{&Before[size_t(i)], "Before"}, {&After[size_t(i)], "After"}}) {
      auto* column = new QVBoxLayout;
      auto* caption = new QLabel(side, page);
      caption->setObjectName(QString("lbl%1%2").arg(side).arg(i + 1));
      *label = new QLabel(page);
      (*label)->setObjectName(QString("img%1%2").arg(side).arg(i + 1));
      (*label)->setFixedSize(kPreviewSide, kPreviewSide);
      (*label)->setAlignment(Qt::AlignCenter);
      column->addWidget(caption);
      column->addWidget(*label);
      row->addLayout(column);
    }
    Pages->addTab(page, titles[i]);
  }
  return forms;
}

void TColorAdjustDialog::BuildValueRows(const TAdjustForms& forms, const TColorAdjustParams& params) {
  // The caption takes its parent from w, so the control must already exist when add is called.
  auto add = [&](TAdjustPage page, const char* name, const char* text, QWidget* w) {
    auto* label = new QLabel(text, w->parentWidget());
    label->setObjectName(QString("lbl_") + name);
    forms[page]->addRow(label, w);
  };
  auto owner = [&](TAdjustPage page) { return forms[page]->parentWidget(); };
  seContrast = NewValueSpin(owner(apContrast), "seContrast", -100, 100, params.Contrast);
  seBrightness = NewValueSpin(owner(apContrast), "seBrightness", -255, 255, params.Brightness);
  add(apContrast, "Contrast", "Contrast", seContrast);
  add(apContrast, "Brightness", "Brightness", seBrightness);
  seHsvHue = NewValueSpin(owner(apHSV), "seHsvHue", -180, 180, params.HsvHue);
  seHsvSaturation = NewValueSpin(owner(apHSV), "seHsvSaturation", -100, 100, params.HsvSaturation);
  seHsvValue = NewValueSpin(owner(apHSV), "seHsvValue", -100, 100, params.HsvValue);
  add(apHSV, "HsvHue", "Hue", seHsvHue);
  add(apHSV, "HsvSaturation", "Saturation", seHsvSaturation);
  add(apHSV, "HsvValue", "Value", seHsvValue);
  seHslHue = NewValueSpin(owner(apHSL), "seHslHue", -180, 180, params.HslHue);
  seHslSaturation = NewValueSpin(owner(apHSL), "seHslSaturation", -100, 100, params.HslSaturation);
  seHslLightness = NewValueSpin(owner(apHSL), "seHslLightness", -100, 100, params.HslLightness);
  add(apHSL, "HslHue", "Hue", seHslHue);
  add(apHSL, "HslSaturation", "Saturation", seHslSaturation);
  add(apHSL, "HslLightness", "Lightness", seHslLightness);
  seRed = NewValueSpin(owner(apRGB), "seRed", -255, 255, params.Red);
  seGreen = NewValueSpin(owner(apRGB), "seGreen", -255, 255, params.Green);
  seBlue = NewValueSpin(owner(apRGB), "seBlue", -255, 255, params.Blue);
  add(apRGB, "Red", "Red", seRed);
  add(apRGB, "Green", "Green", seGreen);
  add(apRGB, "Blue", "Blue", seBlue);
  seGamma = new QDoubleSpinBox(owner(apGammaCorrection));
  seGamma->setObjectName("seGamma");
  // The lower bound keeps zero and negative gammas out: a stored 0 opens as 0.1. With two
  // decimals, 1.234 is held as 1.23, and Params returns that rounded value.
  seGamma->setRange(0.1, 10);
  seGamma->setDecimals(2);
  seGamma->setSingleStep(0.1);
  seGamma->setValue(params.Gamma);
  add(apGammaCorrection, "Gamma", "Gamma", seGamma);
  chbGammaRed = NewGammaCheck(owner(apGammaCorrection), "chbGammaRed", "Red", params.GammaRed);
  chbGammaGreen = NewGammaCheck(owner(apGammaCorrection), "chbGammaGreen", "Green", params.GammaGreen);
  chbGammaBlue = NewGammaCheck(owner(apGammaCorrection), "chbGammaBlue", "Blue", params.GammaBlue);
  for (QCheckBox* box : {chbGammaRed, chbGammaGreen, chbGammaBlue}) forms[apGammaCorrection]->addRow(box);
  cbNeighbourhood = new QComboBox(owner(apSharpen));
  cbNeighbourhood->setObjectName("cbNeighbourhood");
  // The number travels as item data, which Params reads back, so the visible text can change
  // freely. Any stored neighbourhood other than 8 selects 4.
  cbNeighbourhood->addItem("4", 4);
  cbNeighbourhood->addItem("8", 8);
  cbNeighbourhood->setCurrentIndex(params.SharpenNeighbourhood == 8 ? 1 : 0);
  seSharpen = NewValueSpin(owner(apSharpen), "seSharpen", 1, 100, params.SharpenIntensity);
  add(apSharpen, "Neighbourhood", "Neighbours", cbNeighbourhood);
  add(apSharpen, "Sharpen", "Intensity", seSharpen);
}

// Both buttons just close the dialog with a result; the caller reads the values afterwards, while
// the dialog still exists.
void TColorAdjustDialog::BuildButtons(QVBoxLayout* layout) {
  auto* buttons = new QDialogButtonBox(this);
  btnApply = buttons->addButton("Apply", QDialogButtonBox::AcceptRole);
  btnApply->setObjectName("btnApply");
  btnCancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  btnCancel->setObjectName("btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// Reads every page, not just the shown one, so values set on other pages survive. They come back
// as the controls hold them, clamped or rounded.
TColorAdjustParams TColorAdjustDialog::Params() const {
  TColorAdjustParams p;
  p.Page = Pages->currentIndex();
  p.Contrast = seContrast->value();
  p.Brightness = seBrightness->value();
  p.HsvHue = seHsvHue->value();
  p.HsvSaturation = seHsvSaturation->value();
  p.HsvValue = seHsvValue->value();
  p.HslHue = seHslHue->value();
  p.HslSaturation = seHslSaturation->value();
  p.HslLightness = seHslLightness->value();
  p.Red = seRed->value();
  p.Green = seGreen->value();
  p.Blue = seBlue->value();
  p.Gamma = seGamma->value();
  p.GammaRed = chbGammaRed->isChecked();
  p.GammaGreen = chbGammaGreen->isChecked();
  p.GammaBlue = chbGammaBlue->isChecked();
  p.SharpenNeighbourhood = cbNeighbourhood->currentData().toInt();
  p.SharpenIntensity = seSharpen->value();
  p.Foreign = FForeign;
  return p;
}

void TColorAdjustDialog::UpdatePreview() {
  const int page = Pages->currentIndex();
  if (page < 0 || page >= kAdjustPageCount || FSmall.Empty()) return;
  TBitmap32 after;
  // Starts from FSmall each time, so adjustments do not pile up: contrast 10 changed to 20
  // previews 20, not both in turn.
  after.Assign(FSmall);
  try {
    ReplayRecordedLine(after, RecordedLine());
  } catch (const Exception&) {
    // The values come from bounded controls; a line that still fails shows unchanged.
  }
  Before[size_t(page)]->setPixmap(PreviewPixmap(FSmall));
  After[size_t(page)]->setPixmap(PreviewPixmap(after));
}

}  // namespace orv
