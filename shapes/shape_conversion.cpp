#include "shapes/shape_conversion.h"

#include <memory>

#include "engine/document.h"
#include "engine/page.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"

namespace orv {

namespace {

// The picture's whole rectangle; false when it has none or its bytes do not decode,
// so that such a shape keeps the bytes it has.
bool WholePicture(TdtpBitmapShape& shape, TRect& whole) {
  try {
    TdtpBitmapAccess bitmap = shape.Resource().Bitmap();
    if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return false;
    whole = {0, 0, bitmap->Width(), bitmap->Height()};
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

void ConvertBitmapShapesToCropBitmaps(TdtpDocument& document) {
  for (int p = 0; p < document.PageCount(); ++p) {
    TdtpPage* page = document.GetPages(p);
    if (!page) continue;
    page->CheckLoaded();
    const int count = page->GetShapeCount();
    for (int i = 0; i < count; ++i) {
      auto* bitmap = dynamic_cast<TdtpBitmapShape*>(page->GetShapes(i));
      if (!bitmap || bitmap->ClassName() != "TdtpBitmapShape") continue;
      TRect whole;
      if (!WholePicture(*bitmap, whole)) continue;
      auto crop = std::make_unique<TdtpCropBitmap>();
      try {
        crop->Assign(*bitmap);
        crop->SetCropRect(whole);
      } catch (const Exception&) {
        continue;  // the plain shape stays, with everything it had
      }
      crop->SetBHandleEdgeColor(0xFFFFFF);
      crop->UpdateShapeTree();
      page->DeleteShape(i);
      page->InsertShape(i, std::move(crop));
    }
  }
}

}  // namespace orv
