#include "app/shell/app_services.h"

#include "app/io/program_settings.h"
#include "engine/shape_roles.h"

namespace orv {

bool TAppServices::StorageExternal() const { return FSettings.Storage; }

std::string TAppServices::FolderForRole(const std::string& role) const {
  if (role == "Photo") return FSettings.spphoto;
  if (role == "Frame") return FSettings.spframe;
  if (role == kBackgroundName) return FSettings.spback;
  if (role == "Clipart") return FSettings.spclip;
  return {};
}

std::string TAppServices::LastCropPhotoFolder() const { return FSettings.LastCropPhotoFolder; }
void TAppServices::SetLastCropPhotoFolder(const std::string& folder) { FSettings.LastCropPhotoFolder = folder; }
int TAppServices::ImageLoadDivisor() const { return FSettings.ResampleDivisor(); }

}  // namespace orv
