// The design wizard in the main window: a new, untitled project from a template, its
// photos and a background.
#pragma once

#include <memory>

#include "app/common/controller.h"

namespace orv {

class TfrmCreator;
class TLibraryController;

class TWizardController : public TController {
  Q_OBJECT
public:
  // library: the template browser the wizard's first step opens, and the skin's colours.
  TWizardController(IShellHost& shell, TLibraryController& library);
  ~TWizardController() override;

  TLibraryController& Library;

  // A new, untitled project from a template; false when the wizard was left.
  bool RunDesignWizard();
  // Made at the first run and kept for the rest of the window's life (the photo list
  // stays between runs); no parent, so that it stays enabled over the disabled window.
  std::shared_ptr<TfrmCreator> frmCreator;
  TfrmCreator& Creator();
};

}  // namespace orv
