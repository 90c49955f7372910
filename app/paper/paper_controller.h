// The paper of the main window: the settings tab's six photo formats, the custom paper
// from the paper table "paper.adb", the two orientations, applying them to every page
// (and, when the user chooses, scaling every shape with them), the captions in the
// display unit, the unit buttons, the paper table at the first showing and the close,
// and the paper keys every project keeps in its index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/common/controller.h"
#include "app/io/paper_table.h"
#include "platform/xml/xml.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace orv {

class TFormRows;

class TPaperController : public TController {
  Q_OBJECT
public:
  explicit TPaperController(IShellHost& shell);
  ~TPaperController() override;

  // The paper handling works on these; loading and saving the settings mirror the
  // three Paper keys, and every project keeps them in its index.
  std::string FPaperSizeName, FPaperOrientation, FPaperCustomName;
  // The custom paper's size in millimetres.
  float FCustomPaperWidth = 0, FCustomPaperHeight = 0;
  // "paper.adb" in DataFolder, connected from the first showing to the close.
  std::unique_ptr<TPaperTable> PaperTable;
  // The first page of tcpaper: the six photo formats, the custom one with its paper
  // combo and the paper dialog's button, the orientations, the size labels; beside them
  // the unit buttons inch, mm and cm.
  QTabWidget* tcpaper = nullptr;
  QToolButton *sformat1 = nullptr, *sformat2 = nullptr, *sformat3 = nullptr, *sformat4 = nullptr,
              *sformat5 = nullptr, *sformat6 = nullptr, *sformat7 = nullptr, *sori1 = nullptr, *sori2 = nullptr;
  QComboBox* sPaperName = nullptr;
  QPushButton* sBitBtn2 = nullptr;
  QLabel *sLPaperName = nullptr, *sLabHeight1 = nullptr;
  QRadioButton *sRadioButton1 = nullptr, *sRadioButton2 = nullptr, *sRadioButton3 = nullptr;
  // The table rows behind sPaperName's entries, in the same order.
  std::vector<int64_t> FPaperIds;

  // The controls at the top of the settings tab's form.
  void BuildPaperControls(QBoxLayout* form);
  void BuildFormatButtons(const TFormRows& rows);
  void BuildCustomFormatRow(const TFormRows& rows);
  void BuildOrientationRow(const TFormRows& rows);
  void BuildUnitsBox(const TFormRows& rows);
  // At the first showing: the table seeded when empty and the list filled.
  void PaperFormShow();
  void ClosePaperTable();
  // Applies the chosen format and orientation to every page; loading false also scales
  // every shape to the new size. Nothing of it is recorded for undo.
  void ApplyPaperFormat(bool loading);
  // A loaded project's own keys; one without them keeps its pages as they are.
  void ApplyProjectPaperFormat();
  // The format buttons' captions and the custom size in the display unit.
  void UpdatePaperCaptions();
  // The size of the paper sPaperName shows, in millimetres; 0 x 0 without one.
  TPaperSize OfferedPaperSize() const;
  // What sLPaperName shows: the custom paper applied, else the one sPaperName offers.
  TPaperSize ShownCustomSize() const;
  // The handlers of the seven format buttons and of the two orientations: a button
  // other than the chosen one is chosen and applied; anything else changes nothing.
  void sformat1Click(QObject* sender);
  void sori1Click(QObject* sender);
  void sPaperNameChange();
  // The paper dialog, then the list again.
  void sBitBtn2Click();
  void ShowPaperEditor();
  // The display unit with the rulers and the captions: inch, mm, cm.
  void sRadioButton1Click();
  void sRadioButton2Click();
  void sRadioButton3Click();
  // The table seeded when empty, its incomplete papers deleted and sPaperName filled
  // with the rest, the first chosen.
  void RefreshPaperList();
  // The paper keys of the project's index.
  void DocumentSaveAdditionalInfo(TXmlNode node);
  void DocumentLoadAdditionalInfo(TXmlNode node);

private:
  void SetPaperButtonShown(QToolButton* button, bool chosen);
  TDisplayUnit& FDisplayUnit;  // the window's: the paper's unit buttons set it
  bool FProjectPaper = false;  // the apply runs for a loaded project's keys
};

}  // namespace orv
