// The design wizard: a new project from a template, its photos and a background.
#include "app/shell/main_window.h"
#include "app/wizard/creator.h"

namespace orv {

TfrmCreator& TfrmMain::Creator() {
  if (!frmCreator) {
    frmCreator = std::make_shared<TfrmCreator>(*this);
    LanguageManager.Translate(frmCreator.get(), "frmCreator");
  }
  return *frmCreator;
}

bool TfrmMain::RunDesignWizard() {
  TfrmCreator& creator = Creator();
  return creator.exec() == QDialog::Accepted;
}

}  // namespace orv
