// The image index in the main window: "images.adb" opened when the window is made and
// closed with it, the walks that fill a thumbnail view from a folder (keeping the index
// current as they go), build the index below the library roots or list the templates'
// previews, the use counts on the library strip, and the upkeep commands under Tools.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "app/common/controller.h"

class QAction;
class QMenu;
class QTabWidget;

namespace orv {

class TfrmDatabase;
class TImageIndex;
class TThumbnailView;
class TVisitedFolders;

class TIndexController : public TController {
  Q_OBJECT
public:
  explicit TIndexController(IShellHost& shell);
  ~TIndexController() override;

  // The use counts follow the document.
  void Refresh() override { UpdateUseCounters(); }

  // "images.adb" in SettingsFolder, open from the window's creation to its end.
  std::unique_ptr<TImageIndex> dbDatabase;
  std::unique_ptr<TfrmDatabase> frmDatabase;
  QAction *mniBuildIndex = nullptr, *mniCompactRebuildImageIndex = nullptr;
  // Why the index went unwritten or a file unindexed, beside the exception log.
  QStringList ImageIndexLog;
  // True when no walk runs or a stop was asked for (Esc, the Stop button); the walks
  // test it after every file.
  bool FStopFill = true;
  // The library panel's strip and tabs, which the walks fill and the use counts label;
  // nullptr until the library panel is built.
  TThumbnailView* ImageEnMView1 = nullptr;
  QTabWidget* sPageControl1 = nullptr;
  bool FUseCountSearchQueued = false;

  // The placeholder picture, then the index, at the window's creation.
  void InstallNoImage();
  void OpenImageIndex();
  void CloseImageIndex();
  // The two upkeep commands at the end of Tools.
  void BuildIndexCommands(QMenu* tools);
  // Told at the start of every FillImage.
  std::function<void(const QString& folder, const QString& mode)> OnFillImage;
  // Fills view from folder in mode "viewdir", "check" (no view: the index is built) or
  // "templates"; the caller clears the view first.
  void FillImage(TThumbnailView* view, const QString& folder, const QString& mode);
  // The walk hands the window its events; false when it is to stop.
  bool PumpFill();
  // The use counts on the library strip's thumbnails, where the strip exists; pages not
  // read yet join them as their stored streams are searched, one a turn of the event loop.
  void UpdateUseCounters();
  void mniBuildIndexClick();
  void mniCompactRebuildImageIndexClick();
  // The placeholder picture of a template that does not open, in SettingsFolder.
  QString NoImageFileName() const { return Folders.SettingsFolder + "noimage.jpg"; }
  // The library tab shown, by its sheet's name; empty without one.
  QString ActiveLibrarySheet() const;

private:
  void LogImageIndex(const QString& message);
  void WalkViewDir(TThumbnailView* view, const std::string& folder);
  bool WalkCheck(const std::string& folder, TVisitedFolders& visited);
  void WalkTemplates(TThumbnailView* view, const std::string& folder);
};

}  // namespace orv
