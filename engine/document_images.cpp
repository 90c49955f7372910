// Image files dropped on the current page become crop bitmaps named after their kind:
// a frame on top covering the page, a background at the bottom, photos and cliparts
// between them sized from their pixels. A drop onto a picture of the same kind (or onto
// another shape when a frame or background exists) replaces only the picture.
//
// A file that gives no picture changes nothing: the shapes load into a scratch resource
// and take the new bytes only once they decode, so a replaced picture is never lost.
#include <cmath>
#include <memory>

#include "engine/document.h"
#include "engine/handles.h"
#include "engine/image_shape.h"
#include "engine/page.h"
#include "engine/shape_registry.h"
#include "engine/shape_roles.h"
#include "platform/rtl/stream.h"

namespace orv {

namespace {

constexpr int32_t InsertedImageTag = 1450;  // how the application recognises dropped images
constexpr const char* KindPhoto = "Photo";
constexpr const char* KindClipart = "Clipart";
constexpr const char* KindFrame = "Frame";
constexpr const char* KindBackground = kBackgroundName;

struct TPageImages {
  int FrameIndex = -1;       // the last shape named "Frame"
  int BackgroundIndex = -1;  // the last background
  int PhotoCount = 0;
};

TPageImages ScanPage(const TdtpPage& page) {
  TPageImages found;
  for (int i = 0; i < page.GetShapeCount(); ++i) {
    const std::string& name = page.GetShapes(i)->Name();
    if (name == KindFrame) found.FrameIndex = i;
    else if (name == KindBackground) found.BackgroundIndex = i;
    else if (name == KindPhoto) ++found.PhotoCount;
  }
  return found;
}

// Frames and backgrounds are part of the page's layout: selectable (to reach their
// picture) but never moved, resized or turned by the mouse.
void LockInPlace(TdtpShape& shape) {
  shape.SetAllowSelect(true);
  shape.AllowResize = false;
  shape.AllowMove = false;
  shape.AllowRotate = false;
}

void FitCrop(TdtpShape& shape, IImageShape& image) {
  image.SetCropRect(image.FitCropRect());
  shape.LockAspectRatio();
}

}  // namespace

bool TdtpDocument::InsertImageOfKind(const std::string& fileName, TPoint screenPoint, const std::string& kind,
                                     bool replace, int divisor, std::string* failure) {
  if (failure) failure->clear();
  TdtpPage* page = CurrentPage();
  if (!page) return false;
  if (divisor < 1 || divisor > 4) divisor = 1;
  const TPageImages found = ScanPage(*page);
  const bool hasFrame = found.FrameIndex >= 0, hasBackground = found.BackgroundIndex >= 0;
  const float pageWidth = page->DocWidth(), pageHeight = page->DocHeight();
  const float renderDpi = RenderDPI();
  const float loadDpi = renderDpi * 2 / static_cast<float>(divisor);

  const TPoint client = ScreenToClient(screenPoint);
  uint8_t hitKind = hkNone;
  TdtpShape* hit = HitTest(client, hitKind);

  // Replaces the picture of an image shape already on the page; its rectangle stays
  // when keepRect. Nothing changes when the file gives no picture, nor is anything
  // recorded: the shape's former state goes to the undo list only once the new picture
  // is in, ahead of every step that follows it.
  auto replacePicture = [&](TdtpShape& shape, bool keepRect) {
    IImageShape* image = AsImageShape(&shape);
    if (!image) return false;
    const TFloatRect rect = shape.GetDocRect();
    std::unique_ptr<TMemoryStream> former;
    if (shape.UndoEnabled() || shape.RedoRecording()) former = shape.ReplaceState();
    if (!image->LoadImageFile(fileName, pageWidth, pageHeight, loadDpi)) {
      if (failure) *failure = image->LoadError();
      return false;
    }
    shape.AddReplaceUndo(std::move(former));
    image->SetSecondRect({-1, -1, -1, -1});
    if (keepRect) shape.SetDocRect(rect);
    return true;
  };

  const bool bodyHit = hit && hitKind == hkBody && replace;
  if (bodyHit) {
    if (IImageShape* image = AsImageShape(hit)) {
      if (hit->Name() != kind) {
        if (kind == KindFrame && found.FrameIndex >= 1)
          return replacePicture(*page->GetShapes(found.FrameIndex), true);
        if (kind == KindBackground && hasBackground)
          return replacePicture(*page->GetShapes(found.BackgroundIndex), true);
      } else {
        if (!replacePicture(*hit, kind != KindClipart)) return false;
        FitCrop(*hit, *image);
        return true;
      }
    }
  }

  // A new crop bitmap.
  const TFloatPoint at = page->ScreenToLocal({static_cast<float>(client.X), static_cast<float>(client.Y)});
  std::unique_ptr<TdtpShape> created = CreateShapeOfClass(CropBitmapClassName);
  IImageShape* image = AsImageShape(created.get());
  if (!image) return false;
  TdtpShape& shape = *created;
  shape.SetTag(InsertedImageTag);
  const bool isFrame = kind == KindFrame, isBackground = kind == KindBackground;
  image->SetAdaptAspectToImage((found.PhotoCount > 0 && !isFrame && !isBackground) || kind == KindClipart ||
                               (hasBackground && kind == KindPhoto));
  shape.SetPreserveAspect(true);
  image->SetSecondRect({-1, -1, -1, -1});
  if (!image->LoadImageFile(fileName, pageWidth, pageHeight, loadDpi)) {
    if (failure) *failure = image->LoadError();
    return false;
  }
  shape.MoveTo(at.X, at.Y);
  shape.SetName(kind);

  const float w = static_cast<float>(image->ImageWidth()), h = static_cast<float>(image->ImageHeight());
  // Photos after the first and cliparts: the picture's share of the page area depends
  // only on the render resolution, wherever the picture's own size lies.
  auto sizeFromPixels = [&] {
    if (shape.DocLeft() < 0) shape.MoveTo(pageWidth / 8, pageHeight / 8);
    const float pageArea = pageHeight * pageWidth;
    if (w <= 0 || h <= 0 || pageArea <= 0 || renderDpi <= 0) return;
    const float s = std::sqrt(w * h / pageArea) / 4;
    shape.ResizeTo(w / renderDpi * 25.4f / s, h / renderDpi * 25.4f / s);
  };
  const int belowFrame = hasFrame ? page->GetShapeCount() - 1 : page->GetShapeCount();

  // Frames and backgrounds take the page: their crop is fitted to it, not to the size
  // the shape had when its picture arrived, which would stretch a part of the picture.
  if (isFrame) {
    shape.SetDocBounds(0, 0, pageWidth, pageHeight);
    FitCrop(shape, *image);
    if (hasFrame) ShapeRemove(page->GetShapes(found.FrameIndex));
    LockInPlace(shape);
    ShapeAdd(std::move(created));
  } else if (isBackground) {
    LockInPlace(shape);
    shape.SetDocBounds(0, 0, pageWidth, pageHeight);
    FitCrop(shape, *image);
    ShapeInsert(0, std::move(created));
    if (!bodyHit) {
      shape.SetAlwaysCache(true);
      shape.Rerender();
    }
  } else if (kind == KindClipart) {
    sizeFromPixels();
    ShapeInsert(page->GetShapeCount(), std::move(created));
  } else if (found.PhotoCount > 0 || hasBackground) {
    sizeFromPixels();
    ShapeInsert(belowFrame, std::move(created));
  } else {
    // The first photo: at its size at the render resolution in the page's corner, or
    // the whole page when the picture, at the resolution it was decoded for, would not
    // fit on it.
    const float shownDpi = renderDpi / static_cast<float>(divisor);
    if (pageWidth <= w / shownDpi * 25.4f || pageHeight <= h / shownDpi * 25.4f)
      shape.SetDocBounds(0, 0, pageWidth, pageHeight);
    else
      shape.SetDocBounds(0, 0, w / renderDpi * 25.4f, h / renderDpi * 25.4f);
    FitCrop(shape, *image);
    ShapeInsert(belowFrame, std::move(created));
  }
  return true;
}

}  // namespace orv
