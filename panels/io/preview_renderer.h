// The small pictures of a look (a style, a gradient preset, an object): a copy of a
// shape on a page of its own, in a document of its own with undo off, rendered to a
// bitmap. Setting a property of an effect remembers it as the start value of the next
// new effect of that kind; the copies here are not the user's, so the start values are
// put back as they were when the renderer goes.
#pragma once

#include <memory>

#include "effects/effect_defaults.h"
#include "engine/device_context.h"

namespace orv {

class TBitmap32;
class TdtpDocument;
class TdtpPage;
class TdtpShape;

class PreviewRenderer {
public:
  // A square page of that many millimetres.
  explicit PreviewRenderer(float pageMm = 130);
  ~PreviewRenderer();
  PreviewRenderer(const PreviewRenderer&) = delete;
  PreviewRenderer& operator=(const PreviewRenderer&) = delete;

  // A copy of the shape (its class, marked built in, geometry, properties, effects and
  // their pictures) added to the page; the page owns it.
  TdtpShape& AddCopy(const TdtpShape& shape);
  // A shape made by the caller, added to the page.
  TdtpShape& Add(std::unique_ptr<TdtpShape> shape);
  TdtpDocument& Document() { return *FDocument; }
  TdtpPage& Page();

  // The page rendered at width x height pixels plus margin on every side; nullptr when
  // the page renders to nothing.
  std::unique_ptr<TBitmap32> Render(int width = 100, int height = 100, int margin = 1,
                                    TDeviceType device = dtPrinter);

private:
  TEffectStartValues FStartValues;
  std::unique_ptr<TdtpDocument> FDocument;
};

}  // namespace orv
