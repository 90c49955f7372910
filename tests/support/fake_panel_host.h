// A stand-in for the main window as the panels see it: folders and constants set by
// the test, a document and a display unit of its own, the message dialog answering from
// a script, captions set by the test, the side-panel widgets a test gives it, and a
// record of what the panel asked for.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <deque>
#include <string>
#include <vector>

#include "engine/document.h"
#include "panels/io/display_unit.h"
#include "panels/panel_host.h"

namespace orv::test {

class TFakePanelHost : public IPanelHost {
public:
  std::string ProgramFolder() const override { return FProgramFolder; }
  std::string SettingsFolder() const override { return FSettingsFolder; }
  // The text set for the name; empty otherwise, as a constant missing from the language.
  QString Constant(const QString& name) const override { return Constants.value(name); }
  void Translate(QObject* root, const QString& section, const QStringList& ignore = {}) override;
  int MessageDlgLang(const QString& msg, int type, uint16_t buttons) override;
  TdtpDocument& Document() override { return Doc; }
  void DocumentChanged() override { ++DocumentChangedCount; }
  TDisplayUnit& DisplayUnit() override { return Unit; }
  // The text set for the name; empty otherwise.
  QString Caption(const QString& objectName) const override { return Captions.value(objectName); }
  // None unless the test sets them (the widgets stay the test's).
  TSidePanelWidgets SidePanelWidgets() override { return SidePanel; }
  bool HasSkin() const override { return Skinned; }
  void SkinThumbnailView(TThumbnailView& /*view*/) override { ++SkinnedViews; }
  // A browser only when the test gives the texture it answers with (TextureBrowser set).
  bool HasTextureBrowser() const override { return TextureBrowser; }
  QString ChooseTexture() override {
    ++TextureBrowserShown;
    return ChosenTexture;
  }
  void SwitchStyleView() override { ++StyleViewSwitches; }
  void DocumentProgress(int type, float progress, int total, int current) override {
    Progress.push_back({type, progress, total, current});
  }

  QString LastImageFolder() const override { return ImageFolder; }
  void SetLastImageFolder(const QString& folder) override { ImageFolder = folder; }
  void SetImageProgress(int position) override { ImageProgress.push_back(position); }
  void ShowHelp(int context) override { HelpRequests.push_back(context); }

  void SetProgramFolder(const std::string& folder);   // a "/" is added when missing
  void SetSettingsFolder(const std::string& folder);

  struct TMessage {
    QString Text;
    int Type;
    uint16_t Buttons;
  };
  struct TTranslation {
    QObject* Root;
    QString Section;
    QStringList Ignore;
  };

  QMap<QString, QString> Constants;
  QMap<QString, QString> Captions;
  TSidePanelWidgets SidePanel;
  // Answers of the message dialog in turn; once they run out, Unanswered.
  std::deque<int> Answers;
  int Unanswered = 0;  // the modal result of a dialog closed without a button (mrNone)
  std::vector<TMessage> Messages;
  std::vector<TTranslation> Translations;
  int DocumentChangedCount = 0;
  bool Skinned = true;
  int SkinnedViews = 0;
  bool TextureBrowser = false;
  QString ChosenTexture;
  int TextureBrowserShown = 0;
  int StyleViewSwitches = 0;
  struct TProgress {
    int Type;
    float Fraction;
    int Total, Current;
  };
  std::vector<TProgress> Progress;
  QString ImageFolder;
  std::vector<int> ImageProgress;  // every position the image progress bar was given
  std::vector<int> HelpRequests;   // the help context of every help page asked for

  TdtpDocument Doc;
  TDisplayUnit Unit;

private:
  std::string FProgramFolder = "/nonexistent/program/";
  std::string FSettingsFolder = "/nonexistent/settings/";
};

}  // namespace orv::test
