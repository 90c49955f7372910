// The two dialogs a photo shape opens: the picture-open dialog and the crop dialog,
// which shows the whole picture with a band the user resizes and moves. The shapes
// drive them through these interfaces; the window system supplies them by installing
// a factory (without one, as in a headless run, no dialog opens).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"

namespace orv {

class IPictureOpenDialog {
public:
  virtual ~IPictureOpenDialog() = default;
  // Modal; the chosen file, nothing when the user cancelled.
  virtual std::optional<std::string> Execute(const std::string& initialFolder) = 0;
};

class ICropDialog {
public:
  virtual ~ICropDialog() = default;

  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetOkCaption(const std::string& text) = 0;
  virtual void SetReplaceCaption(const std::string& text) = 0;
  virtual void SetReplaceVisible(bool visible) = 0;
  // A copy of the whole picture, and the band's place on it in picture pixels (it may
  // reach outside the picture).
  virtual void SetImage(const TBitmap32& picture, const TFloatRect& location) = 0;
  // Where the band is now, in picture pixels.
  virtual TFloatRect Location() const = 0;
  // Modal; true when the user closed it with OK.
  virtual bool Execute() = 0;

  // Over the view's buffer after each paint: band is the band's place in buffer pixels.
  std::function<void(TBitmap32& buffer, const TFloatRect& band)> OnPaintOverlay;
  // While the band is resized or moved, in picture pixels: the handler may correct
  // the new place.
  std::function<void(const TFloatRect& oldLocation, TFloatRect& newLocation)> OnResizing;
  // "Replace Image" was clicked.
  std::function<void()> OnReplaceImage;
};

class IPictureDialogs {
public:
  virtual ~IPictureDialogs() = default;
  // nullptr: no dialog can be shown.
  virtual std::unique_ptr<IPictureOpenDialog> CreatePictureOpenDialog() { return nullptr; }
  virtual std::unique_ptr<ICropDialog> CreateCropDialog() { return nullptr; }
};

// The installed factory, or one that makes no dialogs.
IPictureDialogs& PictureDialogs();
// Installs a factory (nullptr restores the default). The caller keeps ownership.
void SetPictureDialogs(IPictureDialogs* dialogs);

}  // namespace orv
