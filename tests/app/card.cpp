/*
 * Sizes the page, then moves a photo and a text into the document in turn, cropping the photo once
 * it is there.
 */
#include "tests/app/card.h"

#include <memory>

#include "engine/document.h"
#include "shapes/crop_bitmap.h"
#include "shapes/text_shape.h"
#include "tests/support/pictures.h"

namespace orv::test {

void MakeCard(TdtpDocument& doc) {
  doc.SetPageWidth(150);
  doc.SetPageHeight(100);
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetName("Photo");
  photo->SetDocBounds(10, 10, 80, 60);
  TBitmap32 picture;
  MakePhotoLike(picture, 800, 600, 7);
  photo->Resource().LoadFromBitmap(&picture, ".jpg");
  // Kept for the crop below, since the move leaves photo null.
  TdtpCropBitmap* shown = photo.get();
  doc.ShapeAdd(std::move(photo));
  shown->SetCropRect(shown->FitCropRect());
  auto text = std::make_unique<TdtpTextShape>();
  // Starts 6 below the photo, whose bottom edge is at 10 + 60 = 70.
  text->SetDocBounds(10, 76, 130, 16);
  text->SetFontSizePt(28);
  text->SetFontColor(0x00803020);  // a deep blue ($00BBGGRR)
  text->SetText(u"Happy birthday, Ada!");
  doc.ShapeAdd(std::move(text));
}

}  // namespace orv::test
