// What the engine asks of the application, answered from the program's settings: the
// "Storage External" box, the library folders, the image-load divisor of the resample
// method, the folder of the last crop picture.
#pragma once

#include "engine/app_services.h"

namespace orv {

struct TProgramSettings;

class TAppServices : public IAppServices {
public:
  explicit TAppServices(TProgramSettings& settings) : FSettings(settings) {}
  bool StorageExternal() const override;
  std::string FolderForRole(const std::string& role) const override;
  std::string LastCropPhotoFolder() const override;
  void SetLastCropPhotoFolder(const std::string& folder) override;
  int ImageLoadDivisor() const override;

private:
  TProgramSettings& FSettings;
};

}  // namespace orv
