// What the engine asks of the application, answered from the program's settings: the
// "Storage External" box, the library folders, the image-load divisor of the resample
// method, the folder of the last crop picture; and from the window: the language's
// constants, Replace Image's caption and the busy cursor.
#pragma once

#include <functional>

#include "engine/app_services.h"

namespace orv {

struct TProgramSettings;

class TAppServices : public IAppServices {
public:
  // constant: the current language's constant of a name; loadCaption: the caption of
  // the window's Replace Image command.
  TAppServices(TProgramSettings& settings, std::function<std::string(const std::string&)> constant,
               std::function<std::string()> loadCaption)
      : FSettings(settings), FConstant(std::move(constant)), FLoadCaption(std::move(loadCaption)) {}
  bool StorageExternal() const override;
  std::string FolderForRole(const std::string& role) const override;
  std::string LastCropPhotoFolder() const override;
  void SetLastCropPhotoFolder(const std::string& folder) override;
  int ImageLoadDivisor() const override;
  std::string LoadFromFileCaption() const override;
  std::string Constant(const std::string& name) const override;
  // The wait cursor over the whole program, shown at once: the load that follows keeps
  // the event loop from running.
  void SetBusy(bool busy) override;

private:
  TProgramSettings& FSettings;
  std::function<std::string(const std::string&)> FConstant;
  std::function<std::string()> FLoadCaption;
};

}  // namespace orv
