// A stand-in for the main window as the panels see it: folders and constants set by
// the test, a document and a display unit of its own, the message dialog answering from
// a script, and a record of what the panel asked for.
#pragma once

#include <QMap>
#include <QString>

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
  void Translate(QObject* root, const QString& section) override;
  int MessageDlgLang(const QString& msg, int type, uint16_t buttons) override;
  TdtpDocument& Document() override { return Doc; }
  void DocumentChanged() override { ++DocumentChangedCount; }
  TDisplayUnit& DisplayUnit() override { return Unit; }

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
  };

  QMap<QString, QString> Constants;
  // Answers of the message dialog in turn; once they run out, Unanswered.
  std::deque<int> Answers;
  int Unanswered = 0;  // the modal result of a dialog closed without a button (mrNone)
  std::vector<TMessage> Messages;
  std::vector<TTranslation> Translations;
  int DocumentChangedCount = 0;

  TdtpDocument Doc;
  TDisplayUnit Unit;

private:
  std::string FProgramFolder = "/nonexistent/program/";
  std::string FSettingsFolder = "/nonexistent/settings/";
};

}  // namespace orv::test
