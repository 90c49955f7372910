// The CMYK export: the current page drawn as an RGB picture at 300 or 600 dpi, then
// turned into a CMYK JPEG or TIFF for a print shop by LittleCMS's converter (jpgicc or
// tificc), from the chosen RGB profile to the chosen CMYK profile. The dialog is made
// with the main window and only hidden between uses, so that its profile lists are read
// once a run.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

#include "app/io/cmyk_converter.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

namespace orv {

class TBitmap32;
class TFormRows;
class TExportController;

// Draws the main window's current page at dpi into bitmap, white where the page shows
// nothing, and returns the resolution it drew at (a page too large for dpi is drawn at
// 150). Raises Exception, with a message for the user, for a page it refuses.
using TCMYKPageRender = std::function<int(int dpi, TBitmap32& bitmap)>;

// The page drawn as the opaque export draws it: undo off, the document at dpi, back at
// 300 dpi afterwards whatever happens.
int RenderPageForCMYK(TExportController& main, int dpi, TBitmap32& bitmap);

class TExportCMYK : public QDialog {
  Q_OBJECT

public:
  explicit TExportCMYK(TExportController& main, TCMYKPageRender render = {});
  ~TExportCMYK() override;

  // The controls, by the names the language files use.
  QGroupBox* sRadioGroup1 = nullptr;
  QRadioButton* sRadioGroup1_0 = nullptr;  // JPEG
  QRadioButton* sRadioGroup1_1 = nullptr;  // TIFF
  QComboBox* srgbprofil = nullptr;         // items "description=path"; shown " description"
  QComboBox* scmykprofil = nullptr;
  QComboBox* sintent = nullptr;
  QCheckBox* sblackpoint = nullptr;
  QSlider* sTrackBar1 = nullptr;
  QLabel* squal = nullptr;
  QComboBox* DpiBox = nullptr;
  QCheckBox* semprof = nullptr;
  QGroupBox* sGroupBox3 = nullptr;       // the JPEG options, or TIFF's
  QProgressBar* progsave = nullptr;
  QPushButton* sButton1 = nullptr;       // "Save as JPEG (CMYK)" or "Save as TIFF (CMYK)"
  QPushButton* sButton2 = nullptr;
  QLabel* lbNoCMYKProfile = nullptr;     // shown while there is no CMYK profile to convert to
  QLabel* lbSaved = nullptr;             // under the buttons: the file the last save wrote

  // The whole text ("description=path") of a profile combo's selected item; empty when
  // nothing is selected.
  static QString ItemText(const QComboBox* combo);

  void FormCreate();
  void FormShow();
  void FormCloseQuery();
  void sButton1Click();
  void sButton2Click() { close(); }
  void sTrackBar1Change();

  // How the page is drawn for the next exports; an empty one draws with RenderPageForCMYK.
  void SetPageRender(TCMYKPageRender render);

  // The conversion the dialog's controls ask for (without the files).
  TCMYKConversion Conversion() const;
  // The converter to run: beside the executable, else on PATH; empty when neither.
  QString ConverterProgram(bool tiff) const;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  // The dialog's bands: the format and colour spaces, the conversion's options, the
  // JPEG's options, the progress, buttons and the saved file's line.
  void BuildControls();
  void BuildFormatAndSpaces(const TFormRows& rows);
  void BuildOptions(const TFormRows& rows);
  void BuildJpegBox(const TFormRows& rows);
  void BuildSaveRows(const TFormRows& rows);
  // Enabled only while both lists have a selection: without one the converter would
  // run on no profile at all.
  void UpdateSaveButton();
  void RenderTempFile(const QString& fileName, bool tiff);
  // Converts into a file of workFolder and puts it in target's place once it is known
  // to be a CMYK picture; false with a reason otherwise, target then as it was.
  bool Convert(TCMYKConversion conversion, const QString& workFolder, const QString& target, QString& failure);
  void ShowFailure(const QString& reason);
  // The language's constant, or the English text where it has none.
  QString Text(const char* constant, const char* english) const;
  QString BlackOnlyMark() const;
  // The texts that follow the language and the format: the profiles' marks, the line
  // about a missing CMYK profile, and the Save button and options of the format.
  void UpdateTexts();
  // TIFF: its own Save caption and options, no quality row.
  void UpdateFormat();

  TExportController& FMain;
  TCMYKPageRender FRender;
  bool FClosing = false;
  std::pair<QString, QString> FJpegTexts;  // the Save caption and the options' title for JPEG
};

// Made once with the main window (its child), hidden between uses.
void CreateExportCMYK(TExportController& main);
// The main window's dialog; made now when it was not yet.
TExportCMYK& ExportCMYK(TExportController& main);
// The menu items' command: the page's shape tree brought up to date, the dialog shown
// modally, and the tree brought up to date again after.
void ShowExportCMYK(TExportController& main);

}  // namespace orv
