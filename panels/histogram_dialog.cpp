/*
 * Shows how often each level occurs in a shape's rendered picture, as overlaid bars for gray,
 * blue, green and red. AnalyzeShape renders the shape, and FillHistogram counts the bitmap into
 * FHistogram and hands it to the chart, which repaints itself. The channel boxes show or hide
 * series without counting again. Auto-Levels changes the shape itself: SetAutoLevels adds or
 * removes an effect based on the last gray counts and then analyses again, so AnalyzeShape has to
 * come first.
 */
#include "panels/histogram_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "effects/colour_effects.h"
#include "effects/effect_shape.h"
#include "engine/shape.h"
#include "panels/panel_host.h"
#include "platform/gfx/bitmap32.h"

namespace orv {

THistogramChart::THistogramChart(QWidget* parent) : QWidget(parent) { setFixedSize(377, 169); }

QColor THistogramChart::SeriesColor(TSeries series) {
  switch (series) {
    case srGray: return Qt::black;
    case srBlue: return QColor(0, 0, 255);
    case srGreen: return QColor(0, 255, 0);  // lime
    default: return QColor(255, 0, 0);
  }
}

void THistogramChart::SetHistogram(const THistogram* histogram) {
  FHasBars = histogram != nullptr;
  // FSeries is indexed by TSeries, so the channels must stand here in the order of its values;
  // otherwise bars take another channel's colour and check box.
  if (histogram) FSeries = {histogram->Gray, histogram->Blue, histogram->Green, histogram->Red};
  else FSeries = {};
  update();
}

void THistogramChart::SetSeriesVisible(TSeries series, bool visible) {
  FVisible[series] = visible;
  update();
}

void THistogramChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The fixed 377 by 169 less 4 pixels on each side leaves 369 by 161 for the bars, so each of the
  // 256 bins is about 1.44 pixels wide.
  const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(QColor(160, 160, 160));
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  uint32_t top = 0;
  // Only visible series set the scale, so hiding the tallest one stretches the rest. With a top of
  // 2000, a count of 500 becomes a bar of 161 * 500 / 2000 = 40.25 pixels.
  for (int s = 0; s < SeriesCount; ++s)
    if (FVisible[s]) top = std::max(top, *std::max_element(FSeries[s].begin(), FSeries[s].end()));
  // A top of 0 means that all series are hidden or empty; leaving here also avoids dividing by it.
  // The baseline is already drawn.
  if (!FHasBars || top == 0) return;
  const double bin = area.width() / 256.0;
  // The colours are opaque, so a later series covers an earlier one where their bars overlap.
  for (int s = 0; s < SeriesCount; ++s) {
    if (!FVisible[s]) continue;
    const QColor colour = SeriesColor(TSeries(s));
    for (int i = 0; i < 256; ++i) {
      const double h = area.height() * FSeries[s][i] / top;
      if (h <= 0) continue;
      // Each bar spans its whole bin, so neighbouring bars meet without a gap.
      painter.fillRect(QRectF(area.left() + i * bin, area.bottom() - h, bin + 0.5, h), colour);
    }
  }
}

TfmHistogram::TfmHistogram(IPanelHost* host, QWidget* parent) : QDialog(parent) {
  setObjectName("fmHistogram");
  setWindowTitle("Histogram");
  setFixedSize(393, 289);
  Chart1 = new THistogramChart(this);
  Chart1->setObjectName("Chart1");
  auto box = [this](const char* name, const char* caption, bool checked) {
    auto* b = new QCheckBox(caption, this);
    b->setObjectName(name);
    b->setChecked(checked);
    return b;
  };
  chbGrayScale = box("chbGrayScale", "Grayscale", true);
  chbRed = box("chbRed", "Red", true);
  chbGreen = box("chbGreen", "Green", true);
  chbBlue = box("chbBlue", "Blue", true);
  chbAutoLevels = box("chbAutoLevels", "Auto-Levels", false);
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);

  auto* channels = new QHBoxLayout;
  for (QCheckBox* b : {chbGrayScale, chbRed, chbGreen, chbBlue}) channels->addWidget(b);
  channels->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chbAutoLevels);
  bottom->addStretch();
  bottom->addWidget(btnOK);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Chart1, 0, Qt::AlignHCenter);
  layout->addLayout(channels);
  layout->addStretch();
  layout->addLayout(bottom);

  // clicked, unlike toggled, is not emitted by setChecked, so code can set a box without starting
  // its action.
  connect(chbGrayScale, &QCheckBox::clicked, this, &TfmHistogram::chbGrayScaleClick);
  connect(chbRed, &QCheckBox::clicked, this, &TfmHistogram::chbRedClick);
  connect(chbGreen, &QCheckBox::clicked, this, &TfmHistogram::chbGreenClick);
  connect(chbBlue, &QCheckBox::clicked, this, &TfmHistogram::chbBlueClick);
  connect(chbAutoLevels, &QCheckBox::clicked, this, &TfmHistogram::chbAutoLevelsClick);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  if (host) host->Translate(this, "fmhistogram");
}

// Keeps a plain pointer that SetAutoLevels uses later, so the shape must outlive that use. A null
// shape is accepted and empties the chart.
void TfmHistogram::AnalyzeShape(TdtpShape* shape) {
  FShape = shape;
  chbAutoLevels->setEnabled(dynamic_cast<TdtpEffectShape*>(shape) != nullptr);
  ++FAnalyzeCount;
  std::unique_ptr<TBitmap32> picture = shape ? RenderHistogramBitmap(*shape) : nullptr;
  FillHistogram(picture.get());
}

// The chart is emptied first, so a missing bitmap leaves no old bars behind.
void TfmHistogram::FillHistogram(const TBitmap32* bitmap) {
  Chart1->SetHistogram(nullptr);
  if (!bitmap) return;
  FHistogram = CountHistogram(*bitmap);
  Chart1->SetHistogram(&FHistogram);
}

// Without an effect shape nothing changes, the stored state included.
void TfmHistogram::SetAutoLevels(bool on) {
  if (on == FAutoLevels) return;
  auto* shape = dynamic_cast<TdtpEffectShape*>(FShape);
  if (!shape) return;
  FAutoLevels = on;
  if (on) {
    // The levels of the shape as it is now, without the new effect.
    FAdded = AddLevelsEffect(*shape, FHistogram.Gray);
  } else if (FAdded) {
    shape->RemoveEffect(FAdded);
    FAdded = nullptr;
  }
  // Counts again so that the bars show the shape with its effect added or removed. This must
  // follow AddLevelsEffect, which needs the earlier counts.
  AnalyzeShape(FShape);
}

void TfmHistogram::chbGrayScaleClick() { Chart1->SetSeriesVisible(THistogramChart::srGray, chbGrayScale->isChecked()); }
void TfmHistogram::chbRedClick() { Chart1->SetSeriesVisible(THistogramChart::srRed, chbRed->isChecked()); }
void TfmHistogram::chbGreenClick() { Chart1->SetSeriesVisible(THistogramChart::srGreen, chbGreen->isChecked()); }
void TfmHistogram::chbBlueClick() { Chart1->SetSeriesVisible(THistogramChart::srBlue, chbBlue->isChecked()); }
void TfmHistogram::chbAutoLevelsClick() { SetAutoLevels(chbAutoLevels->isChecked()); }

}  // namespace orv
