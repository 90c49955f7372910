// The gradient effect's editor: the channel the gradient replaces, its two colours with
// their alphas, a named palette or custom stops (edited in the gradient builder), the
// direction and the fill method chosen from pictures of each, and the preset strip of
// the "gradients" folder with Save beside it.
#pragma once

#include <QComboBox>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <string>

#include "platform/gfx/color32.h"

#include "panels/effects/inlay.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QVBoxLayout;

namespace orv {

class TdtpGradientEffect;
class TsColorSelectEx;
class TThumbnailView;

// Shared by every gradient editor of the run. While a preset is read no gradient editor
// refreshes, so that the controls show the preset once, when it is all there; and the
// index of the thumbnail chosen last.
extern bool GradientRefreshEnabled;
extern int SelectedGradientIndex;

// A drop-down list whose rows show only a picture each (the row's text is not drawn):
// rows 32 pixels high, the picture a square of the row's height less 4, 32 pixels in
// from the row's left edge and 2 down from its top, on the row's own background.
class TPreviewCombo : public QComboBox {
  Q_OBJECT
public:
  static constexpr int RowHeight = 32;
  static constexpr int PictureRole = Qt::UserRole + 1;  // a QPixmap per row
  explicit TPreviewCombo(QWidget* parent = nullptr);
  // Paints one row's picture into rect, as the list and the closed box show it.
  static void PaintRow(QPainter& painter, const QRect& rect, const QBrush& brush, const QPixmap& picture);

protected:
  void paintEvent(QPaintEvent* event) override;
};

class TfrGradientInlay : public TfrInlay {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrGradientInlay";
  static TdtpEffectClass EditedClass();
  explicit TfrGradientInlay(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrGradientInlay() override;
  const char* InlayClassName() const override { return ClassName; }

  QWidget* Body = nullptr;  // every control but the title; shown only for a gradient
  QRadioButton* rbRed = nullptr;
  QRadioButton* rbGreen = nullptr;
  QRadioButton* rbBlue = nullptr;
  QRadioButton* rbAlpha = nullptr;
  QRadioButton* rbAny = nullptr;  // hidden: Replace 4
  QGroupBox* GroupBox1 = nullptr;  // "Colors:"
  QRadioButton* rbUseColors = nullptr;
  TsColorSelectEx* cpbColor1 = nullptr;
  TsColorSelectEx* cpbColor2 = nullptr;
  QSlider* trbAlpha1 = nullptr;
  QSlider* trbAlpha2 = nullptr;
  QRadioButton* rbUsePreset = nullptr;
  QComboBox* cbbPreset = nullptr;
  QRadioButton* rbCustom1 = nullptr;
  QPushButton* ModifyButton = nullptr;  // Modify: the stops in the gradient builder
  TPreviewCombo* cbbDirection = nullptr;
  TPreviewCombo* cbbFillMethod = nullptr;
  QPushButton* SavePresetButton = nullptr;  // Save a preset
  TThumbnailView* ImageEnMGrad2 = nullptr;
  QLabel* lbPresetUnreadable = nullptr;  // hidden: the message for a preset that cannot be read

  // How the builder is run over the effect; the gradient builder's by default.
  std::function<bool(IPanelHost& host, TdtpGradientEffect& effect, QWidget* parent)> GradBuilder;

  // The pictures of the direction and fill-method rows rendered so far, for the test
  // of their cost: each refresh of a gradient renders all thirteen once.
  int PreviewRenders() const { return FPreviewRenders; }

  void rbCustom1Click();
  void sBitBtn1Click();
  void sBitBtn2Click();
  // Reads the preset of the thumbnail at index into the effect.
  void ImageEnMGrad2ImageSelect(int index);

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frgradientinlay"; }
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The constructor's parts: the colours, the direction and method rows with the presets'
  // strip, and the rows of the effect's table.
  void BuildColourBox(QVBoxLayout* lines);
  void BuildPreviewRows(QVBoxLayout* lines);
  void BindControls();
  TdtpGradientEffect* Gradient() const;
  void SkinStrip();
  void FillStrip();
  void RenderRowPictures(const TdtpGradientEffect& gradient);
  // The colour of end which (1 or 2): the button's RGB, or the slider's alpha, over
  // what the gradient has.
  TColor32 ButtonColour(int which) const;
  TColor32 AlphaColour(int which) const;

  QButtonGroup* FReplace = nullptr;
  QButtonGroup* FPalette = nullptr;
  int FPreviewRenders = 0;
  std::string FPresetFile;    // the preset the strip's edit reads
  bool FPresetRead = false;   // and whether it could
};

}  // namespace orv
