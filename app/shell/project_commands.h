// The main window's project files: New, Open, Save and Save As, the question before a
// modified project is given up, reading and writing a project around the document's
// own reading and writing, the progress of long document operations, the title, the
// File menu with the recent projects, the project named on the command line and the
// question at the close.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "app/common/controller.h"
#include "engine/io/storage.h"

class QAction;
class QMenu;

namespace orv {

class TdtpPage;
class TfrmProgress;
class THistoryFiles;
class TLibraryController;
class TPagesController;
class TPaperController;
class TProjectLock;
class TWelcomeController;

class TProjectCommands : public TController {
  Q_OBJECT
public:
  // library: the template browser File > Open opens; paper: the project's paper keys;
  // pages: their tabs marked when a page does not read; welcome: shown after File > New.
  TProjectCommands(IShellHost& shell, TLibraryController& library, TPaperController& paper, TPagesController& pages,
                   TWelcomeController& welcome);
  ~TProjectCommands() override;

  // The File menu, first on the menu bar, with Exit at its end.
  void Build() override;

  TLibraryController& Library;
  TPaperController& Paper;
  TPagesController& Pages;
  TWelcomeController& Welcome;

  // The project's file; empty while it is untitled.
  QString ProjectFileName() const { return FProjectFileName; }
  // The mode the template browser was last opened in: "nowy" loads a project untitled
  // and unlisted, "loadnew" is File > Open's.
  QString TemplateMode;
  QMenu* mniFile1 = nullptr;
  QAction* acFileNew = nullptr;
  QAction* acFileOpen = nullptr;
  QAction* acFileSave = nullptr;
  QAction* acFileSaveAs = nullptr;
  QAction* mniNone = nullptr;  // the recent projects follow it
  QAction* acExit = nullptr;
  std::unique_ptr<THistoryFiles> HistoryFiles;
  // The largest project file a save writes (what the format holds); tests lower it.
  int64_t ProjectSizeLimit = TsdStorage::MaxStorageSize;
  // The window long document operations report in, made when first needed.
  TfrmProgress& frmProgress();

  void acFileNewExecute();
  void acFileOpenExecute();
  // Both true once the project is in its file; false when cancelled or failed.
  bool acFileSaveExecute();
  bool acFileSaveAsExecute();
  void HistoryFilesClickHistoryItem(const QString& fileName);
  // Yes, No or Cancel (6, 7, 2) to saving the modified project first.
  int AskSaveChanges();
  // The question, where the project is modified: true when the caller may go on (No,
  // or Yes and the project saved).
  bool SaveChangesFirst();
  // Reads a project into the document, named and listed after its file. A file that
  // cannot be read is reported and leaves one empty, untitled, unlisted page; false then.
  bool LoadProjectFile(const QString& fileName);
  // Loading as the commands and the command line do it: the file checked first (one
  // that is no project, or damaged, is named in a message and the open project stays
  // as it was), the pages hidden meanwhile, the progress put away and the window
  // refreshed after; then one warning lists the linked pictures whose files are gone.
  void OpenProjectFile(const QString& fileName);
  // The warning about linked pictures whose files are gone, when there are any, on the
  // pages read so far; a page read later warns of those it adds, once the event loop
  // is back (a page is read while it is being drawn).
  void WarnMissingLinks();
  // Writes the project; a failure is reported, and the project's name, its place in
  // the recent list and its modified state stay as they were. False then. A file that
  // another program changed since the project was opened or saved is overwritten only
  // when the user says so (No saves under another name); pages that can no longer be
  // read are named, never saved as anything else, and left out of a Save As once the
  // user agrees.
  bool SaveProjectFile(const QString& fileName);
  // The project's file changed while it was open, before the program's own copy of it
  // was complete: told at once, with the pages kept and those lost.
  void TellSourceChanged();
  // A page that did not read, or read with damaged pictures: told once a page.
  void TellPageTrouble(TdtpPage& page);
  // The document's progress: in the progress window, in the status bar, or not at all.
  // A page reported shape by shape (ptCreate2) shows the window from the shape after
  // ShapesBeforeProgress on, unless it is showing already.
  void DocumentProgress(TdtpProgressType type, float progress, int total, int current);
  static constexpr int ShapesBeforeProgress = 40;
  // The project's file name in the caption and in panel 2 of the status bar.
  void RefreshTitle();
  // The recent list read from SettingsFolder, with the settings.
  void SetUpHistoryFiles();
  // At the first showing: a project named on the command line is opened, and that is all
  // the showing does then (true).
  bool ProjectFilesShow();
  // At the close: false when the user keeps the project open.
  bool ProjectFilesCloseQuery();

private:
  void BuildFileMenu();
  void ShowMissingLinks(const std::vector<std::string>& missing);
  void NoteMissingLinksOf(TdtpPage& page);
  // The project named fileName from now on (empty: untitled), its lock taken with it.
  void SetProjectFileName(const QString& fileName);
  // Page numbers as a list for people ("2, 3 and 5"), or the language's "none".
  QString PageNumbers(const std::vector<int>& numbers) const;
  QString FProjectFileName;
  std::unique_ptr<TProjectLock> FLock;
  bool FOpenAsCopy = false;         // the project is open elsewhere: this one is untitled
  bool FLeaveOutLostPages = false;  // the user agreed to save without the pages lost
  std::vector<const TdtpPage*> FPagesTold;
  bool FEditRefusalPending = false;
  std::vector<std::string> FLinksWarned, FLinksPending;
  std::unique_ptr<TfrmProgress> FProgress;
};

}  // namespace orv
