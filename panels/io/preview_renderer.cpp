/*
 * Renders shapes in a private document while leaving the shared effect start values as they were.
 * The constructor saves those values, Add and AddCopy fill the page, Render draws it, and the
 * destructor restores them, so changes made to the start values during the renderer's life are
 * lost.
 */
#include "panels/io/preview_renderer.h"

#include "engine/document.h"
#include "engine/page.h"
#include "engine/shape_registry.h"
#include "platform/gfx/bitmap32.h"

namespace orv {

PreviewRenderer::PreviewRenderer(float pageMm)
    : FStartValues(EffectStartValues()), FDocument(std::make_unique<TdtpDocument>()) {
  FDocument->SetUndoEnabled(false);
  FDocument->SetPageWidth(pageMm);
  FDocument->SetPageHeight(pageMm);
}

PreviewRenderer::~PreviewRenderer() {
  // The document goes first, so that the restore is the last write to the start values.
  FDocument.reset();
  EffectStartValues() = FStartValues;
}

TdtpPage& PreviewRenderer::Page() { return *FDocument->CurrentPage(); }

TdtpShape& PreviewRenderer::Add(std::unique_ptr<TdtpShape> shape) {
  TdtpShape& added = *shape;
  Page().AddShape(std::move(shape));
  return added;
}

TdtpShape& PreviewRenderer::AddCopy(const TdtpShape& shape) {
  std::unique_ptr<TdtpShape> copy = CreateShapeOfClass(shape.ClassName());
  copy->BuiltIn = true;
  TdtpShape& added = Add(std::move(copy));
  added.ShapeFromBlob(shape.ShapeToBlob());
  return added;
}

std::unique_ptr<TBitmap32> PreviewRenderer::Render(int width, int height, int margin, TDeviceType device) {
  return Page().RenderToBitmap(width, height, margin, device);
}

}  // namespace orv
