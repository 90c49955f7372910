// The photo shapes: a picture held in the shape's own image resource, stretched over
// its rectangle. The plain kind takes the picture's size at 150 dpi; the snap kind
// shows a "Place image here" placeholder until it has a picture and then takes the
// picture's proportions with its own area and centre; the projective kind carries four
// corner points that the user moves with handles.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_shape.h"
#include "engine/device_context.h"
#include "engine/resources/bitmap_resource.h"

namespace orv {

class TdtpTextBaseShape;

// Pictures that give a shape its size are taken at 150 dpi.
constexpr double kPicturePixelsPerMM = Dpm150;

class TdtpBitmapShape : public TdtpEffectShape {
public:
  TdtpBitmapShape();
  ~TdtpBitmapShape() override;

  std::string ClassName() const override { return "TdtpBitmapShape"; }
  TdtpBitmapResource& Resource() const { return *FResource; }

  // The resource's load event: a plain bitmap shape takes the picture's size.
  virtual void ImageLoaded(TdtpResource* sender);
  // The resource's change event: the shape is drawn again.
  virtual void ImageChanged(TdtpResource* sender);

  void GetArchiveNames(std::vector<std::string>& list) const override;
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override;
  void SetDocument(TdtpDocument* document) override;
  int GetResourceStorage() const override;
  void SetResourceStorage(int kind) override;
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

protected:
  // The picture's size in pixels; false without a picture. A picture that does not
  // decode counts as none here: the load event must never lose the shape.
  bool PictureSize(int32_t& width, int32_t& height);
  // The shape takes the picture's proportions with its former area, about its centre.
  void TakeProportions(int32_t width, int32_t height);

private:
  std::unique_ptr<TdtpBitmapResource> FResource;
};

class TdtpSnapBitmap : public TdtpBitmapShape {
public:
  TdtpSnapBitmap();
  std::string ClassName() const override { return "TdtpSnapBitmap"; }

  void ShowPlaceholder(bool visible);
  // The text of the placeholder (its second built-in part), through which the program
  // gives an empty photo its translated words and font; nullptr when the shape has no
  // such part.
  TdtpTextBaseShape* GetPlaceholderMemo() const;
  // A hit on the placeholder's parts is a hit on the snap bitmap.
  bool FindShapeAt(TPoint p, TdtpShape*& shape) override;
  void ImageLoaded(TdtpResource* sender) override;
};

class TdtpProjectiveBitmap : public TdtpBitmapShape {
public:
  TdtpProjectiveBitmap();
  std::string ClassName() const override { return "TdtpProjectiveBitmap"; }

  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, in local mm; (0, 0) for
  // any other index, which SetPoints ignores. Not recorded for undo.
  TFloatPoint GetPoints(int index) const;
  void SetPoints(int index, TFloatPoint value);
  // Called after every change of the points; the picture is not warped by them.
  virtual void PointsChanged() {}

  void UpdateHandles() override;
  void ApplyTracking() override;
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

protected:
  void DoSetSize(float width, float height) override;

private:
  std::array<TFloatPoint, 4> FPoints{};
};

}  // namespace orv
