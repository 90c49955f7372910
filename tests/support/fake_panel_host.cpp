/*
 * Keeps a log of what a panel asks of its host and plays back scripted dialog answers in order.
 */
#include "tests/support/fake_panel_host.h"

namespace orv::test {

namespace {

std::string WithSlash(const std::string& folder) {
  // An empty folder becomes "/", because back() may not be called on an empty string.
  return folder.empty() || folder.back() != '/' ? folder + "/" : folder;
}

}  // namespace

void TFakePanelHost::Translate(QObject* root, const QString& section, const QStringList& ignore) {
  Translations.push_back({root, section, ignore});
}

int TFakePanelHost::MessageDlgLang(const QString& msg, int type, uint16_t buttons) {
  // Logged before the answer is looked up, so unanswered dialogs are recorded too.
  Messages.push_back({msg, type, buttons});
  if (Answers.empty()) return Unanswered;
  const int answer = Answers.front();
  Answers.pop_front();
  return answer;
}

void TFakePanelHost::SetProgramFolder(const std::string& folder) { FProgramFolder = WithSlash(folder); }
void TFakePanelHost::SetSettingsFolder(const std::string& folder) { FSettingsFolder = WithSlash(folder); }

}  // namespace orv::test
