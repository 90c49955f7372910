// Printing in the main window: the print preview (under File, a tool button shown on
// narrow windows, the button of the settings tab) and printing the current page.
#pragma once

#include "app/common/controller.h"

class QAction;
class QPushButton;
class QToolButton;

namespace orv {

class TExportController;

class TPrintController : public TController {
  Q_OBJECT
public:
  // exports: the preview's Save button opens their menu, and its colour management
  // reads the CMYK export's profiles.
  TPrintController(IShellHost& shell, TExportController& exports);

  void Build() override { BuildPrintCommands(); }
  void Translate(bool /*atStart*/) override { TranslatePrintCommands(); }

  TExportController& Export;
  QAction *acPrintPreview = nullptr, *acPrintPage = nullptr;
  QToolButton* ToolButton21 = nullptr;
  QAction* ToolButton21Place = nullptr;  // the tool bar shows and hides the button through it
  QPushButton* ssprint1 = nullptr;
  void BuildPrintCommands();
  // Enabled while the printer list is not empty; the tool button only on narrow windows.
  void UpdatePrintCommands();
  // At each resize: only the tool button's rule, without asking the print system for its
  // printers.
  void PrintButtonsResize();
  void TranslatePrintCommands();
};

}  // namespace orv
