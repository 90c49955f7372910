#include "platform/ui/clipboard.h"

#include <cstring>

namespace orv {

namespace {
IClipboard* gClipboard = nullptr;

// Size and pixels only: the drawing state of the source is not the clipboard's.
void CopyPicturePixels(const TBitmap32& source, TBitmap32& dest) {
  dest.SetSize(source.Width(), source.Height());
  if (!source.Empty())
    std::memcpy(dest.Bits(), source.Bits(), size_t(source.PixelCount()) * sizeof(TColor32));
}
}  // namespace

IClipboard& Clipboard() {
  static TMemoryClipboard memory;
  return gClipboard ? *gClipboard : memory;
}

void SetClipboard(IClipboard* clipboard) { gClipboard = clipboard; }

void TMemoryClipboard::SetText(const std::string& utf8) {
  FPicture.reset();
  FText = utf8;
}

bool TMemoryClipboard::GetPicture(TBitmap32& out) const {
  if (!FPicture) return false;
  CopyPicturePixels(*FPicture, out);
  return true;
}

void TMemoryClipboard::SetPicture(const TBitmap32& picture) {
  // The copy is made before anything is dropped, so a failed allocation leaves the
  // clipboard as it was.
  std::unique_ptr<TBitmap32> copy;
  if (!picture.Empty()) {
    copy = std::make_unique<TBitmap32>();
    CopyPicturePixels(picture, *copy);
  }
  FText.reset();
  FPicture = std::move(copy);
}

void TMemoryClipboard::Clear() {
  FText.reset();
  FPicture.reset();
}

}  // namespace orv
