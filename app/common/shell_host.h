// What a feature controller needs of the main window: its frame (menus, tool bars, the
// side panel's tabs), the document, the settings and folders of the run, its texts and
// message rows, the status bar and the progress window, the refresh after a change and
// the project it holds. The main window implements it; the controllers' tests fake it,
// so a feature folder never reaches for the main window itself.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <Qt>

#include "engine/document.h"
#include "platform/ui/color.h"
#include "platform/ui/drag_record.h"

class QAction;
class QMainWindow;
class QObject;
class QProgressBar;
class QTabWidget;
class QWidget;

namespace orv {

class IPanelHost;
class TDisplayUnit;
class TfrmProgress;
class THistoryFiles;
class TLanguageManager;
class TSkinManager;
struct TLibraryItem;
struct TProgramSettings;
struct TThumbnailColors;

// The folders computed when the window is made; LastImageFolder, FBackgroundFolder and
// DocumentsFolder follow the user's last choices.
struct TShellFolders {
  QString ProgramFolder, SkinsFolder, FBackgroundFolder, LastImageFolder, DocumentsFolder, ProjectsFolder,
      SettingsFolder, DataFolder;
};

// What the drag that started last carries, and the library item the views dragged or
// double-clicked last with the shape a dropped item goes to.
struct TDragSource {
  // The drag out of the document, the layers or the page list.
  TDragItemKind FDragSourceKind = dikShape;
  int FDragSourceIndex = -1;
  QObject* FDragSourceControl = nullptr;
  // The thumbnail dragged or double-clicked last, or -1; the shape a dropped item goes
  // to: its index, 1000 for the focused one, -1 for none (index 0 is a shape).
  int FDragIndex = -1, FDropTarget = -1;
};

// Whether a picture dropped on a loaded one is asked about first; once the question's
// box is ticked, the answer given then (6 replace, 7 a new photo beside it) is what every
// later drop onto a loaded picture does, until the Settings tab says otherwise.
struct TReplaceQuestion {
  bool FAskReplace = true;
  int FReplaceAnswer = 6;
};

class IShellHost {
public:
  virtual ~IShellHost() = default;

  // ---- the window
  virtual QMainWindow& Window() = 0;      // the menu bar, the tool bars, the parent of dialogs
  virtual QTabWidget& EditTabs() = 0;     // the side panel's tabs (pcEdit), by their sheets' names
  virtual QWidget* DocumentWidget() = 0;  // the widget the document paints in
  // A command by objectName (of the action table or of any controller); nullptr for none.
  virtual QAction* Action(const QString& objectName) = 0;
  virtual QWidget* SidePanel() = 0;  // the side panel with the edit tabs (pnlLeft), shown or hidden
  // The document and its rulers laid out in their panel, the rulers shown or not.
  virtual void LayoutDocument() = 0;
  // The keys the window takes before its controls: false when the key is swallowed.
  virtual bool WindowKeyPress(int key, Qt::KeyboardModifiers modifiers) = 0;
  // The command line after the program's name.
  virtual const QStringList& Arguments() const = 0;
  // The close went through: the walks over folders stop at their next check.
  virtual bool Closed() const = 0;
  // The window is being torn down: nothing follows the document any more.
  virtual bool Destroying() const = 0;

  // ---- the document and what the run keeps
  virtual TdtpDocument& Document() = 0;
  virtual TProgramSettings& Settings() = 0;
  virtual TShellFolders& Folders() = 0;
  virtual TDisplayUnit& DisplayUnit() = 0;
  virtual TDragSource& Drag() = 0;
  virtual IPanelHost& PanelHost() = 0;
  // Another instance runs: the image index is only read.
  virtual bool OldMode() const = 0;
  // The settings from the document and the controls, and back; the settings file written
  // (a failure is shown as an error and false returned).
  virtual void CollectSettings() = 0;
  virtual void ApplySettings() = 0;
  virtual bool SaveSettings() = 0;

  // ---- texts, skins and messages
  virtual TLanguageManager& LanguageManager() = 0;
  virtual TSkinManager& SkinManager() = 0;
  // The skin with the current hue and saturation, shown on the application.
  virtual void RefreshSkin() = 0;
  // The skin's window colour as last sampled (invalid until then): the previews of the
  // web export and the print preview lie on it.
  virtual QColor SkinBackgroundColor() const = 0;
  // The window's own thumbnail views and its rulers in the skin's sampled colours.
  virtual void ShowSkinColours(const TThumbnailColors& views, TColor background, TColor font) = 0;
  virtual QString Constant(const QString& name) const = 0;  // a text built in code, active language
  // After a language change: every controller's texts built in code.
  virtual void TranslateControllers() = 0;
  // The caption of a tab or a command by objectName, as shown; for a command not built
  // yet, the one the active language gives it.
  virtual QString Caption(const QString& objectName) const = 0;
  // The message-dialog row the active language names in "warning".
  virtual int WarningRow() const = 0;

  // ---- the status bar and the progress window
  virtual void SetPointerText(const QString& text) = 0;  // panel 0: the pointer on the page
  virtual void SetStatusText(const QString& text) = 0;   // panel 1: what the running operation does
  virtual void SetProjectText(const QString& text) = 0;  // panel 2: the project file
  // A word for the user in panel 1, in full over the panels beside it when it is longer,
  // gone after a while or at the next click or key.
  virtual void SayInStatusBar(const QString& text) { SetStatusText(text); }
  virtual QProgressBar* StatusProgress() = 0;           // the bar over panel 2
  virtual TfrmProgress& frmProgress() = 0;
  virtual void DocumentProgress(TdtpProgressType type, float progress, int total, int current) = 0;

  // ---- after a change
  virtual void UpdateActionStates() = 0;  // every controller's commands and controls
  virtual void RefreshMainWindow() = 0;   // the title, the commands and the settings controls
  virtual void UpdateFrames() = 0;        // the Shape and Effect tabs' frames for the focused shape
  virtual void FadeDocumentIn() = 0;      // the page shown again through the fade
  // The Shape and Effect tabs' frames are being built and bound: the controls they set
  // keep still.
  virtual bool UpdatingFrames() const = 0;

  // ---- the project
  virtual QString ProjectFileName() const = 0;  // empty while it is untitled
  virtual void OpenProjectFile(const QString& fileName) = 0;
  // The mode the template browser was last opened in ("nowy" loads a project untitled).
  virtual QString& TemplateMode() = 0;
  virtual THistoryFiles& HistoryFiles() = 0;  // the recent projects under File

  // ---- drops
  // A library item the library judged, placed on the page (a double-click's).
  virtual void PlaceLibraryItem(const TLibraryItem& item) = 0;
  // What a picture dropped on a loaded one does: the question while it is on, else the
  // answer kept; 6 replaces, 7 adds a new shape.
  virtual int ReplaceImageAnswer() = 0;
  virtual TReplaceQuestion& ReplaceQuestion() = 0;
};

}  // namespace orv
