// A feature of the main window in a class of its own: it owns its widgets, commands
// and state, builds them when the window is made, takes a new language and brings its
// state up to date after every command and document event. It reaches the window only
// through the shell host; the names below are the window's own, so that a feature's
// code reads as the window's did.
#pragma once

#include <QMainWindow>
#include <QObject>
#include <QString>

class QBoxLayout;

#include "app/common/language_manager.h"
#include "app/common/shell_host.h"
#include "app/io/program_settings.h"

namespace orv {

class TController : public QObject {
  Q_OBJECT
public:
  TController(IShellHost& shell, const char* name);

  // The widgets, commands and menus that need no place handed over by the window.
  virtual void Build() {}
  // After a language change, and once at the start: the texts copied or built in code.
  virtual void Translate(bool /*atStart*/) {}
  // After every command and document event: what is enabled, checked and shown.
  virtual void Refresh() {}

  IShellHost& Shell;
  TdtpDocument& Document;
  TLanguageManager& LanguageManager;
  TShellFolders& Folders;
  TDragSource& Drag;

  TProgramSettings& Settings() const { return Shell.Settings(); }
  QMainWindow& Window() const { return Shell.Window(); }
  QMenuBar* menuBar() const { return Window().menuBar(); }
  QWidget* DocumentWidget() const { return Shell.DocumentWidget(); }
  // A sheet of the side panel's tabs by its name (tsShape, tsEffect, tsLayer, sTabSheet7, tsUser).
  QWidget* EditTab(const char* name) const;
  // The row of buttons at the foot of the settings tab (Save, Print preview), made by
  // whichever feature asks first; nullptr without the tab or its layout.
  QBoxLayout* SettingsButtonRow() const;
  QString Constant(const QString& name) const { return Shell.Constant(name); }
  QString Caption(const QString& objectName) const { return Shell.Caption(objectName); }
  int WarningRow() const { return Shell.WarningRow(); }
  void SetStatusText(const QString& text) { Shell.SetStatusText(text); }
  void SayInStatusBar(const QString& text) { Shell.SayInStatusBar(text); }
  TfrmProgress& frmProgress() { return Shell.frmProgress(); }
  void DocumentProgress(TdtpProgressType type, float progress, int total, int current) {
    Shell.DocumentProgress(type, progress, total, current);
  }
  void UpdateActionStates() { Shell.UpdateActionStates(); }
  void RefreshMainWindow() { Shell.RefreshMainWindow(); }
  void UpdateFrames() { Shell.UpdateFrames(); }
  void FadeDocumentIn() { Shell.FadeDocumentIn(); }
};

}  // namespace orv
