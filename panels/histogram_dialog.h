// The histogram dialog of the Tools menu: the red, green, blue and grey histograms of
// a shape as it renders, as overlapping bars, each series shown or hidden by its box,
// and Auto-Levels, which adds a brightness/contrast effect made from the grey series
// and takes it away again when unticked. Modal, made per use.
#pragma once

#include <QDialog>
#include <QWidget>

#include <array>
#include <cstdint>

#include "panels/io/histogram.h"

class QCheckBox;
class QPushButton;

namespace orv {

class IPanelHost;
class TBitmap32;
class TdtpBrightContrEffect;
class TdtpShape;

// Four series of 256 bars, each the full width of its bin, drawn over the ones before
// them in the order grey, blue, green, red, on white; the height follows the largest
// bar of the series shown.
class THistogramChart : public QWidget {
  Q_OBJECT
public:
  enum TSeries { srGray, srBlue, srGreen, srRed, SeriesCount };

  explicit THistogramChart(QWidget* parent = nullptr);
  void SetHistogram(const THistogram* histogram);  // nullptr: no bars
  bool HasBars() const { return FHasBars; }
  void SetSeriesVisible(TSeries series, bool visible);
  bool SeriesVisible(TSeries series) const { return FVisible[series]; }
  static QColor SeriesColor(TSeries series);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::array<std::array<uint32_t, 256>, SeriesCount> FSeries{};
  std::array<bool, SeriesCount> FVisible{true, true, true, true};
  bool FHasBars = false;
};

class TfmHistogram : public QDialog {
  Q_OBJECT
public:
  // The host gives the texts of the active language; none keeps the built-in ones.
  explicit TfmHistogram(IPanelHost* host = nullptr, QWidget* parent = nullptr);

  // Binds the shape (Auto-Levels only for a shape with an effect chain), renders it and
  // counts it.
  void AnalyzeShape(TdtpShape* shape);
  // Counts the bitmap into the series; nullptr clears the bars and keeps the counts.
  void FillHistogram(const TBitmap32* bitmap);
  // Adds the levels effect or removes the one this dialog added, then counts again.
  void SetAutoLevels(bool on);

  const THistogram& Histogram() const { return FHistogram; }
  TdtpBrightContrEffect* AddedEffect() const { return FAdded; }
  int AnalyzeCount() const { return FAnalyzeCount; }

  THistogramChart* Chart1 = nullptr;
  QCheckBox *chbGrayScale = nullptr, *chbRed = nullptr, *chbGreen = nullptr, *chbBlue = nullptr;
  QCheckBox* chbAutoLevels = nullptr;
  QPushButton* btnOK = nullptr;

private slots:
  void chbGrayScaleClick();
  void chbRedClick();
  void chbGreenClick();
  void chbBlueClick();
  void chbAutoLevelsClick();

private:
  TdtpShape* FShape = nullptr;
  THistogram FHistogram;
  bool FAutoLevels = false;
  TdtpBrightContrEffect* FAdded = nullptr;
  int FAnalyzeCount = 0;
};

}  // namespace orv
