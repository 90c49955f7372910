// The design wizard: a new project from a template, its photos and a background.
#include "app/wizard/creator.h"
#include "app/wizard/wizard_controller.h"

namespace orv {

TWizardController::TWizardController(IShellHost& shell, TLibraryController& library)
    : TController(shell, "WizardController"), Library(library) {}

TWizardController::~TWizardController() = default;

TfrmCreator& TWizardController::Creator() {
  if (!frmCreator) {
    frmCreator = std::make_shared<TfrmCreator>(*this);
    LanguageManager.Translate(frmCreator.get(), "frmCreator");
  }
  return *frmCreator;
}

bool TWizardController::RunDesignWizard() {
  TfrmCreator& creator = Creator();
  return creator.exec() == QDialog::Accepted;
}

}  // namespace orv
