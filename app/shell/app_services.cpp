/*
 * Answers the engine from the program settings and from two callbacks of the window. The settings
 * are held by reference and read at the time of the call, so a changed folder or divisor counts at
 * once, and they must outlive this object. An empty callback is allowed: the caption then falls
 * back to the base class's, a constant to an empty string.
 */
#include "app/shell/app_services.h"

#include <QApplication>
#include <QCursor>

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

std::string TAppServices::LoadFromFileCaption() const {
  const std::string caption = FLoadCaption ? FLoadCaption() : std::string();
  return caption.empty() ? IAppServices::LoadFromFileCaption() : caption;
}

std::string TAppServices::Constant(const std::string& name) const {
  return FConstant ? FConstant(name) : std::string();
}

// Qt keeps override cursors on a stack, so a SetBusy(true) needs its own SetBusy(false).
void TAppServices::SetBusy(bool busy) {
  if (!busy) {
    QApplication::restoreOverrideCursor();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Timers and paints only: no click reaches the window in the middle of its work.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace orv
