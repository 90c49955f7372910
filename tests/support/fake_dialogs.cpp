#include "tests/support/fake_dialogs.h"

namespace orv::test {

void TFakeCropDialog::SetImage(const TBitmap32& picture, const TFloatRect& location) {
  PictureWidth = picture.Width();
  PictureHeight = picture.Height();
  Band = location;
}

bool TFakeCropDialog::Execute() { return Script ? Script(*this) : false; }

void TFakeCropDialog::DragBandTo(const TFloatRect& location) {
  TFloatRect now = location;
  if (OnResizing) OnResizing(Band, now);
  Band = now;
}

namespace {

class TFakeOpenDialog : public IPictureOpenDialog {
public:
  explicit TFakeOpenDialog(TFakePictureDialogs& owner) : FOwner(owner) {}
  std::optional<std::string> Execute(const std::string& initialFolder) override {
    FOwner.OpenFolders.push_back(initialFolder);
    if (FOwner.Files.empty()) return std::nullopt;
    std::optional<std::string> answer = FOwner.Files.front();
    FOwner.Files.pop_front();
    return answer;
  }

private:
  TFakePictureDialogs& FOwner;
};

}  // namespace

TFakePictureDialogs::TFakePictureDialogs() { SetPictureDialogs(this); }
TFakePictureDialogs::~TFakePictureDialogs() { SetPictureDialogs(nullptr); }

std::unique_ptr<IPictureOpenDialog> TFakePictureDialogs::CreatePictureOpenDialog() {
  return std::make_unique<TFakeOpenDialog>(*this);
}

std::unique_ptr<ICropDialog> TFakePictureDialogs::CreateCropDialog() {
  ++CropDialogsShown;
  auto dialog = std::make_unique<TFakeCropDialog>();
  dialog->Script = CropScript;
  return dialog;
}

}  // namespace orv::test
