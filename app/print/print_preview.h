// The print preview: one page of the document on a picture of the chosen printer's
// sheet, the printer and its driver settings (kept per printer in the settings
// folder), margins, natural size or fitted to the printable area, colour management
// through a printer profile, and printing any range of pages.
#pragma once

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/io/print_layout.h"
#include "qtbridge/printer_list.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace orv {

class TdtpDocument;
class TdtpEffect;
class TdtpEffectShape;
class TPrintController;
struct TProgramSettings;

// The printer the preview opens on, an index of names: the one kept by its name, else
// the system's default destination; settings that keep no name (from before names were
// kept) have their printer by its index, which a start leaves at 0 before any printer
// is chosen, so that 0 counts as none.
int KeptPrinterIndex(const TProgramSettings& settings, const std::vector<std::string>& names, int systemDefault);

// The sheet as the preview shows it: on the window's colour with a soft shadow, scaled
// to fit with its dimension lines around it.
class TPrintSheetView : public QWidget {
  Q_OBJECT
public:
  explicit TPrintSheetView(QWidget* parent = nullptr);
  void SetSheet(const QImage& sheet, const TPreviewLayout& layout, const TDimensionCaptions& captions);
  void Clear();
  const QImage& Sheet() const { return FSheet; }
  const TDimensionCaptions& Captions() const { return FCaptions; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage FSheet;
  TPreviewLayout FLayout;
  TDimensionCaptions FCaptions;
};

// Colour-converting effects for one print run: the user's own CMYK effects are switched
// off and a marked one is added to every top-level effect shape (but "obwdnow"); when
// it ends, on every path, only the marked ones go and the user's are as they were. Undo
// stays off meanwhile.
class TPrintColourRun {
public:
  TPrintColourRun(TdtpDocument& document, const std::string& intent, const std::string& sourceProfile,
                  const std::string& destProfile);
  ~TPrintColourRun();
  TPrintColourRun(const TPrintColourRun&) = delete;
  TPrintColourRun& operator=(const TPrintColourRun&) = delete;

private:
  void Restore();
  TdtpDocument& FDocument;
  bool FWasModified;
  bool FRestored = false;
  std::vector<std::pair<TdtpEffectShape*, TdtpEffect*>> FAdded;
  std::vector<TdtpEffect*> FSwitchedOff;
};

class TfrmPrint : public QDialog {
  Q_OBJECT
public:
  explicit TfrmPrint(TPrintController& main);  // FormCreate
  ~TfrmPrint() override;

  // The controls, by the names the language files use.
  QToolButton* PrinterButton = nullptr;  // the printer menu
  QLabel* labprinter1 = nullptr;
  QMenu* printers1 = nullptr;
  QToolButton* SetupButton = nullptr;    // the driver's settings
  QLabel* labust1 = nullptr;
  QCheckBox* sDopasuj1 = nullptr;
  QDoubleSpinBox* sdx1 = nullptr;
  QDoubleSpinBox* sdy1 = nullptr;
  QPushButton* supdate1 = nullptr;
  QCheckBox* sEnabledCmyk1 = nullptr;
  QGroupBox* sColorMan1 = nullptr;
  QComboBox* scmykprofil = nullptr;
  QGroupBox* sRadioIntent1 = nullptr;
  QRadioButton* sRadioIntent1_0 = nullptr;
  QRadioButton* sRadioIntent1_1 = nullptr;
  QToolButton* PreviousPageButton = nullptr;
  QLabel* sLabelFx1 = nullptr;
  QToolButton* NextPageButton = nullptr;
  QPushButton* SaveAsButton = nullptr;  // the export menu
  QPushButton* PrintButton = nullptr;
  QPushButton* CloseButton = nullptr;
  TPrintSheetView* impreview1 = nullptr;
  QProgressBar* sg1 = nullptr;

  int FPreviewPage = 0;
  // The printer chosen, nullptr while none is.
  IPrintTarget* Target() const { return FTarget.get(); }
  TPrintDevice Device() const;

  void FormShow();
  void FormCloseQuery();
  void PrinterItemClick(int index);
  void sSpeedButton2Click();
  void sSpeedButton4Click();
  void sSpeedButton5Click();
  void supdate1Click();
  void sdxChange();
  void sDopasuj1Click();
  void sEnabledCmyk1Click();
  void btnPrintClick();
  void RenderPreview();
  void ApplyPageOrientation();
  // The system's printers (the file entry not counted).
  static bool HasPrinters();
  // Whether the window turned undo off (it does when first shown).
  bool UndoOff() const { return FUndoOff; }

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  // The window's bands: the side column top to bottom, then the sheet's preview.
  void BuildControls();
  void BuildPrinterBox(QVBoxLayout* side);
  void BuildMarginRows(QVBoxLayout* side);
  void BuildColourBox(QVBoxLayout* side);
  void BuildPageRow(QVBoxLayout* side);
  void BuildEndButtons(QVBoxLayout* side);
  void BuildPreview(QVBoxLayout* right);
  void UpdatePageButtons();
  void UpdatePrintButton();
  TPrintPlacement Placement(int pageIndex) const;
  // The print dialog's printer, settings, copies and file taken over by the preview.
  void TakePrintDialogChoice(const TPrintDialogSettings& settings);
  // The chosen printer's settings into its file; false when it could not be written.
  bool KeepPrinterSetup();
  // One job of these pages (indexes from 0), a sheet each, in this order.
  void PrintPages(const std::vector<int>& sheets);

  TPrintController& FMain;
  std::unique_ptr<IPrintTarget> FTarget;
  bool FShowing = false;
  bool FUndoOff = false;
};

// acPrintPreview: the window, modal; afterwards undo is back on and the main window
// repainted, also when the window fails.
void ShowPrintPreview(TPrintController& main);
// acPrintPage: the current page on the preview's printer, with its kept settings;
// without a system printer the "print" text instead.
void PrintCurrentPage(TPrintController& main);

// Before a job goes to target: a queue that refuses jobs stops it with its reason
// (Exception); one that is paused says that the job will wait, and the user may keep
// it back (false). True for a queue that takes it.
bool ReadyToSend(TPrintController& main, QWidget* parent, IPrintTarget& target);
// Runs print, a job of target; a refusal becomes an Exception naming the printer, the
// print system's reason and the queue's own word; an accepted job's id goes to the
// status bar.
void SendJob(TPrintController& main, IPrintTarget& target, const std::function<void()>& print);

}  // namespace orv
