#include "engine/app_services.h"

namespace orv {

std::string IAppServices::FolderForRole(const std::string&) const { return {}; }

std::optional<std::string> IAppServices::OpenPicture(const std::string&) { return std::nullopt; }

namespace {
IAppServices* gInstalled = nullptr;
}

IAppServices& AppServices() {
  static IAppServices defaults;
  return gInstalled ? *gInstalled : defaults;
}

void SetAppServices(IAppServices* services) { gInstalled = services; }

}  // namespace orv
