// The main window's project files: New, Open, Save and Save As, the question before a
// modified project is given up, reading and writing a project around the document's
// own reading and writing, the progress of long document operations, the title, the
// File menu with the recent projects, the project named on the command line and the
// question at the close.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLocale>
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
#include <vector>

#include "app/common/history_files.h"
#include "app/common/message_dialog.h"
#include "app/common/progress_window.h"
#include "app/common/qt_helpers.h"
#include "app/io/missing_links.h"
#include "app/io/project_check.h"
#include "app/io/project_file.h"
#include "app/io/project_lock.h"
#include "app/library/library_controller.h"
#include "app/pages/pages_controller.h"
#include "app/paper/paper_controller.h"
#include "app/shell/project_commands.h"
#include "app/welcome/welcome_controller.h"
#include "engine/page.h"
#include "platform/rtl/scope.h"
#include "platform/ui/picture_dialogs.h"
#include "qtbridge/control_widget.h"

namespace orv {

namespace {

// Each "%s" of pattern in turn by the next of values; what a value brings is not looked
// at again, so a file name with a "%s" in it stays as it is.
QString FillPattern(const QString& pattern, const QStringList& values) {
  QString out;
  qsizetype from = 0;
  for (const QString& value : values) {
    const qsizetype at = pattern.indexOf("%s", from);
    if (at < 0) break;
    out += pattern.mid(from, at - from) + value;
    from = at + 2;
  }
  return out + pattern.mid(from);
}

// A caption without its accelerator marks and trailing dots.
QString PlainCaption(QString text) {
  text.remove('&');
  while (text.endsWith('.')) text.chop(1);
  return text;
}

}  // namespace

// ---- the File menu ----------------------------------------------------------------------

TProjectCommands::TProjectCommands(IShellHost& shell, TLibraryController& library, TPaperController& paper,
                                   TPagesController& pages, TWelcomeController& welcome)
    : TController(shell, "ProjectCommands"),
      Library(library),
      Paper(paper),
      Pages(pages),
      Welcome(welcome),
      FLock(std::make_unique<TProjectLock>()) {}

TProjectCommands::~TProjectCommands() {
  // The copy's thread tells nothing more to a window that is going.
  if (TsdStorage* storage = Document.Storage()) storage->SetOnSourceChanged(nullptr);
}

void TProjectCommands::Build() {
  BuildFileMenu();
  // A page that does not read, or reads with damaged pictures, is named once; an edit
  // tried on a page that did not read is refused with the same words. Both are told
  // once the event loop is back: a page is read while it is being drawn.
  Document.OnPageTrouble = [this](TdtpDocument*, TdtpPage* page) {
    if (!page) return;
    QTimer::singleShot(0, this, [this, page] {
      for (int i = 0; i < Document.PageCount(); ++i)
        if (Document.GetPages(i) == page) {
          Pages.SyncPageTabs();
          TellPageTrouble(*page);
        }
    });
  };
  Document.OnUnreadablePageEdit = [this](TdtpDocument*, TdtpPage* page) {
    if (!page || FEditRefusalPending) return;
    FEditRefusalPending = true;
    const std::string why = page->ReadFailure();
    const int number = page->PageIndex() + 1;
    QTimer::singleShot(0, this, [this, why, number] {
      FEditRefusalPending = false;
      MessageDlgLang(FillPattern(Constant("strpageunreadable"),
                                 {QString::number(number), QFileInfo(FProjectFileName).fileName(), QString::fromStdString(why)}),
                     mtWarning, mbOK, 0, WarningRow());
    });
  };
  acExit = new QAction("E&xit", &Window());
  acExit->setObjectName("acExit");
  connect(acExit, &QAction::triggered, &Window(), [this] { Window().close(); });
  mniFile1->addAction(acExit);
}

void TProjectCommands::BuildFileMenu() {
  mniFile1 = menuBar()->addMenu("&File");
  mniFile1->setObjectName("mniFile1");
  auto action = [this](QAction*& a, const char* name, const char* caption) {
    a = new QAction(caption, &Window());
    a->setObjectName(name);
    mniFile1->addAction(a);
  };
  action(acFileNew, "acFileNew", "&New");
  action(acFileOpen, "acFileOpen", "&Open...");
  action(acFileSave, "acFileSave", "&Save");
  action(acFileSaveAs, "acFileSaveAs", "Save &As...");
  connect(acFileNew, &QAction::triggered, this, &TProjectCommands::acFileNewExecute);
  connect(acFileOpen, &QAction::triggered, this, &TProjectCommands::acFileOpenExecute);
  connect(acFileSave, &QAction::triggered, this, [this] { acFileSaveExecute(); });
  connect(acFileSaveAs, &QAction::triggered, this, [this] { acFileSaveAsExecute(); });
  // The recent projects go between these two separators; Exit follows the second.
  mniNone = mniFile1->addSeparator();
  mniNone->setObjectName("mniNone");
  mniFile1->addSeparator()->setObjectName("mniN1");
  HistoryFiles = std::make_unique<THistoryFiles>();
  HistoryFiles->SetParentMenu(mniFile1);
  HistoryFiles->SetPosition(static_cast<int>(mniFile1->actions().indexOf(mniNone)) + 1);
  HistoryFiles->OnClickHistoryItem = [this](THistoryFiles*, QAction*, const QString& file) {
    HistoryFilesClickHistoryItem(file);
  };
}

void TProjectCommands::SetUpHistoryFiles() {
  HistoryFiles->List().SetUpForProjects(Folders.SettingsFolder.toStdString());
  // Until a welcome dialog shows the list at the start, the menu shows it at once.
  HistoryFiles->RebuildMenu();
}

TfrmProgress& TProjectCommands::frmProgress() {
  if (!FProgress) FProgress = std::make_unique<TfrmProgress>();
  return *FProgress;
}

// ---- the title --------------------------------------------------------------------------

void TProjectCommands::RefreshTitle() {
  const QString name = FProjectFileName.isEmpty() ? QString() : " " + QFileInfo(FProjectFileName).fileName() + " ";
  Shell.SetProjectText(name);
  Window().setWindowTitle(QString("%1 [%2]").arg("Orvelle", name));
}

// ---- the question -----------------------------------------------------------------------

int TProjectCommands::AskSaveChanges() {
  // An untitled project has no name for the "%s": the question reads without it.
  QString question = FillLanguageText(Constant("save"), 's', QFileInfo(FProjectFileName).fileName());
  if (FProjectFileName.isEmpty()) question.replace("  ", " ");
  return MessageDlgLang(question, mtWarning, mbYes | mbNo | mbCancel, 0, WarningRow());
}

bool TProjectCommands::SaveChangesFirst() {
  if (!Document.Modified()) return true;
  switch (AskSaveChanges()) {
    case mrNo: return true;
    // A save that was cancelled or failed keeps the project: going on would lose it.
    case mrYes: return acFileSaveExecute();
    default: return false;
  }
}

// ---- the commands -----------------------------------------------------------------------

void TProjectCommands::acFileNewExecute() {
  if (!SaveChangesFirst()) return;
  Shell.EditTabs().setCurrentWidget(EditTab("tsUser"));
  if (TsdStorage* storage = Document.Storage()) storage->SetOnSourceChanged(nullptr);
  Document.Clear();
  Document.SetPageCount(1);
  if (TdtpPage* first = Document.GetPages(0)) first->SetName((Constant("strStrona") + " 1").toStdString());
  Document.ClearUndo();
  if (TsdStorage* own = Document.Storage()) own->Clear();
  Document.ZoomToFit();
  SetProjectFileName({});
  Document.SetModified(false);
  RefreshMainWindow();
  Welcome.ShowWelcome();
  FadeDocumentIn();
}

void TProjectCommands::acFileOpenExecute() {
  if (Document.IsLoading()) return;
  if (!SaveChangesFirst()) return;
  TemplateMode = "loadnew";
  Library.ShowTemplateBrowser(TemplateMode);  // a chosen project is opened by the browser
}

bool TProjectCommands::acFileSaveExecute() {
  // A file that is gone, or that may not be written, is saved under a name asked for.
  const QFileInfo file(FProjectFileName);
  if (FProjectFileName.isEmpty() || !file.exists() || !file.isWritable()) return acFileSaveAsExecute();
  return SaveProjectFile(FProjectFileName);
}

bool TProjectCommands::acFileSaveAsExecute() {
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
    QDir().mkpath(Folders.ProjectsFolder);
    options.Folder = Folders.ProjectsFolder.toStdString();
  }
  const std::optional<TSaveDialogResult> chosen = dialog->Execute(options);
  if (!chosen) return false;
  return SaveProjectFile(QString::fromStdString(chosen->FileName));
}

void TProjectCommands::HistoryFilesClickHistoryItem(const QString& fileName) {
  if (Document.IsLoading()) return;
  if (!SaveChangesFirst()) return;
  OpenProjectFile(fileName);
}

// ---- reading ----------------------------------------------------------------------------

void TProjectCommands::OpenProjectFile(const QString& fileName) {
  // A file that is no project, or is damaged where the reader looks first, is refused
  // before anything of the open project goes: its pages, name, undo and view stay.
  if (!Document.IsLoading()) {
    try {
      CheckProjectFile(fileName.toStdString());
    } catch (const Exception& e) {
      QString text = Constant("notproject");
      if (text.isEmpty()) text = "%s is not an Orvelle project or is damaged (%s)";
      MessageDlgLang(FillPattern(text, {QFileInfo(fileName).fileName(), QString::fromStdString(e.Message())}), mtError,
                     mbOK, 0, WarningRow());
      return;
    }
  }
  // Open in another window already: this one takes an untitled copy, so that no save
  // of either writes over the other's unasked.
  FOpenAsCopy = false;
  if (!Document.IsLoading()) {
    if (const std::optional<TProjectLockOwner> owner = ProjectOpenElsewhere(fileName.toStdString(), FLock.get())) {
      FOpenAsCopy = true;
      MessageDlgLang(FillPattern(Constant("strprojectopenelsewhere"),
                                 {QFileInfo(fileName).fileName(), QString::fromStdString(owner->User),
                                  QString::fromStdString(owner->Host), QString::number(owner->Pid),
                                  QString::fromStdString(owner->Time)}),
                     mtInformation, mbOK, 0, WarningRow());
    }
  }
  Document.SetPagesVisible(false);
  const bool read = !Document.IsLoading() && LoadProjectFile(fileName);
  if (FProgress && FProgress->isVisible()) {
    WaitProcessing(250);
    FProgress->hide();
    WaitProcessing(250);
  }
  RefreshMainWindow();
  Document.SetPagesVisible(true);
  FadeDocumentIn();
  if (read) WarnMissingLinks();
  // Page 1 is shown: the document's own copy of the file is made from now on, at a
  // priority that gives way to everything else.
  if (read) {
    StartProjectWorkingCopy(Document, [this] {
      QMetaObject::invokeMethod(this, [this] { TellSourceChanged(); }, Qt::QueuedConnection);
    });
  }
}

QString TProjectCommands::PageNumbers(const std::vector<int>& numbers) const {
  if (numbers.empty()) return Constant("strnone");
  QString text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() ? " " + Constant("strand") + " " : QString(", ");
    text += QString::number(numbers[i]);
  }
  return text;
}

void TProjectCommands::TellSourceChanged() {
  TsdStorage* storage = Document.Storage();
  if (!storage) return;
  std::vector<int> read, copied, lost;
  const std::vector<int> gone = Document.LostPages();
  for (int i = 0; i < Document.PageCount(); ++i) {
    TdtpPage* page = Document.GetPages(i);
    if (std::find(gone.begin(), gone.end(), i) != gone.end()) lost.push_back(i + 1);
    else if (page->IsLoaded()) read.push_back(i + 1);
    else copied.push_back(i + 1);
  }
  const QString name = QFileInfo(FProjectFileName.isEmpty() ? QString::fromStdString(storage->Filename())
                                                            : FProjectFileName).fileName();
  const QString text = lost.empty() ? FillPattern(Constant("strfilechangedkept"), {name})
                                    : FillPattern(Constant("strfilechangedopen"),
                                                  {name, PageNumbers(read), PageNumbers(copied), PageNumbers(lost)});
  MessageDlgLang(text, mtWarning, mbOK, 0, WarningRow());
}

void TProjectCommands::TellPageTrouble(TdtpPage& page) {
  if (std::find(FPagesTold.begin(), FPagesTold.end(), &page) != FPagesTold.end()) return;
  FPagesTold.push_back(&page);
  const QString number = QString::number(page.PageIndex() + 1), file = QFileInfo(FProjectFileName).fileName();
  if (page.Unreadable())
    MessageDlgLang(FillPattern(Constant("strpageunreadable"), {number, file, QString::fromStdString(page.ReadFailure())}),
                   mtWarning, mbOK, 0, WarningRow());
  else if (page.DamagedPictures > 0)
    MessageDlgLang(FillPattern(Constant("strpicturesdamaged"), {number, file, QString::number(page.DamagedPictures),
                                                                 QString::fromStdString(page.DamageReason)}),
                   mtWarning, mbOK, 0, WarningRow());
}

void TProjectCommands::SetProjectFileName(const QString& fileName) {
  FProjectFileName = fileName;
  if (fileName.isEmpty()) FLock->Release();
  else if (FLock->FileName() != fileName.toStdString()) FLock->Take(fileName.toStdString());
}

void TProjectCommands::WarnMissingLinks() {
  const std::vector<std::string> missing = MissingLinkedPictures(Document);
  FLinksWarned.insert(FLinksWarned.end(), missing.begin(), missing.end());
  ShowMissingLinks(missing);
}

void TProjectCommands::NoteMissingLinksOf(TdtpPage& page) {
  std::vector<std::string> found;
  CollectMissingLinks(page, found);
  const bool queued = !FLinksPending.empty();
  for (std::string& name : found)
    if (std::find(FLinksWarned.begin(), FLinksWarned.end(), name) == FLinksWarned.end()) {
      FLinksWarned.push_back(name);
      FLinksPending.push_back(std::move(name));
    }
  if (queued || FLinksPending.empty()) return;
  QTimer::singleShot(0, &Window(), [this] { ShowMissingLinks(std::exchange(FLinksPending, {})); });
}

void TProjectCommands::ShowMissingLinks(const std::vector<std::string>& missing) {
  if (missing.empty()) return;
  QString more = Constant("strandmore");
  if (more.isEmpty()) more = "and %d more";
  QString text = Constant("strmissinglinks");
  if (text.isEmpty()) text = "These linked pictures were not found; they show as empty places:";
  text += "\n\n" + QString::fromStdString(MissingLinksList(missing, more.toStdString()));
  MessageDlgLang(text, mtWarning, mbOK, 0, WarningRow());
}

bool TProjectCommands::LoadProjectFile(const QString& fileName) {
  Shell.EditTabs().setCurrentWidget(EditTab("tsUser"));
  TPaperController& paper = Paper;
  paper.tcpaper->setCurrentIndex(0);
  // The paper keys are the project's: a project without them must not take the last one's.
  const std::string sizeName = std::exchange(paper.FPaperSizeName, {}),
                    orientation = std::exchange(paper.FPaperOrientation, {}),
                    customName = std::exchange(paper.FPaperCustomName, {});
  bool read = true;
  FPagesTold.clear();
  FLeaveOutLostPages = false;
  if (TsdStorage* storage = Document.Storage()) storage->SetOnSourceChanged(nullptr);
  try {
    orv::LoadProjectFile(Document, fileName.toStdString());
  } catch (const Exception& e) {
    read = false;
    MessageDlgLang(QString::fromStdString(e.Message()), mtError, mbOK, 0, WarningRow());
  }
  if (!read) {
    // Damaged past what the check before the open looks at: nothing of the file is
    // kept, and the project is no longer the file's, so the next save cannot write an
    // empty page over it.
    Document.Clear();
    Document.SetPageCount(1);
    if (TdtpPage* first = Document.GetPages(0)) first->SetName((Constant("strStrona") + " 1").toStdString());
    SetProjectFileName({});
    paper.FPaperSizeName = sizeName;
    paper.FPaperOrientation = orientation;
    paper.FPaperCustomName = customName;
  }
  // The loaded project's resolution goes into the settings, which the document then
  // takes back, before the preparation puts it to print resolution.
  Shell.CollectSettings();
  if (read) {
    SetProjectFileName(TemplateMode == "nowy" || FOpenAsCopy ? QString() : fileName);
    if (!FProjectFileName.isEmpty()) HistoryFiles->AddFile(fileName);
  }
  Shell.ApplySettings();
  TLoadPreparation preparation;
  preparation.StorageExternal = Settings().Storage;
  preparation.PlaceholderText = Constant("strplaceimage").toStdU16String();
  FLinksWarned.clear();
  FLinksPending.clear();
  preparation.PageReadLater = [this](TdtpPage& page) { NoteMissingLinksOf(page); };
  PrepareLoadedDocument(Document, preparation);
  // The project's paper, after its page size became the default page size.
  paper.ApplyProjectPaperFormat();
  paper.UpdatePaperCaptions();
  Document.ClearUndo();
  Document.SetModified(false);
  return read;
}

// ---- writing ----------------------------------------------------------------------------

bool TProjectCommands::SaveProjectFile(const QString& fileName) {
  const std::string file = fileName.toStdString();
  const QString shown = QFileInfo(fileName).fileName();
  // Another program's change of the file, and pages that went with it, are told before
  // anything is written.
  bool overwrite = false;
  auto lostNumbers = [this] {
    std::vector<int> numbers;
    for (int i : Document.LostPages()) numbers.push_back(i + 1);
    return numbers;
  };
  auto offerSaveAs = [&](const std::vector<int>& lost) {
    const QString text = FillPattern(Constant("strpageslost"), {PageNumbers(lost), shown});
    if (MessageDlgLang(text, mtWarning, mbYes | mbCancel, 0, WarningRow()) != mrYes) return false;
    FLeaveOutLostPages = true;
    return acFileSaveAsExecute();
  };
  if (const std::optional<TFileIdentity> changed = ProjectFileChange(Document, file)) {
    if (const std::vector<int> lost = lostNumbers(); !lost.empty()) return offerSaveAs(lost);
    const QString when = QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(changed->ModifiedNs / 1000000),
                                                    QLocale::ShortFormat);
    switch (MessageDlgLang(FillPattern(Constant("strfilechangedsave"), {shown, when}), mtWarning,
                           mbYes | mbNo | mbCancel, 0, WarningRow())) {
      case mrYes: overwrite = true; break;
      case mrNo: return acFileSaveAsExecute();
      default: return false;
    }
  } else if (const std::vector<int> lost = lostNumbers(); !lost.empty()) {
    if (!FLeaveOutLostPages &&
        MessageDlgLang(FillPattern(Constant("strpageslostsaveas"), {PageNumbers(lost), shown}), mtWarning,
                       mbYes | mbCancel, 0, WarningRow()) != mrYes)
      return false;
    LeaveOutLostPages(Document);
  }
  FLeaveOutLostPages = false;
  TfrmProgress& progress = frmProgress();
  progress.sg12->setValue(0);
  progress.sLabel1->setText(Constant("Saving"));
  if (!progress.isVisible()) progress.ShowNow();
  QString failure, refusal;
  {
    TWaitCursor hourglass;
    Window().setEnabled(false);
    TScopeExit enable([this] { Window().setEnabled(true); });
    try {
      ApplyPictureStorage(Document, Settings().Storage);
      orv::SaveProjectFile(Document, file, ProjectSizeLimit, overwrite);
    } catch (const EPagesLost& e) {
      // Lost between the question and the save: said the same way.
      refusal = FillPattern(Constant("strpageslostsaveas"), {PageNumbers(e.PageNumbers), shown});
    } catch (const EProjectTooLarge& e) {
      // Refused before anything was written: the size it needs and the way out.
      refusal = FillLanguageText(Constant("strprojecttoolarge"), 's', QString::fromStdString(ProjectSizeText(e.Size)));
    } catch (const Exception& e) {
      failure = QString::fromStdString(e.Message());
    } catch (const std::exception& e) {
      failure = QString::fromLocal8Bit(e.what());
    }
  }
  progress.sg12->setValue(progress.sg12->maximum());
  progress.hide();
  if (!refusal.isEmpty()) {
    RefreshTitle();
    MessageDlgLang(refusal, mtError, mbOK, 0, WarningRow());
    return false;
  }
  if (!failure.isEmpty()) {
    RefreshTitle();
    MessageDlgLang("save file error !!!\n\n" + failure, mtError, mbOK, 0, WarningRow());
    return false;
  }
  // Only a project that is in its file takes the file's name and its place in the list.
  HistoryFiles->AddFile(fileName);
  SetProjectFileName(fileName);
  FOpenAsCopy = false;
  Document.SetModified(false);
  RefreshMainWindow();
  return true;
}

// ---- progress ---------------------------------------------------------------------------

void TProjectCommands::DocumentProgress(TdtpProgressType type, float progress, int total, int current) {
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
      if (const auto* item = Window().findChild<QAction*>("mniPage1")) page = PlainCaption(item->text());
      text = QString("%1 %2 %3 / %4 (%5%)...").arg(caption, page).arg(current).arg(total).arg(percent);
    } else {
      text = QString("%1 : %2 of %3 (%4%)...").arg(caption).arg(current).arg(total).arg(percent);
    }
    SetStatusText(text);
    return;
  }
  if (!(progress > 0)) return;
  TfrmProgress& window = frmProgress();
  // A page read shape by shape (a one-page project opening) brings the window up only
  // once it has passed a few shapes: a card reads in a blink, and a window that comes
  // and goes would be all it showed.
  if (type == ptCreate2 && !window.isVisible() && current <= ShapesBeforeProgress) return;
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

bool TProjectCommands::ProjectFilesShow() {
  RefreshTitle();
  // A project named first on the command line, its extension in any case, is opened
  // and is all the first showing does.
  const QStringList& Arguments = Shell.Arguments();
  if (Arguments.isEmpty() || QFileInfo(Arguments.first()).suffix().toLower() != "ort") return false;
  OpenProjectFile(Arguments.first());
  return true;
}

bool TProjectCommands::ProjectFilesCloseQuery() {
  // Left over by the CMYK export; gone whatever the answer below.
  QFile::remove(Folders.SettingsFolder + "tocmyk.bat");
  return SaveChangesFirst();
}

}  // namespace orv
