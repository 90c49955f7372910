// What the engine asks of the application, answered from the main window: the
// "Storage External" box, the library folders, the image-load divisor of the resample
// method, the folder of the last crop picture.
#pragma once

#include "engine/app_services.h"

namespace orv {

class TfrmMain;

class TAppServices : public IAppServices {
public:
  explicit TAppServices(TfrmMain& main) : FMain(main) {}
  bool StorageExternal() const override;
  std::string FolderForRole(const std::string& role) const override;
  std::string LastCropPhotoFolder() const override;
  void SetLastCropPhotoFolder(const std::string& folder) override;
  int ImageLoadDivisor() const override;

private:
  TfrmMain& FMain;
};

}  // namespace orv
