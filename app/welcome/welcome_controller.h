// The welcome dialog in the main window, at the start without arguments and after New,
// the once-per-run update check with its question, Help > "Check for updates", and the
// skin's colours the welcome samples for the window's views, rulers and previews.
#pragma once

#include <QColor>

#include <memory>

#include "app/common/controller.h"

class QAction;
class QComboBox;

namespace orv {

class TfrmWelcome;
class TIndexController;
class TWizardController;

class TWelcomeController : public TController {
  Q_OBJECT
public:
  // index: the placeholder of a recent project without a picture; wizard: the design
  // wizard the dialog opens.
  TWelcomeController(IShellHost& shell, TIndexController& index, TWizardController& wizard);
  ~TWelcomeController() override;

  // Help > "Check for updates".
  void Build() override;

  TIndexController& Index;
  TWizardController& Wizard;

  // Modal over the disabled main window; the window is enabled again when it closes.
  void ShowWelcome();
  // At most once per run, and only with AutoUpdate on: the server's newest version, and
  // the question whether to open the download page when it is newer.
  void CheckForUpdate();
  bool FUpdateChecked = false;
  // Whether the start without arguments and New show the welcome dialog: the program's
  // start turns it on; a window a test makes for itself goes straight to the editor.
  bool WelcomeEnabled = false;
  // Made at its first showing, kept until the window goes.
  std::shared_ptr<TfrmWelcome> frmWelcome;
  QAction* mniCheckUpdate = nullptr;
  // The skin's window and font colours as last sampled; the web export's and the print
  // preview's pictures lie on the first. Invalid until the first sample.
  QColor FSkinBackgroundColor, FSkinFontColor;
  // Samples the skin and hands its colours to the welcome's and the window's views and
  // to the rulers.
  void SkinPaint();
  // The download page of the active language with the version, the skin and the language.
  QString UpdateDownloadAddress() const;
  // Help > "Check for updates": the download page, without asking the server.
  void mniCheckUpdateClick();
  // How long one update check may wait for the server in all, in milliseconds.
  int UpdateTimeoutMs = 10000;
  // The settings tab's language and skin lists, which the dialog's own lists mirror.
  QComboBox* cbLanguage() const;
  QComboBox* swgl() const;
};

}  // namespace orv
