// The main window's editing, view, tool and help commands: made from the command table
// with the Edit, Shape, View, Tools and Help menus, the page's popup menu and the main
// tool bar; enabled, checked and shown from the document after every change; the texts
// copied from translated controls; and what the commands do beyond a single document
// call (paste a picture as a photo, send shapes to the back or the front, align and fit
// on the page, the zoom of print pixels, lock and unlock, the ruler corner's units, help
// and the About box).
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/common/action_table.h"
#include "app/common/controller.h"

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace orv {

class TIndexController;
class TLayersController;
class TLibraryController;
class TPagesController;
class TPaperController;
class TSettingsTab;
class TToolbarsController;

class TEditCommands : public TController {
  Q_OBJECT
public:
  // The commands reach the features they act on: the settings controls, the paper, the
  // page list, the layers, the index's commands under Tools, the floating tool bars and
  // the library's browser mode.
  TEditCommands(IShellHost& shell, TSettingsTab& settingsTab, TPaperController& paper, TPagesController& pages,
                TLayersController& layers, TIndexController& index, TToolbarsController& toolbars,
                TLibraryController& library);
  ~TEditCommands() override;

  void Build() override { BuildCommands(); }
  // Step by step at start and after a language change: the captions and hints copied
  // from translated controls, and the help command for the language.
  void Translate(bool atStart) override { TranslateCommands(atStart); }
  // Enables, checks and shows every command from the selection and the settings.
  void Refresh() override;

  TSettingsTab& SettingsTab;
  TPaperController& Paper;
  TPagesController& Pages;
  TLayersController& Layers;
  TIndexController& Index;
  TToolbarsController& Toolbars;
  TLibraryController& Library;

  // A command of the table by its name.
  QAction* Action(std::string_view name) const;
  QAction *mniLockShape1 = nullptr, *mniUnlockShape1 = nullptr;
  QMenu *mniHelp = nullptr, *mniShapeAlign = nullptr, *mniPopupAlign = nullptr, *pmPopupEdit = nullptr;
  QToolBar* MainToolBar = nullptr;
  QToolButton *btnDeleteShape = nullptr, *btnUndo = nullptr, *btnRedo = nullptr, *btnAlign = nullptr,
              *btnZoomOut = nullptr, *btnZoomIn = nullptr;
  // The align command the Align button repeats; nullptr until one ran.
  QAction* FLastAlignAction = nullptr;
  // Where the popup menu opened, in the document's client pixels.
  TPoint FMousePoint{-1, -1};

  void BuildCommands();
  // Connects the command of that name to handler.
  void OnCommand(std::string_view name, std::function<void()> handler);
  void ConnectEditCommands();
  void ConnectViewCommands();
  void ConnectToolCommands();
  void BuildMenus();
  void BuildPopupMenu();
  void BuildMainToolBar();
  void TranslateCommands(bool atStart);
  // The tool bar's picture and button sizes for the window's size.
  void SizeToolBar();
  // Deletes the selection, asking first when it holds two shapes or more.
  void DeleteShapesConfirmed();
  // Whether Paste has something to take: the document's own shapes or a picture on the
  // clipboard. A clipboard that fails to answer offers nothing.
  bool PasteAvailable();
  void acPasteExecute();
  void acMoveToBgExecute();
  void acMoveToFgExecute();
  void AlignExecute(QAction* action);
  void acAlignCtrExecute();
  void acAlignMidExecute();
  void acFitToPageExecute();
  void acZoomWidthExecute();
  void acHelpContentsExecute();
  // The help page at a section of it (an anchor of the page), or at its beginning.
  void ShowHelpSection(const QString& section);
  void acAboutExecute();
  void mniLockShape1Click();
  void mniUnlockShape1Click();
  void pmPopupEditPopup();
  void rsrCornerClick();

private:
  std::unique_ptr<TCommandTable> FTable;
};

}  // namespace orv
