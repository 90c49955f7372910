// The system clipboard through Qt, as the engine's clipboard: UTF-8 text in and out,
// and pictures as QImage. On X11 the process owns the selection it set and answers
// other programs from its event loop (Qt offers a picture there as image/png too).
#pragma once

#include <QImage>

#include "platform/ui/clipboard.h"

namespace orv {

class TQtClipboard : public IClipboard {
public:
  bool HasText() const override;
  std::string GetText() const override;
  void SetText(const std::string& utf8) override;
  bool HasPicture() const override;
  bool GetPicture(TBitmap32& out) const override;
  void SetPicture(const TBitmap32& picture) override;
  void Clear() override;
};

// TColor32 is $AARRGGBB with straight alpha, which is QImage::Format_ARGB32 word for
// word; any other format (premultiplied, RGB32, indexed, 16-bit) is converted first.
QImage PictureToQImage(const TBitmap32& picture);   // a deep copy; null for an empty picture
bool QImageToPicture(const QImage& image, TBitmap32& out);  // false, out untouched, for a null image

}  // namespace orv
