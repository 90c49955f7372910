// What the engine asks of the application around it: the storage option, the
// library folders, the image-load divisor, the picture-open dialog, the language's
// texts, the busy cursor and the application's own screen cursors. The application installs its implementation at
// start-up; until then the defaults keep the engine usable on its own (tests, tools).
#pragma once

#include <optional>
#include <string>

#include "platform/ui/cursors.h"

namespace orv {

class IAppServices {
public:
  virtual ~IAppServices() = default;

  // "Storage External": new crop bitmaps link their picture instead of embedding it.
  virtual bool StorageExternal() const { return false; }
  // Library folders by the role of the shape: "Photo", "Frame", the background, "Clipart".
  virtual std::string FolderForRole(const std::string& role) const;
  // Where the last crop picture came from; empty until one was chosen.
  virtual std::string LastCropPhotoFolder() const { return FLastCropPhotoFolder; }
  virtual void SetLastCropPhotoFolder(const std::string& folder) { FLastCropPhotoFolder = folder; }
  // 4 minus the index of the resample method, so 1 (best) to 4 (fastest).
  virtual int ImageLoadDivisor() const { return 1; }
  // Caption of the application's load-from-file command.
  virtual std::string LoadFromFileCaption() const { return "Load from file"; }
  // The current language's constant of that name; empty where it has none.
  virtual std::string Constant(const std::string& name) const;
  // The screen's busy cursor on (a long load begins) and off again; brackets nest.
  virtual void SetBusy(bool busy);
  // The picture-open dialog the window system installed; nothing when it was
  // cancelled (and always without one).
  virtual std::optional<std::string> OpenPicture(const std::string& initialFolder);
  // The application's zoom cursors (1001 to 1005): the document leaves them alone.
  virtual bool IsApplicationCursor(TCursor cursor) const { return orv::IsApplicationCursor(cursor); }

private:
  std::string FLastCropPhotoFolder;
};

// The services in force: the installed ones, else a process-wide default instance.
IAppServices& AppServices();
// Installs services (nullptr restores the defaults). The caller keeps ownership.
void SetAppServices(IAppServices* services);

}  // namespace orv
