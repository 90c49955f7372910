// The main window's side of the libraries: the template browser with File > Open and
// Help > Templates, and the skin's colours for the thumbnail views.
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QPalette>
#include <QWidget>

#include <utility>

#include "app/common/qt_helpers.h"
#include "app/index/index_controller.h"
#include "app/library/library_controller.h"
#include "app/library/library_drops.h"
#include "app/library/template_browser.h"
#include "qtbridge/thumbnail_view.h"
#include "qtbridge/url_opener.h"

namespace orv {

namespace {

class TMainTemplateHost : public ITemplateHost {
public:
  explicit TMainTemplateHost(TLibraryController& main) : FMain(main) {}
  QString ProjectsFolder() const override { return FMain.Folders.ProjectsFolder; }
  QString ProgramFolder() const override { return FMain.Folders.ProgramFolder; }
  QString SettingsFolder() const override { return FMain.Folders.SettingsFolder; }
  QString Constant(const QString& name) const override { return FMain.Constant(name); }
  int WarningRow() const override { return FMain.WarningRow(); }
  QString TemplatesCaption() const override {
    return FMain.mniMoreTemplates ? FMain.mniMoreTemplates->text().remove('&') : QString("Templates");
  }
  void OpenProjectFile(const QString& fileName, bool untitled) override {
    if (!untitled) return FMain.Shell.OpenProjectFile(fileName);
    // The mode of a project opened from a template; the browser's comes back after.
    const QString mode = std::exchange(FMain.Shell.TemplateMode(), "nowy");
    FMain.Shell.OpenProjectFile(fileName);
    FMain.Shell.TemplateMode() = mode;
  }
  void SkinThumbnailView(TThumbnailView& view) override { FMain.SkinThumbnailView(view); }
  // Through the folder indexer, as the libraries fill their views.
  void FillTemplates(TThumbnailView& view, const QString& folder) override {
    FMain.Index.FStopFill = false;
    FMain.Index.FillImage(&view, folder, "templates");
  }

private:
  TLibraryController& FMain;
};

}  // namespace

TLibraryController::TLibraryController(IShellHost& shell, TIndexController& index, TToolbarsController& toolbars)
    : TController(shell, "LibraryController"), Index(index), Toolbars(toolbars),
      FDrops(std::make_unique<TLibraryDrops>(*this)) {}

TLibraryController::~TLibraryController() = default;

void TLibraryController::Build() {
  BuildBrowserMenu();
  // Help > Templates, after Contents.
  if (auto* help = Window().findChild<QMenu*>("mniHelp1")) {
    mniMoreTemplates = AddBeforeSeparator(help, "Templates", "mniMoreTemplates");
    connect(mniMoreTemplates, &QAction::triggered, this, &TLibraryController::mniMoreTemplatesClick);
  }
}

void TLibraryController::mniMoreTemplatesClick() {
  // Only a web address leaves the program: a file or program named by a language file
  // is never handed to the desktop.
  OpenWebAddress(Constant("template"));
}

void TLibraryController::SkinThumbnailView(TThumbnailView& view) {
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

void TLibraryController::ShowTemplateBrowser(const QString& mode) {
  TMainTemplateHost host(*this);
  TfrmTemplates browser(host, mode, &Window());
  LanguageManager.Translate(&browser, "frmTemplates");
  browser.exec();
}

QString TLibraryController::ChooseTexture() {
  TemplateResults().ChosenTexture.clear();
  ShowTemplateBrowser("textury");
  return TemplateResults().ChosenTexture;
}

}  // namespace orv
