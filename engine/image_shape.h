// What the document asks of the photo shape it makes by class name when an image file
// is dropped on a page. The document does not link the shape kinds: it creates
// "TdtpCropBitmap" through the class registry and reaches it through this interface,
// which the crop bitmap implements (the name, tag, locks, caching and aspect lock are
// the shape base's own).
#pragma once

#include <string>

#include "engine/shape.h"
#include "platform/gfx/geometry.h"

namespace orv {

class TdtpBitmapResource;

// The class the document makes for an inserted image.
inline constexpr const char* CropBitmapClassName = "TdtpCropBitmap";

class IImageShape {
public:
  virtual ~IImageShape() = default;

  // Loads the file into a scratch resource of the shape's own storage kind (target size
  // in mm and resolution as the resource's LoadFromFile takes them); only when that
  // decodes to a picture does the shape's resource take the new bytes, so that the load
  // event sizes and crops the shape. False, and the shape exactly as it was (picture,
  // crop, size, undo records), when the file cannot be read or decoded; nothing raises.
  virtual bool LoadImageFile(const std::string& fileName, float widthMM, float heightMM, float dpi) = 0;
  // Why the last LoadImageFile gave false, in the reader's words ("Unknown picture
  // format", "Damaged JPEG picture: ..."); empty after one that succeeded.
  virtual std::string LoadError() const = 0;

  // True when the resource has no picture (decoding on demand; a picture that fails to
  // decode counts as none).
  virtual bool HasNoImage() = 0;
  // The decoded picture's size in pixels; (0, 0) without one.
  virtual int32_t ImageWidth() = 0;
  virtual int32_t ImageHeight() = 0;

  // The part of the picture shown, in picture pixels. SetCropRect records for undo; on
  // a failure it keeps the old rectangle and lets the error through.
  virtual TRect CropRect() const = 0;
  virtual void SetCropRect(const TRect& rect) = 0;
  // The largest rectangle of the shape's proportions centred in the picture;
  // (0, 0, 0, 0) without a picture.
  virtual TRect FitCropRect() = 0;

  virtual void SetSecondRect(const TRect& rect) = 0;
  virtual bool AdaptAspectToImage() const = 0;
  virtual void SetAdaptAspectToImage(bool value) = 0;

  virtual TdtpBitmapResource& ImageResource() = 0;

  // Output pixels per pixel of the picture when the shape is drawn at dpm (output pixels
  // per millimetre), for an output that decodes the picture no larger than that; 0 when
  // the shape draws from the picture at its ordinary size only.
  virtual double OutputPictureScale(float /*dpm*/) const { return 0; }
};

// The image interface of a shape, nullptr for shapes that are no crop bitmap.
inline IImageShape* AsImageShape(TdtpShape* shape) { return dynamic_cast<IImageShape*>(shape); }

}  // namespace orv
