/*
 * Gives the engine neutral answers where the application overrides nothing, and looks up the
 * instance in force at each call.
 */
#include "engine/app_services.h"

#include "platform/ui/picture_dialogs.h"

namespace orv {

std::string IAppServices::FolderForRole(const std::string&) const { return {}; }
std::string IAppServices::Constant(const std::string&) const { return {}; }
void IAppServices::SetBusy(bool) {}

std::optional<std::string> IAppServices::OpenPicture(const std::string& initialFolder) {
  const std::unique_ptr<IPictureOpenDialog> dialog = PictureDialogs().CreatePictureOpenDialog();
  if (!dialog) return std::nullopt;
  return dialog->Execute(initialFolder);
}

namespace {
IAppServices* gInstalled = nullptr;
}

IAppServices& AppServices() {
  // Built on first use and kept while others are installed, so its remembered folder is still
  // there after nullptr.
  static IAppServices defaults;
  return gInstalled ? *gInstalled : defaults;
}

void SetAppServices(IAppServices* services) { gInstalled = services; }

}  // namespace orv
