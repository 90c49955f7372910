#include "shapes/bitmap_shape.h"

#include <cmath>

#include "engine/document.h"
#include "platform/gfx/transfer.h"
#include "platform/rtl/scope.h"
#include "platform/xml/xml.h"
#include "shapes/corner_handles.h"
#include "shapes/outline_text.h"
#include "shapes/place_holder.h"
#include "shapes/polygon_shape.h"

namespace orv {

// ---- TdtpBitmapShape ------------------------------------------------------------------

TdtpBitmapShape::TdtpBitmapShape() : FResource(std::make_unique<TdtpBitmapResource>()) {
  InsertCursor = -38;  // the cross with a picture
  FResource->OnLoaded = [this](TdtpResource* sender) { ImageLoaded(sender); };
  FResource->OnChanged = [this](TdtpResource* sender) { ImageChanged(sender); };
}

TdtpBitmapShape::~TdtpBitmapShape() {
  // The resource outlives no shape: its events must not reach a shape half destroyed.
  FResource->OnLoaded = nullptr;
  FResource->OnChanged = nullptr;
}

bool TdtpBitmapShape::PictureSize(int32_t& width, int32_t& height) {
  width = height = 0;
  try {
    const TdtpBitmapAccess bitmap = FResource->Bitmap();
    if (!bitmap || bitmap->Empty()) return false;
    width = bitmap->Width();
    height = bitmap->Height();
    return true;
  } catch (const Exception&) {
    // Bytes that do not decode: the shape keeps its size and shows no picture; the
    // error comes up again where the picture is drawn.
    return false;
  }
}

void TdtpBitmapShape::ImageLoaded(TdtpResource*) {
  int32_t w, h;
  if (!PictureSize(w, h)) return;
  SetDocWidth(float(w / kPicturePixelsPerMM));
  SetDocHeight(float(h / kPicturePixelsPerMM));
  LockAspectRatio();
  UpdateShapeTree();
}

void TdtpBitmapShape::TakeProportions(int32_t width, int32_t height) {
  const float a = float(width) * float(height);
  if (a == 0) return;
  const float s = DocWidth() * DocHeight();
  if (s == 0) return;
  const float c = std::sqrt(a / s);  // picture pixels per mm
  const float w = float(width) / c, h = float(height) / c;
  SetDocBounds(DocLeft() + (DocWidth() - w) / 2, DocTop() + (DocHeight() - h) / 2, w, h);
}

void TdtpBitmapShape::ImageChanged(TdtpResource*) { UpdateShape(); }

void TdtpBitmapShape::GetArchiveNames(std::vector<std::string>& list) const {
  TdtpEffectShape::GetArchiveNames(list);
  FResource->AddArchiveName(list);
}

void TdtpBitmapShape::SetDocument(TdtpDocument* document) {
  TdtpEffectShape::SetDocument(document);
  FResource->SetDocument(document);
}

int TdtpBitmapShape::GetResourceStorage() const { return static_cast<int>(FResource->Storage()); }

void TdtpBitmapShape::SetResourceStorage(int kind) {
  if (kind >= rsNone && kind <= rsEmbedded) FResource->SetStorage(static_cast<TdtpResourceStorage>(kind));
}

void TdtpBitmapShape::Paint(TBitmap32& bitmap, TDeviceContext& device) {
  FResource->BeginAccess();
  TScopeExit end([this] { FResource->EndAccess(); });
  const TdtpBitmapAccess picture = device.Preview ? FResource->PreviewBitmap() : FResource->Bitmap();
  if (!picture || picture->Empty()) return;
  const TRect dst{device.PaintX(0), device.PaintY(0), device.PaintX(DocWidth()), device.PaintY(DocHeight())};
  // Layered, not painted: a plain blend keeps the target's alpha, so on a transparent
  // ground (the cache of a turned or translucent shape or of one with effects, a shape
  // drawn as an icon) none of the picture would show. Onto an opaque page both give the
  // same pixels. The mode is the picture's own drawing state, set under the lock above.
  picture->SetCombineMode(cmMerge);
  StretchTransferWithDstResampler(bitmap, dst, bitmap.BoundsRect(), *picture, picture->BoundsRect(), nullptr,
                                  dmBlend);
}

// The picture is a resource with its own XML form; the shape adds no rows.
void TdtpBitmapShape::ReadShapeXml(TXmlNode node) {
  TdtpEffectShape::ReadShapeXml(node);
  if (!node) return;
  if (TXmlNode image = node.NodeByName("Image")) FResource->ReadResourceXml(image);
}

void TdtpBitmapShape::WriteShapeXml(TXmlNode node) {
  TdtpEffectShape::WriteShapeXml(node);
  if (!node) return;
  FResource->WriteResourceXml(node.NodeNew("Image"));
}

// ---- TdtpSnapBitmap -----------------------------------------------------------------------

TdtpSnapBitmap::TdtpSnapBitmap() {
  auto text = std::make_unique<TdtpPolygonMemo>();
  text->SetFontSizePt(8);
  text->SetFontName("Tahoma");
  AddPlaceHolderParts(*this, 120, 80, std::move(text));
}

void TdtpSnapBitmap::ShowPlaceholder(bool visible) {
  for (int i = 0; i < 2; ++i)
    if (TdtpShape* part = GetShapes(i)) part->SetVisible(visible);
}

TdtpTextBaseShape* TdtpSnapBitmap::GetPlaceholderMemo() const {
  TdtpShape* part = GetShapes(1);
  return part && part->BuiltIn ? dynamic_cast<TdtpTextBaseShape*>(part) : nullptr;
}

bool TdtpSnapBitmap::FindShapeAt(TPoint p, TdtpShape*& shape) {
  if (!TdtpBitmapShape::FindShapeAt(p, shape)) return false;
  shape = this;
  return true;
}

void TdtpSnapBitmap::ImageLoaded(TdtpResource*) {
  int32_t w, h;
  const bool has = PictureSize(w, h);
  ShowPlaceholder(!has);
  if (!has || float(w) * float(h) == 0 || DocWidth() * DocHeight() == 0) return;
  TakeProportions(w, h);
  LockAspectRatio();
  UpdateShapeTree();
}

// ---- TdtpProjectiveBitmap -------------------------------------------------------------------

TdtpProjectiveBitmap::TdtpProjectiveBitmap() {
  FDocWidth = 40;
  FDocHeight = 30;
  FPoints = {TFloatPoint{0, 0}, TFloatPoint{40, 0}, TFloatPoint{0, 30}, TFloatPoint{40, 30}};
}

TFloatPoint TdtpProjectiveBitmap::GetPoints(int index) const {
  return index >= 0 && index < 4 ? FPoints[size_t(index)] : TFloatPoint{0, 0};
}

void TdtpProjectiveBitmap::SetPoints(int index, TFloatPoint value) {
  if (index < 0 || index > 3) return;
  FPoints[size_t(index)] = value;
  Invalidate();
  PointsChanged();
  UpdateShapeTree();
  Changed();
}

void TdtpProjectiveBitmap::UpdateHandles() { SetCornerHandles(*this, FPoints); }

void TdtpProjectiveBitmap::ApplyTracking() {
  int index;
  TFloatPoint position;
  if (TrackedCorner(*this, index, position)) {
    Invalidate();
    SetPoints(index, position);
    return;
  }
  TdtpBitmapShape::ApplyTracking();
}

void TdtpProjectiveBitmap::DoSetSize(float width, float height) {
  float fx, fy;
  ResizeFactors(*this, width, height, fx, fy);
  TdtpBitmapShape::DoSetSize(width, height);
  if (fx == 1 && fy == 1) return;
  Invalidate();
  ScaleCorners(FPoints, fx, fy);
  PointsChanged();
  Changed();
}

void TdtpProjectiveBitmap::ReadShapeXml(TXmlNode node) {
  TdtpBitmapShape::ReadShapeXml(node);
  ReadCorners(node, FPoints);
}

void TdtpProjectiveBitmap::WriteShapeXml(TXmlNode node) {
  WriteCorners(node, FPoints);
  TdtpBitmapShape::WriteShapeXml(node);
}

}  // namespace orv
