#include "app/shell/app_services.h"

#include <QCheckBox>

#include "app/shell/main_window.h"

namespace orv {

bool TAppServices::StorageExternal() const { return FMain.storage1 && FMain.storage1->isChecked(); }

std::string TAppServices::FolderForRole(const std::string& role) const {
  if (role == "Photo") return FMain.spphoto;
  if (role == "Frame") return FMain.spframe;
  if (role == "BackGr") return FMain.spback;
  if (role == "Clipart") return FMain.spclip;
  return {};
}

std::string TAppServices::LastCropPhotoFolder() const { return FMain.LastCropPhotoFolder; }
void TAppServices::SetLastCropPhotoFolder(const std::string& folder) { FMain.LastCropPhotoFolder = folder; }
int TAppServices::ImageLoadDivisor() const { return FMain.ResampleDivisor; }

}  // namespace orv
