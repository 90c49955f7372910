// The welcome dialog at start and after New, and the once-per-run update check.
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "app/common/qt_helpers.h"
#include "app/common/skin_manager.h"
#include "app/io/update_response.h"
#include "app/welcome/update_check.h"
#include "app/welcome/update_dialog.h"
#include "app/welcome/welcome_controller.h"
#include "app/welcome/welcome_dialog.h"
#include "qtbridge/thumbnail_view.h"
#include "qtbridge/url_opener.h"

namespace orv {

namespace {

TColor ToTColor(const QColor& c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

}  // namespace

TWelcomeController::TWelcomeController(IShellHost& shell, TIndexController& index, TWizardController& wizard)
    : TController(shell, "WelcomeController"), Index(index), Wizard(wizard) {}

TWelcomeController::~TWelcomeController() = default;

void TWelcomeController::Build() {
  // Help > "Check for updates", after Templates.
  if (auto* help = Window().findChild<QMenu*>("mniHelp1")) {
    mniCheckUpdate = AddBeforeSeparator(help, "Check for updates", "mniCheckUpdate");
    connect(mniCheckUpdate, &QAction::triggered, this, &TWelcomeController::mniCheckUpdateClick);
  }
}

QComboBox* TWelcomeController::cbLanguage() const { return Window().findChild<QComboBox*>("cbLanguage"); }

QComboBox* TWelcomeController::swgl() const { return Window().findChild<QComboBox*>("swgl"); }

void TWelcomeController::ShowWelcome() {
  if (!WelcomeEnabled) return;
  if (!frmWelcome) frmWelcome = std::make_shared<TfrmWelcome>(*this);
  frmWelcome->Execute();
}

void TWelcomeController::CheckForUpdate() {
  // Marked at once: the requests wait with the event loop running, and nothing that
  // runs meanwhile may start a second check.
  if (FUpdateChecked) return;
  FUpdateChecked = true;
  if (!Settings().AutoUpdate) return;
  const std::optional<int> version =
      FetchUpdateVersion(QString::fromStdString(Settings().UpdateServer), UpdateTimeoutMs);
  if (!version || !IsNewerVersion(*version)) return;
  if (!frmWelcome) frmWelcome = std::make_shared<TfrmWelcome>(*this);
  TfrmUpdate& dialog = *frmWelcome->frmUpdate;
  dialog.FormShow();
  if (dialog.exec() == QDialog::Accepted) OpenWebAddress(UpdateDownloadAddress());
}

QString TWelcomeController::UpdateDownloadAddress() const {
  return UpdatePageAddress(Constant("update"), Shell.SkinManager().SkinName(), LanguageManager.ActiveIdentifier());
}

void TWelcomeController::mniCheckUpdateClick() {
  // A language file's address reaches the desktop only as a web address.
  OpenWebAddress(UpdateDownloadAddress());
}

void TWelcomeController::SkinPaint() {
  // What a window of the skin shows where no border or gradient edge reaches.
  QWidget probe;
  probe.setAttribute(Qt::WA_DontShowOnScreen);
  probe.setObjectName("frmWelcome");
  probe.setAutoFillBackground(true);
  probe.setPalette(QApplication::palette());
  probe.resize(200, 200);
  const QImage sample = probe.grab().toImage();
  const QPalette palette = QApplication::palette();
  FSkinBackgroundColor = sample.isNull() ? palette.color(QPalette::Window) : sample.pixelColor(100, 100);
  FSkinFontColor = palette.color(QPalette::WindowText);
  if (frmWelcome) frmWelcome->ApplySkinColours();
  TThumbnailColors colors = TThumbnailColors::FromSkin(FSkinBackgroundColor, FSkinFontColor);
  colors.TileBorder = FSkinFontColor;
  Shell.ShowSkinColours(colors, ToTColor(FSkinBackgroundColor), ToTColor(FSkinFontColor));
}

}  // namespace orv
