// The main window's printing commands: the print preview (File menu, a tool button shown
// on narrow windows, the button of the settings tab) and printing the current page.
#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "app/print/print_preview.h"
#include "app/shell/action_link.h"
#include "app/shell/history_files.h"
#include "app/shell/main_window.h"
#include "qtbridge/printer_list.h"

namespace orv {

void TfrmMain::BuildPrintCommands() {
  acPrintPreview = new QAction("Print preview", this);
  acPrintPreview->setObjectName("acPrintPreview");
  addAction(acPrintPreview);
  connect(acPrintPreview, &QAction::triggered, this, [this] { ShowPrintPreview(*this); });
  acPrintPage = new QAction("Print current page", this);
  acPrintPage->setObjectName("acPrintPage");
  addAction(acPrintPage);
  connect(acPrintPage, &QAction::triggered, this, [this] { PrintCurrentPage(*this); });

  if (mniFile1 && mniNone) {
    mniFile1->insertAction(mniNone, acPrintPreview);
    if (HistoryFiles) HistoryFiles->SetPosition(static_cast<int>(mniFile1->actions().indexOf(mniNone)) + 1);
  }
  if (ToolBar1) {
    ToolButton21 = TActionLink::Button(ToolBar1, acPrintPreview, "ToolButton21");
    ToolButton21Place = ToolBar1->addWidget(ToolButton21);
  }
  if (tsUser && tsUser->layout()) {
    ssprint1 = new QPushButton(acPrintPreview->text(), tsUser);
    ssprint1->setObjectName("ssprint1");
    connect(ssprint1, &QPushButton::clicked, acPrintPreview, &QAction::trigger);
    tsUser->layout()->addWidget(ssprint1);
  }
  UpdatePrintCommands();
}

void TfrmMain::UpdatePrintCommands() {
  if (!acPrintPreview) return;
  // The list always holds the file entry, so the preview is always there to open.
  const bool printers = !PrinterList().Names().empty();
  acPrintPreview->setEnabled(printers);
  if (ssprint1) ssprint1->setEnabled(printers);
  PrintButtonsResize();
}

void TfrmMain::PrintButtonsResize() {
  // The tool bar keeps the preview in reach where the side panel's button is squeezed.
  if (ToolButton21Place) ToolButton21Place->setVisible(width() <= 825);
}

void TfrmMain::TranslatePrintCommands() {
  if (!acPrintPreview) return;
  if (ToolButton21) ToolButton21->setToolTip(acPrintPreview->text());
  if (ssprint1) ssprint1->setText(acPrintPreview->text());
}

}  // namespace orv
