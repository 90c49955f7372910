// "Save for Web": a page rendered at 300 dpi, scaled to a width and height the user sets
// (the aspect kept) and compressed at a quality the user sets, with a preview of the
// compressed result and its file size. Made for each use over the main window's bounds.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <cstdint>

#include "platform/gfx/bitmap32.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;

namespace orv {

class TExportController;
class TFormRows;

class TfrmExport : public QDialog {
  Q_OBJECT
public:
  explicit TfrmExport(TExportController& main, QWidget* parent = nullptr);
  ~TfrmExport() override;

  // ---- controls (by the names the language section "exportweb" uses)
  QWidget* impreview2 = nullptr;    // the preview over the window colour, with its shadow
  QScrollArea* sPanel2 = nullptr;
  QSpinBox* sdwidth = nullptr;
  QSpinBox* sdheight = nullptr;
  QSlider* squ1 = nullptr;
  QLabel* squal1 = nullptr;
  QLabel* sLSize1 = nullptr;
  QLabel* sroz1 = nullptr;
  QLabel* PageNumberLabel = nullptr;
  QPushButton* PriorPageButton = nullptr;
  QPushButton* NextPageButton = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* CloseButton = nullptr;

  // The page shown (the document's current page does not change).
  int PageIndex() const { return FPageIndex; }
  // impreview1: the full rendering of the page shown at 300 dpi.
  const TBitmap32& FullRendering() const { return FFull; }
  // What the preview shows: the compressed result decoded back, and its file's bytes.
  const TBitmap32& Preview() const { return FPreview; }
  const QByteArray& PreviewFile() const { return FPreviewFile; }

  void RenderPage();
  void UpdatePreview();

  void sdWidthChange();
  void sdHeightChange();
  void squ1Change();
  void sSpeedButton1Click();
  void sSpeedButton2Click();
  void sBitBtn1Click();

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  void BuildPreviewPane(QHBoxLayout* row);
  void BuildSizeRows(const TFormRows& rows);
  void BuildQualityRows(const TFormRows& rows);
  void BuildPageButtons(const TFormRows& rows);
  void BuildSaveButtons(const TFormRows& rows);
  void FormCreate();
  void FormCloseQuery();
  void ShowPageButtons();
  void SizeChanged(bool fromWidth);

  TExportController& FMain;
  int FPageIndex = 0;
  int32_t FSourceWidth = 0, FSourceHeight = 0;
  bool FUpdating = false;  // the size, quality and rendering handlers do not re-enter one another
  bool FUndoOff = false;
  bool FClosed = false;
  QString FFileSizePrefix, FCurrentSizePrefix;
  TBitmap32 FFull, FPreview;
  QByteArray FPreviewFile;
};

// Creates the dialog with the main window's state and bounds, shows it modally and frees it.
void ShowFormLikeMain(TExportController& main);

}  // namespace orv
