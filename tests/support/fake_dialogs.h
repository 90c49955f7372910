// Scripted stand-ins for the picture-open and crop dialogs: the open dialog answers
// from a list and records the folders it started in; the crop dialog records what it
// was given and runs the test's script in place of the user.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/picture_dialogs.h"

namespace orv::test {

class TFakeCropDialog : public ICropDialog {
public:
  void SetCaption(const std::string& text) override { Caption = text; }
  void SetOkCaption(const std::string& text) override { OkCaption = text; }
  void SetReplaceCaption(const std::string& text) override { ReplaceCaption = text; }
  void SetReplaceVisible(bool visible) override { ReplaceVisible = visible; }
  void SetImage(const TBitmap32& picture, const TFloatRect& location) override;
  TFloatRect Location() const override { return Band; }
  bool Execute() override;

  // A move or resize of the band as the view would report it: through OnResizing.
  void DragBandTo(const TFloatRect& location);

  std::string Caption, OkCaption, ReplaceCaption;
  bool ReplaceVisible = false;
  int32_t PictureWidth = 0, PictureHeight = 0;
  TFloatRect Band;
  // The user's part: what they do while the dialog is open; true closes it with OK.
  std::function<bool(TFakeCropDialog&)> Script;
};

// Installed for as long as it lives.
class TFakePictureDialogs : public IPictureDialogs {
public:
  TFakePictureDialogs();
  ~TFakePictureDialogs() override;

  std::unique_ptr<IPictureOpenDialog> CreatePictureOpenDialog() override;
  std::unique_ptr<ICropDialog> CreateCropDialog() override;

  // Answers of the open dialog in turn; cancelled once they run out.
  std::deque<std::optional<std::string>> Files;
  std::vector<std::string> OpenFolders;
  int CropDialogsShown = 0;
  std::function<bool(TFakeCropDialog&)> CropScript = [](TFakeCropDialog&) { return true; };
};

}  // namespace orv::test
