// A stand-in for the main window as its controllers see it, so that a controller is
// tried without the window: a frame with the menus, the main tool bar and the side
// panel's tabs the controllers build into, a document on a control widget, the
// program's folders and settings in the test's home, the command table, and a record of
// what the controller asked of the window.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "app/common/action_table.h"
#include "app/common/history_files.h"
#include "app/common/language_manager.h"
#include "app/common/library_item.h"
#include "app/common/progress_window.h"
#include "app/common/shell_host.h"
#include "app/common/skin_manager.h"
#include "app/io/program_settings.h"
#include "engine/document.h"
#include "panels/io/display_unit.h"
#include "qtbridge/control_widget.h"
#include "tests/support/fake_panel_host.h"

namespace orv::test {

// Builds a small widget tree in the constructor and hands it out through the host interface, so a
// controller can be attached as soon as the shell exists. The getters return references or
// pointers to public members, so the test and the controller work on the same document, settings
// and menus. A test steers the answers by setting fields such as Project, Old or IsClosed.
// Requests that would change the real window are counted or appended to lists for the test to read
// afterwards, and several others do nothing or give a fixed answer. What the getters hand out
// lives no longer than the shell.
class TFakeShell : public IShellHost {
public:
  // The program's and the settings' folders in a home of the shell's own.
  TFakeShell() {
    // Both paths end in a slash because the lines below append to them directly: settingsFolder +
    // "data" gives settings/data under the home.
    const QString programFolder = Home.path() + "/program/", settingsFolder = Home.path() + "/settings/";
    QDir().mkpath(programFolder);
    QDir().mkpath(settingsFolder);
    Folders_.ProgramFolder = programFolder;
    Folders_.SettingsFolder = settingsFolder;
    // This folder and the two below are only named, as mkpath made just their parents. Of the
    // three, only ProjectsFolder ends in a slash, so a file name appended to the others needs its
    // own.
    Folders_.DataFolder = settingsFolder + "data";
    Folders_.DocumentsFolder = settingsFolder + "documents";
    Folders_.ProjectsFolder = settingsFolder + "documents/Orvelle/";
    Frame.setObjectName("frmMain");
    Frame.resize(1000, 700);
    auto* central = new QWidget(&Frame);
    auto* lines = new QVBoxLayout(central);
    // The side panel and the document's panel, which the photo browser hides.
    auto* side = new QWidget(central);
    side->setObjectName("pnlLeft");
    auto* sideLines = new QVBoxLayout(side);
    auto* page = new QWidget(central);
    page->setObjectName("pnlDocument");
    auto* pageLines = new QVBoxLayout(page);
    Tabs = new QTabWidget(side);
    Tabs->setObjectName("pcEdit");
    for (const char* name : {"tsShape", "tsEffect", "tsLayer", "sTabSheet7", "tsUser"}) {
      // The sheet starts without a parent. addTab puts it under the tab widget, which then owns it
      // and lets findChild reach it by name.
      auto* sheet = new QWidget;
      sheet->setObjectName(name);
      Tabs->addTab(sheet, name);
    }
    // The settings tab with the language and skin lists the welcome mirrors.
    QWidget* settings = Tabs->findChild<QWidget*>("tsUser");
    // Relies on tsUser being in the list above. Without it the lookup gives null and the two lists
    // would belong to no tab.
    auto* settingsLines = new QVBoxLayout(settings);
    for (const char* name : {"cbLanguage", "swgl"}) {
      auto* list = new QComboBox(settings);
      list->setObjectName(name);
      settingsLines->addWidget(list);
    }
    sideLines->addWidget(Tabs);
    lines->addWidget(side);
    DocWidget = new TControlWidget(Doc, page);
    DocWidget->setObjectName("Document");
    pageLines->addWidget(DocWidget);
    // The stretch of 1 gives the document's panel the spare height, since the side panel is added
    // with none.
    lines->addWidget(page, 1);
    Frame.setCentralWidget(central);
    // The menus and the tool bar the window's own commands would have made.
    File = Frame.menuBar()->addMenu("&File");
    File->setObjectName("mniFile1");
    File->addAction("Save")->setObjectName("acFileSave");
    QAction* none = File->addSeparator();
    none->setObjectName("mniNone");
    File->addSeparator();
    History.SetParentMenu(File);
    // Save is action 0, mniNone 1 and the second separator 2, so the position passed is 2, between
    // the separators. Computing it from mniNone keeps it right if entries are added above.
    History.SetPosition(int(File->actions().indexOf(none)) + 1);
    for (const char* name : {"mniView1", "mniTools1", "mniHelp1"}) {
      QMenu* menu = Frame.menuBar()->addMenu(name);
      menu->setObjectName(name);
    }
    Frame.findChild<QMenu*>("mniHelp1")->addSeparator();
    auto* bar = new QToolBar(&Frame);
    bar->setObjectName("ToolBar1");
    Frame.addToolBar(bar);
    // Made once the menus and the tool bar are in the frame. Action() uses Commands without a null
    // test, so it must not be called before this.
    Commands = std::make_unique<TCommandTable>(Frame);
    StatusBar = new QProgressBar(&Frame);
    Panels.SetProgramFolder(programFolder.toStdString());
    Panels.SetSettingsFolder(settingsFolder.toStdString());
  }

  QMainWindow& Window() override { return Frame; }
  QTabWidget& EditTabs() override { return *Tabs; }
  QWidget* DocumentWidget() override { return DocWidget; }
  // The command table is asked first, then the frame's whole object tree, which also finds actions
  // a controller added under a name. The result is null when neither knows the name.
  QAction* Action(const QString& objectName) override {
    if (QAction* command = Commands->Action(objectName.toStdString())) return command;
    return Frame.findChild<QAction*>(objectName);
  }
  bool Closed() const override { return IsClosed; }
  bool Destroying() const override { return false; }
  TdtpDocument& Document() override { return Doc; }
  TProgramSettings& Settings() override { return Prefs; }
  TShellFolders& Folders() override { return Folders_; }
  TDisplayUnit& DisplayUnit() override { return Unit; }
  TDragSource& Drag() override { return DragSource; }
  IPanelHost& PanelHost() override { return Panels; }
  bool OldMode() const override { return Old; }
  TLanguageManager& LanguageManager() override { return Languages; }
  TSkinManager& SkinManager() override { return Skins; }
  void RefreshSkin() override { ++SkinRefreshes; }
  QColor SkinBackgroundColor() const override { return SkinBackground; }
  // Keeps the two plain colours of each call, in order, and drops the thumbnail colours.
  void ShowSkinColours(const TThumbnailColors&, TColor background, TColor font) override {
    ShownSkinColours.push_back({background, font});
  }
  QString Constant(const QString& name) const override { return Languages.Constant(name); }
  // Searches the frame's actions without asking the command table. The constructor puts the name
  // mniFile1 on a QMenu, not on an action, so that menu does not match. An unmatched name gives an
  // empty string.
  QString Caption(const QString& objectName) const override {
    if (QAction* action = Frame.findChild<QAction*>(objectName)) return action->text();
    return {};
  }
  int WarningRow() const override { return 0; }
  // Keeps the latest text only, while SetStatusText below keeps the whole sequence.
  void SetPointerText(const QString& text) override { PointerText = text; }
  void SetStatusText(const QString& text) override { StatusTexts << text; }
  QProgressBar* StatusProgress() override { return StatusBar; }
  TfrmProgress& frmProgress() override { return Progress; }
  void DocumentProgress(TdtpProgressType type, float progress, int total, int current) override {
    Reports.push_back({type, progress, total, current});
  }
  void UpdateActionStates() override { ++ActionStateUpdates; }
  void RefreshMainWindow() override { ++MainWindowRefreshes; }
  void UpdateFrames() override { ++FrameUpdates; }
  bool UpdatingFrames() const override { return false; }
  void FadeDocumentIn() override { ++Fades; }
  QString ProjectFileName() const override { return Project; }
  // Records the request alone: Project stays as the test set it, so ProjectFileName() does not
  // follow.
  void OpenProjectFile(const QString& fileName) override { OpenedProjects << fileName; }
  QString& TemplateMode() override { return Mode; }
  THistoryFiles& HistoryFiles() override { return History; }
  // Stores the source as a bare pointer, so it may be compared later but followed only while that
  // object lives.
  void PlaceLibraryItem(const TLibraryItem& item) override { Drops.push_back({item.Source, QPoint(item.At.X, item.At.Y)}); }
  int ReplaceImageAnswer() override { return 6; }
  TReplaceQuestion& ReplaceQuestion() override { return Replace; }
  // Null although the frame has a pnlLeft, which can still be found by its object name.
  QWidget* SidePanel() override { return nullptr; }
  void LayoutDocument() override {}
  bool WindowKeyPress(int, Qt::KeyboardModifiers) override { return true; }
  const QStringList& Arguments() const override { return Args; }
  void CollectSettings() override {}
  void ApplySettings() override {}
  // Reports success without writing anything, so a test cannot reach a caller's failure path
  // through it.
  bool SaveSettings() override { return true; }
  void TranslateControllers() override {}
  void SetProjectText(const QString& text) override { ProjectText = text; }

  // Declared first and so destroyed last: the folder is removed only after the members that were
  // given paths in it are gone.
  QTemporaryDir Home;
  // The document before the frame, so that the widget showing it goes first.
  TdtpDocument Doc;
  // Members declared below are destroyed before the frame, so Commands and History, which were
  // given the frame and its File menu, go while those still exist.
  QMainWindow Frame;
  // This and the three pointers below are owned by the frame through Qt's parent chain and must
  // not be deleted here.
  QTabWidget* Tabs = nullptr;
  TControlWidget* DocWidget = nullptr;
  QMenu* File = nullptr;
  QProgressBar* StatusBar = nullptr;
  std::unique_ptr<TCommandTable> Commands;
  THistoryFiles History;
  TfrmProgress Progress;
  TProgramSettings Prefs;
  TShellFolders Folders_;
  TDisplayUnit Unit;
  TDragSource DragSource;
  TFakePanelHost Panels;
  TLanguageManager Languages;
  TSkinManager Skins;
  // Both start empty. TemplateMode() returns Mode by reference, so a controller can change it and
  // the test sees the change.
  QString Project, Mode;
  QColor SkinBackground;
  bool IsClosed = false, Old = false;

  // What the controller asked of the window.
  int ActionStateUpdates = 0, MainWindowRefreshes = 0, FrameUpdates = 0, Fades = 0, SkinRefreshes = 0;
  QStringList StatusTexts, OpenedProjects;
  QString PointerText, ProjectText;
  QStringList Args;
  TReplaceQuestion Replace;
  struct TReport {
    TdtpProgressType Type;
    float Progress;
    int Total, Current;
  };
  // One entry for each DocumentProgress call, in call order, so a test can check the sequence as
  // well as the last value.
  std::vector<TReport> Reports;
  struct TDrop {
    QObject* Source;
    QPoint At;
  };
  std::vector<TDrop> Drops;
  struct TColours {
    TColor Background, Font;
  };
  std::vector<TColours> ShownSkinColours;
};

}  // namespace orv::test
