// The main window's side of the libraries: the template browser with File > Open and
// Help > Templates, and the skin's colours for the thumbnail views.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include "app/library/template_browser.h"
#include "app/shell/main_window.h"
#include "qtbridge/thumbnail_view.h"
#include "qtbridge/url_opener.h"

namespace orv {

namespace {

class TMainTemplateHost : public ITemplateHost {
public:
  explicit TMainTemplateHost(TfrmMain& main) : FMain(main) {}
  QString ProjectsFolder() const override { return FMain.ProjectsFolder; }
  QString ProgramFolder() const override { return FMain.ProgramFolder; }
  QString SettingsFolder() const override { return FMain.SettingsFolder; }
  QString Constant(const QString& name) const override { return FMain.Constant(name); }
  int WarningRow() const override { return FMain.WarningRow(); }
  QString TemplatesCaption() const override {
    return FMain.mniMoreTemplates ? FMain.mniMoreTemplates->text().remove('&') : QString("Templates");
  }
  void OpenProjectFile(const QString& fileName) override { FMain.OpenProjectFile(fileName); }
  void SkinThumbnailView(TThumbnailView& view) override { FMain.SkinThumbnailView(view); }
  // Through the folder indexer, as the libraries fill their views.
  void FillTemplates(TThumbnailView& view, const QString& folder) override {
    FMain.FStopFill = false;
    FMain.FillImage(&view, folder, "templates");
  }

private:
  TfrmMain& FMain;
};

}  // namespace

void TfrmMain::mniMoreTemplatesClick() {
  // Only a web address leaves the program: a file or program named by a language file
  // is never handed to the desktop.
  OpenWebAddress(Constant("template"));
}

void TfrmMain::SkinThumbnailView(TThumbnailView& view) {
  // What a window of the skin shows, sampled where the skin's ground is and no border
  // or gradient edge reaches.
  QWidget probe;
  probe.setAttribute(Qt::WA_DontShowOnScreen);
  probe.setObjectName("frmMain");
  probe.setAutoFillBackground(true);
  probe.setPalette(QApplication::palette());
  probe.resize(200, 200);
  const QImage sample = probe.grab().toImage();
  const QPalette palette = QApplication::palette();
  const QColor background = sample.isNull() ? palette.color(QPalette::Window) : sample.pixelColor(100, 100);
  TThumbnailColors colors = TThumbnailColors::FromSkin(background, palette.color(QPalette::WindowText));
  colors.TileBorder = palette.color(QPalette::Mid);
  view.SetSkinColors(colors);
}

void TfrmMain::ShowTemplateBrowser(const QString& mode) {
  TMainTemplateHost host(*this);
  TfrmTemplates browser(host, mode, this);
  LanguageManager.Translate(&browser, "frmTemplates");
  browser.exec();
}

QString TfrmMain::ChooseTexture() {
  TemplateResults().ChosenTexture.clear();
  ShowTemplateBrowser("textury");
  return TemplateResults().ChosenTexture;
}

}  // namespace orv
