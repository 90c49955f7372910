// The main window's project files: New, Open, Save and Save As, the question before a
// modified project is given up, reading and writing a project around the document's
// own reading and writing, the progress of long document operations, the title, the
// File menu with the recent projects, the project named on the command line and the
// question at the close.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/io/project_file.h"
#include "app/shell/history_files.h"
#include "app/shell/main_window.h"
#include "app/shell/message_dialog.h"
#include "app/shell/progress_window.h"
#include "app/shell/qt_helpers.h"
#include "app/shell/status_bar.h"
#include "engine/page.h"
#include "platform/rtl/scope.h"
#include "platform/ui/picture_dialogs.h"
#include "qtbridge/control_widget.h"

namespace orv {

namespace {

// A caption without its accelerator marks and trailing dots.
QString PlainCaption(QString text) {
  text.remove('&');
  while (text.endsWith('.')) text.chop(1);
  return text;
}

}  // namespace

// ---- the File menu ----------------------------------------------------------------------

void TfrmMain::BuildFileMenu() {
  mniFile1 = menuBar()->addMenu("&File");
  mniFile1->setObjectName("mniFile1");
  auto action = [this](QAction*& a, const char* name, const char* caption) {
    a = new QAction(caption, this);
    a->setObjectName(name);
    mniFile1->addAction(a);
  };
  action(acFileNew, "acFileNew", "&New");
  action(acFileOpen, "acFileOpen", "&Open...");
  action(acFileSave, "acFileSave", "&Save");
  action(acFileSaveAs, "acFileSaveAs", "Save &As...");
  connect(acFileNew, &QAction::triggered, this, &TfrmMain::acFileNewExecute);
  connect(acFileOpen, &QAction::triggered, this, &TfrmMain::acFileOpenExecute);
  connect(acFileSave, &QAction::triggered, this, [this] { acFileSaveExecute(); });
  connect(acFileSaveAs, &QAction::triggered, this, [this] { acFileSaveAsExecute(); });
  // The recent projects go between these two separators; Exit follows the second.
  mniNone = mniFile1->addSeparator();
  mniNone->setObjectName("mniNone");
  mniNone->setText("---");
  mniFile1->addSeparator()->setObjectName("mniN1");
  HistoryFiles = std::make_unique<THistoryFiles>();
  HistoryFiles->SetParentMenu(mniFile1);
  HistoryFiles->SetPosition(static_cast<int>(mniFile1->actions().indexOf(mniNone)) + 1);
  HistoryFiles->OnClickHistoryItem = [this](THistoryFiles*, QAction*, const QString& file) {
    HistoryFilesClickHistoryItem(file);
  };
}

void TfrmMain::SetUpHistoryFiles() {
  HistoryFiles->List().SetUpForProjects(SettingsFolder.toStdString());
  // Until a welcome dialog shows the list at the start, the menu shows it at once.
  HistoryFiles->RebuildMenu();
}

TfrmProgress& TfrmMain::frmProgress() {
  if (!FProgress) FProgress = std::make_unique<TfrmProgress>();
  return *FProgress;
}

// ---- the title --------------------------------------------------------------------------

void TfrmMain::RefreshTitle() {
  const QString name = FProjectFileName.isEmpty() ? QString() : " " + QFileInfo(FProjectFileName).fileName() + " ";
  sbMain->SetPanelText(2, name);
  setWindowTitle(QString("%1 [%2]").arg("Orvelle", name));
}

// ---- the question -----------------------------------------------------------------------

int TfrmMain::AskSaveChanges() {
  // An untitled project has no name for the "%s": the question reads without it.
  QString question = FillLanguageText(Constant("save"), 's', QFileInfo(FProjectFileName).fileName());
  if (FProjectFileName.isEmpty()) question.replace("  ", " ");
  return MessageDlgLang(question, mtWarning, mbYes | mbNo | mbCancel, 0, WarningRow());
}

bool TfrmMain::SaveChangesFirst() {
  if (!Document.Modified()) return true;
  switch (AskSaveChanges()) {
    case mrNo: return true;
    // A save that was cancelled or failed keeps the project: going on would lose it.
    case mrYes: return acFileSaveExecute();
    default: return false;
  }
}

// ---- the commands -----------------------------------------------------------------------

void TfrmMain::acFileNewExecute() {
  if (!SaveChangesFirst()) return;
  pcEdit->setCurrentWidget(tsUser);
  Document.Clear();
  Document.SetPageCount(1);
  if (TdtpPage* first = Document.GetPages(0)) first->SetName((Constant("strStrona") + " 1").toStdString());
  Document.ClearUndo();
  if (TsdStorage* own = Document.Storage()) own->Clear();
  Document.ZoomToFit();
  FProjectFileName.clear();
  Document.SetModified(false);
  RefreshMainWindow();
  ShowWelcome();
  FadeDocumentIn();
}

void TfrmMain::acFileOpenExecute() {
  if (Document.IsLoading()) return;
  if (!SaveChangesFirst()) return;
  TemplateMode = "loadnew";
  ShowTemplateBrowser(TemplateMode);  // a chosen project is opened by the browser
}

bool TfrmMain::acFileSaveExecute() {
  // A file that is gone, or that may not be written, is saved under a name asked for.
  const QFileInfo file(FProjectFileName);
  if (FProjectFileName.isEmpty() || !file.exists() || !file.isWritable()) return acFileSaveAsExecute();
  return SaveProjectFile(FProjectFileName);
}

bool TfrmMain::acFileSaveAsExecute() {
  const std::unique_ptr<ISaveDialog> dialog = PictureDialogs().CreateSaveDialog();
  if (!dialog) return false;
  TSaveDialogOptions options;
  options.Caption = PlainCaption(acFileSaveAs->text()).toStdString();
  options.Filters = {{"Orvelle", {"*.ort"}}};
  options.DefaultExtension = ".ort";
  options.OverwritePrompt = true;
  const QFileInfo current(FProjectFileName);
  if (!FProjectFileName.isEmpty() && current.exists()) {
    options.Folder = current.absolutePath().toStdString();
    options.FileName = current.fileName().toStdString();
  } else {
    QDir().mkpath(ProjectsFolder);
    options.Folder = ProjectsFolder.toStdString();
  }
  const std::optional<TSaveDialogResult> chosen = dialog->Execute(options);
  if (!chosen) return false;
  return SaveProjectFile(QString::fromStdString(chosen->FileName));
}

void TfrmMain::HistoryFilesClickHistoryItem(const QString& fileName) {
  if (Document.IsLoading()) return;
  if (!SaveChangesFirst()) return;
  OpenProjectFile(fileName);
}

// ---- reading ----------------------------------------------------------------------------

void TfrmMain::OpenProjectFile(const QString& fileName) {
  Document.SetPagesVisible(false);
  if (!Document.IsLoading()) LoadProjectFile(fileName);
  if (FProgress && FProgress->isVisible()) {
    WaitProcessing(250);
    FProgress->hide();
    WaitProcessing(250);
  }
  RefreshMainWindow();
  Document.SetPagesVisible(true);
  FadeDocumentIn();
}

bool TfrmMain::LoadProjectFile(const QString& fileName) {
  pcEdit->setCurrentWidget(tsUser);
  tcpaper->setCurrentIndex(0);
  // The paper keys are the project's: a project without them must not take the last one's.
  const std::string sizeName = std::exchange(FPaperSizeName, {}), orientation = std::exchange(FPaperOrientation, {}),
                    customName = std::exchange(FPaperCustomName, {});
  bool read = true;
  try {
    orv::LoadProjectFile(Document, fileName.toStdString());
  } catch (const Exception& e) {
    read = false;
    MessageDlgLang(QString::fromStdString(e.Message()), mtError, mbOK, 0, WarningRow());
  }
  if (!read) {
    // Nothing of the file is kept, and the project is no longer the file's: the next
    // save must not write an empty page over it.
    Document.Clear();
    Document.SetPageCount(1);
    if (TdtpPage* first = Document.GetPages(0)) first->SetName((Constant("strStrona") + " 1").toStdString());
    FProjectFileName.clear();
    FPaperSizeName = sizeName;
    FPaperOrientation = orientation;
    FPaperCustomName = customName;
  }
  // The loaded project's resolution goes into the settings, which the document then
  // takes back, before the preparation puts it to print resolution.
  CollectSettings();
  if (read) {
    FProjectFileName = TemplateMode == "nowy" ? QString() : fileName;
    if (!FProjectFileName.isEmpty()) HistoryFiles->AddFile(fileName);
  }
  ApplySettings();
  TLoadPreparation preparation;
  preparation.StorageExternal = Settings().Storage;
  preparation.PlaceholderText = Constant("strplaceimage").toStdU16String();
  PrepareLoadedDocument(Document, preparation);
  // The project's paper, after its page size became the default page size.
  ApplyProjectPaperFormat();
  UpdatePaperCaptions();
  Document.ClearUndo();
  Document.SetModified(false);
  return read;
}

// ---- writing ----------------------------------------------------------------------------

bool TfrmMain::SaveProjectFile(const QString& fileName) {
  TfrmProgress& progress = frmProgress();
  progress.sg12->setValue(0);
  progress.sLabel1->setText(Constant("Saving"));
  if (!progress.isVisible()) progress.ShowNow();
  QString failure;
  {
    TWaitCursor hourglass;
    setEnabled(false);
    TScopeExit enable([this] { setEnabled(true); });
    try {
      ApplyPictureStorage(Document, Settings().Storage);
      orv::SaveProjectFile(Document, fileName.toStdString());
    } catch (const Exception& e) {
      failure = QString::fromStdString(e.Message());
    } catch (const std::exception& e) {
      failure = QString::fromLocal8Bit(e.what());
    }
  }
  progress.sg12->setValue(progress.sg12->maximum());
  progress.hide();
  if (!failure.isEmpty()) {
    RefreshTitle();
    MessageDlgLang("save file error !!!\n\n" + failure, mtError, mbOK, 0, WarningRow());
    return false;
  }
  // Only a project that is in its file takes the file's name and its place in the list.
  HistoryFiles->AddFile(fileName);
  FProjectFileName = fileName;
  Document.SetModified(false);
  RefreshMainWindow();
  return true;
}

// ---- progress ---------------------------------------------------------------------------

void TfrmMain::DocumentProgress(TdtpProgressType type, float progress, int total, int current) {
  QString caption;
  switch (type) {
    case ptLoad:
    case ptLoadFile: caption = Constant("Loading"); break;
    case ptSave:
    case ptSaveFile: caption = Constant("Saving"); break;
    case ptCreate:
    case ptCreate2:
    case ptWizard: caption = Constant("Creating"); break;
    case ptPrint:
    case ptPrintFile: return;  // printing shows its own progress
  }
  if (type == ptWizard) {
    const int percent = static_cast<int>(std::nearbyint(progress * 100));
    QString text;
    if (progress >= 1) {
      QString page;
      if (const auto* item = findChild<QAction*>("mniPage1")) page = PlainCaption(item->text());
      text = QString("%1 %2 %3 / %4 (%5%)...").arg(caption, page).arg(current).arg(total).arg(percent);
    } else {
      text = QString("%1 : %2 of %3 (%4%)...").arg(caption).arg(current).arg(total).arg(percent);
    }
    SetStatusText(text);
    return;
  }
  if (!(progress > 0)) return;
  TfrmProgress& window = frmProgress();
  window.sLabel1->setText(caption);
  window.sg12->setMaximum(std::max(total, 1));
  if (!window.isVisible()) window.ShowNow();
  if (progress >= 1) {
    window.sg12->setValue(window.sg12->maximum());
    window.sLabel1->clear();
    WaitProcessing(250);
    window.hide();
    WaitProcessing(250);
  } else {
    window.sg12->setValue(std::clamp(current, 0, window.sg12->maximum()));
  }
}

// ---- the window's showing and close -----------------------------------------------------

bool TfrmMain::ProjectFilesShow() {
  RefreshTitle();
  // A project named first on the command line, its extension in any case, is opened
  // and is all the first showing does.
  if (Arguments.isEmpty() || QFileInfo(Arguments.first()).suffix().toLower() != "ort") return false;
  OpenProjectFile(Arguments.first());
  return true;
}

bool TfrmMain::ProjectFilesCloseQuery() {
  // Left over by the CMYK export; gone whatever the answer below.
  QFile::remove(SettingsFolder + "tocmyk.bat");
  return SaveChangesFirst();
}

void TfrmMain::FadeDocumentIn() {
  if (!DocumentWidget->isVisible()) return;
  // A fade under way goes on from where it stands: commands in quick succession (Ctrl+0
  // held, a drop onto a page just opened) show no flash of the empty ground.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(DocumentWidget->graphicsEffect());
  auto* fade = effect ? effect->findChild<QPropertyAnimation*>("DocumentFade") : nullptr;
  if (fade) {
    fade->stop();
  } else {
    effect = new QGraphicsOpacityEffect(DocumentWidget);
    effect->setOpacity(0);
    DocumentWidget->setGraphicsEffect(effect);
    fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setObjectName("DocumentFade");
    fade->setDuration(150);
    fade->setEndValue(1.0);
    // The effect goes when the fade ends, so that the document paints straight again; a
    // moment later, since the fade belongs to the effect. A fade started again meanwhile
    // keeps it.
    connect(fade, &QPropertyAnimation::finished, DocumentWidget, [this, faded = QPointer(effect), fade] {
      QTimer::singleShot(0, DocumentWidget, [this, faded, fade] {
        if (faded && DocumentWidget->graphicsEffect() == faded && fade->state() == QAbstractAnimation::Stopped)
          DocumentWidget->setGraphicsEffect(nullptr);
      });
    });
  }
  fade->setStartValue(effect->opacity());
  fade->start();
}

}  // namespace orv
