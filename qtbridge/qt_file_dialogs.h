// The save, folder, print and page-setup dialogs in Qt, behind the records of
// platform/ui. The file dialogs are Qt's own widgets rather than the desktop's, so
// that they look alike everywhere, take the program's style sheet and can be driven
// by tests.
#pragma once

#include <QStringList>

#include "platform/ui/picture_dialogs.h"

class QFileDialog;

namespace orv {

// "Orvelle (*.ort)" for {"Orvelle", {"*.ort"}}: the form QFileDialog reads.
QString QtNameFilter(const TDialogFilter& filter);

class TQtSaveDialog : public ISaveDialog {
public:
  // The dialog asks before it returns an existing file (with Yes and No; No keeps it
  // open) and adds the extension of SaveDialogExtension to a name typed without one.
  std::optional<TSaveDialogResult> Execute(const TSaveDialogOptions& options) override;
};

class TQtFolderDialog : public IFolderDialog {
public:
  // The recent folders that still exist are offered beside the tree and in its
  // history list.
  std::optional<std::string> Execute(const TFolderDialogOptions& options) override;
};

// Both in qt_print_dialogs.cpp: Qt's print dialog on a printer set from the settings'
// record, read back whole. The print dialog opens on the file entry for PrintToFile.
class TQtPrintDialog : public IPrintDialog {
public:
  bool Execute(TPrintDialogSettings& settings) override;
};

// The printer's settings: Qt's print dialog fixed to the printer, with its Options tab
// open and without pages and copies, confirmed with OK.
class TQtPageSetupDialog : public IPageSetupDialog {
public:
  bool Execute(TPageSetupSettings& settings) override;
};

}  // namespace orv
