// The welcome dialog at start and after New, and the once-per-run update check.
#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "app/shell/about_links.h"
#include "app/shell/main_window.h"
#include "app/io/update_response.h"
#include "app/welcome/update_check.h"
#include "app/welcome/update_dialog.h"
#include "app/welcome/welcome_dialog.h"
#include "qtbridge/thumbnail_view.h"
#include "qtbridge/url_opener.h"

namespace orv {

namespace {

TColor ToTColor(const QColor& c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

}  // namespace

void TfrmMain::ShowWelcome() {
  if (!WelcomeEnabled) return;
  if (!frmWelcome) frmWelcome = std::make_shared<TfrmWelcome>(*this);
  frmWelcome->Execute();
}

void TfrmMain::CheckForUpdate() {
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

QString TfrmMain::UpdateDownloadAddress() const {
  return UpdatePageAddress(Constant("update"), SkinManager.SkinName(), LanguageManager.ActiveIdentifier());
}

void TfrmMain::mniCheckUpdateClick() {
  // A language file's address reaches the desktop only as a web address.
  OpenWebAddress(UpdateDownloadAddress());
}

void TfrmMain::SkinPaint() {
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
  for (TThumbnailView* view : {ImageEnMView1, ImageEnMView2})
    if (view) view->SetSkinColors(colors);
  const TColor background = ToTColor(FSkinBackgroundColor), font = ToTColor(FSkinFontColor);
  for (TdtpRsBaseRuler* ruler : {static_cast<TdtpRsBaseRuler*>(&RulerTop), static_cast<TdtpRsBaseRuler*>(&RulerLeft),
                                 static_cast<TdtpRsBaseRuler*>(&RulerCorner)}) {
    ruler->SetColor(background);
    ruler->SetScaleColor(background);
    ruler->SetTickColor(font);
    ruler->Font().SetColor(font);
  }
}

}  // namespace orv
