// The main window's printing commands: the print preview (File menu, a tool button shown
// on narrow windows, the button of the settings tab) and printing the current page.
#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "app/common/action_link.h"
#include "app/common/history_files.h"
#include "app/print/print_controller.h"
#include "app/print/print_preview.h"
#include "platform/rtl/exception.h"
#include "qtbridge/printer_list.h"

namespace orv {

TPrintController::TPrintController(IShellHost& shell, TExportController& exports)
    : TController(shell, "PrintController"), Export(exports) {}

void TPrintController::BuildPrintCommands() {
  acPrintPreview = new QAction("Print preview", &Window());
  acPrintPreview->setObjectName("acPrintPreview");
  Window().addAction(acPrintPreview);
  connect(acPrintPreview, &QAction::triggered, this, [this] { ShowPrintPreview(*this); });
  acPrintPage = new QAction("Print current page", &Window());
  acPrintPage->setObjectName("acPrintPage");
  Window().addAction(acPrintPage);
  connect(acPrintPage, &QAction::triggered, this, [this] {
    try {
      PrintCurrentPage(*this);
    } catch (const Exception& e) {  // a printer that failed or refused the job
      QMessageBox::warning(&Window(), "Orvelle", QString::fromStdString(e.Message()));
    }
  });

  QMenu* mniFile1 = Window().findChild<QMenu*>("mniFile1");
  QAction* mniNone = Shell.Action("mniNone");
  if (mniFile1 && mniNone) {
    mniFile1->insertAction(mniNone, acPrintPreview);
    Shell.HistoryFiles().SetPosition(static_cast<int>(mniFile1->actions().indexOf(mniNone)) + 1);
  }
  if (auto* ToolBar1 = Window().findChild<QToolBar*>("ToolBar1")) {
    ToolButton21 = TActionLink::Button(ToolBar1, acPrintPreview, "ToolButton21");
    ToolButton21Place = ToolBar1->addWidget(ToolButton21);
  }
  if (QBoxLayout* row = SettingsButtonRow()) {
    ssprint1 = new QPushButton(acPrintPreview->text(), EditTab("tsUser"));
    ssprint1->setObjectName("ssprint1");
    connect(ssprint1, &QPushButton::clicked, acPrintPreview, &QAction::trigger);
    row->addWidget(ssprint1);
  }
  UpdatePrintCommands();
}

void TPrintController::UpdatePrintCommands() {
  if (!acPrintPreview) return;
  // The list always holds the file entry, so the preview is always there to open.
  const bool printers = !PrinterList().Names().empty();
  acPrintPreview->setEnabled(printers);
  if (ssprint1) ssprint1->setEnabled(printers);
  PrintButtonsResize();
}

void TPrintController::PrintButtonsResize() {
  // The tool bar keeps the preview in reach where the side panel's button is squeezed.
  if (ToolButton21Place) ToolButton21Place->setVisible(Window().width() <= 825);
}

void TPrintController::TranslatePrintCommands() {
  if (!acPrintPreview) return;
  if (ToolButton21) ToolButton21->setToolTip(acPrintPreview->text());
  if (ssprint1) ssprint1->setText(acPrintPreview->text());
}

}  // namespace orv
