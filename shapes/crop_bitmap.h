// The program's photo shape: it shows a rectangle of its picture, the crop, scaled to
// fill the shape; the crop may reach outside the picture, which leaves that part of
// the shape empty. Until it has a picture it shows the snap bitmap's placeholder. The
// user picks the crop in the crop dialog (EditCrop) or drags the picture inside the
// shape (MoveCropRect).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/image_shape.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_area.h"

namespace orv {

template <class Owner>
struct TPropertyRow;

class ICropDialog;

// The largest rectangle of the shape's proportions centred in a picture of w x h
// pixels; the whole picture's scale when either side of the shape is 0.
TRect FitCropRect(int32_t pictureWidth, int32_t pictureHeight, float docWidth, float docHeight);

// The crop of picture drawn into paintRect of target, whose width stands for
// outputWidth pixels; the part of the crop outside the picture stays untouched, the
// same scale on both axes. Pixels are copied with their alpha through target's
// resampler. Crops of any values (inverted, or far outside the picture) draw what
// lies inside the picture and never overflow.
void DrawCropped(const TBitmap32& picture, TBitmap32& target, const TRect& cropRect, const TRect& paintRect,
                 int32_t outputWidth);

// The resampler quality (as SetResamplerQuality takes it) the crop is drawn with.
constexpr int64_t kDraftPixels = 500000;
inline int CropResamplerQuality(bool adjusting, bool printing, int64_t picturePixels) {
  if (adjusting) return 2;
  if (printing) return 0;
  return picturePixels >= kDraftPixels ? 2 : 0;
}

class TdtpCropBitmap : public TdtpSnapBitmap, public IImageShape {
public:
  TdtpCropBitmap();
  std::string ClassName() const override { return "TdtpCropBitmap"; }

  TRect CropRect() const override { return FCropRect; }
  double OutputPictureScale(float dpm) const override;
  // One undo group of the four sides. When a step fails, the old crop stays, the
  // group is closed and the error goes on to the caller.
  void SetCropRect(const TRect& rect) override;
  // The same while the user drags the picture inside the shape: redrawn at once.
  void MoveCropRect(const TRect& rect);
  // The largest crop of the shape's proportions centred in the picture; (0, 0, 0, 0)
  // without a picture.
  TRect FitCropRect() override;

  // Quarter turns clockwise (0, 90, 180, 270) the picture was turned from its file.
  // The caller turns the picture itself.
  int32_t ImageRotate() const { return FImageRotate; }
  void SetImageRotate(int32_t value);
  // Turns the picture a quarter clockwise, as one undo step: its pixels, ImageRotate,
  // and the crop fitted anew to the turned picture. Nothing without a picture.
  void TurnPicture();
  const TRect& SecondRect() const { return FSecondRect; }
  void SetSecondRect(const TRect& rect) override { FSecondRect = rect; }
  bool AdaptAspectToImage() const override { return FAdaptAspectToImage; }
  void SetAdaptAspectToImage(bool value) override { FAdaptAspectToImage = value; }
  bool ModifiedEditor() const { return FModifiedEditor; }
  void SetModifiedEditor(bool value) { FModifiedEditor = value; }
  // No picture (decoding it when it is not yet); one that does not decode counts as
  // none, so that a damaged picture draws nothing rather than fail every repaint.
  bool HasNoImage() override;
  int32_t ImageWidth() override;
  int32_t ImageHeight() override;
  TdtpBitmapResource& ImageResource() override { return Resource(); }
  // The file is tried on a scratch resource first: false, and the shape as it was,
  // when it does not decode to a picture, with the reason in LoadError. A picture
  // that arrives is put upright by its EXIF orientation without an undo step of its
  // own: a quarter turn is kept in ImageRotate (a linked file is turned again each
  // time it is read), a mirror in the pixels, which then stay embedded
  // (ModifiedEditor). Reading a shape from XML never looks at EXIF.
  bool LoadImageFile(const std::string& fileName, float widthMM, float heightMM, float dpi) override;
  std::string LoadError() const override { return FLoadError; }

  // The picture-open dialog when there is no picture, then the crop dialog.
  void EditCrop();
  // Loads a picture file the user chose, at the document's render resolution over the
  // image-load divisor, with the shape's proportions kept; raises, and changes
  // nothing, when it does not decode.
  void LoadPictureFile(const std::string& fileName);

  void ImageLoaded(TdtpResource* sender) override;
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override;
  const TPropertyTable<TdtpShape>& Properties() const override;
  static const TPropertyTable<TdtpShape>& ClassProperties();
  bool ExecuteCommand(const TdtpCommand& command) override;
  void BeginEdit() override;
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

private:
  // A side of the crop rectangle as a row; set by name as one side of a new rectangle.
  template <int32_t TRect::*Side>
  static TPropertyRow<TdtpShape> CropSideRow(const char* name);
  void StoreCropRect(const TRect& rect, bool rerender);
  // The crop dialog's margin for the current picture: 20 mm of the shape in picture
  // pixels, at most 236.
  TCropArea CropAreaFor(const TBitmap32& picture) const;
  std::string InitialFolder(bool replacing) const;
  void ReplaceImage(ICropDialog& dialog, TCropArea& area);
  // The pixels a quarter clockwise (direction 1) or back (-1), recorded for undo.
  void TurnPixels(int direction);
  // A picture just read from a file, turned or flipped upright, and what the shape
  // keeps of its turn.
  void UprightLoadedPicture(int orientation);

  TRect FCropRect{};
  int32_t FImageRotate = 0;
  TRect FSecondRect{-1, -1, -1, -1};
  bool FAdaptAspectToImage = false;
  bool FModifiedEditor = false;
  std::string FLoadError;
  // Set while a file's picture is handed over: the load event puts it upright first.
  std::optional<int> FLoadOrientation;
};

}  // namespace orv
