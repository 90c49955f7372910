// The saved objects of data/objects/: three shapes with their effects, each written by
// the program's own object writer as an ".oro" beside its 230 x 230 ".jpg" preview.
// `objects_content <data folder>`.
#include <cstdio>
#include <memory>

#include "app/io/style_reader.h"
#include "effects/effect_shape.h"
#include "effects/filter_effects.h"
#include "effects/shadow_effect.h"
#include "engine/document.h"
#include "engine/page.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "tools/content/content_kit.h"

using namespace orv;

namespace {

// TColor is $00BBGGRR.
constexpr TColor Bgr(int r, int g, int b) { return TColor((b << 16) | (g << 8) | r); }

// Gives the shape its bounds and hands ownership to the document's current page. The returned
// pointer is only borrowed, so it must not be deleted or used after the document is gone.
template <class T> T* Place(TdtpDocument& doc, float width, float height) {
  auto owned = std::make_unique<T>();
  owned->SetDocBounds(10, 10, width, height);
  // Taken before the move, which leaves owned empty.
  T* shape = owned.get();
  doc.CurrentPage()->AddShape(std::move(owned));
  return shape;
}

// Uses one distance for both axes, so the shadow is offset diagonally. The cast is unchecked: the
// class asked for and the type cast to must stay the same.
void Shadow(TdtpEffectShape& shape, float distance) {
  auto* shadow = static_cast<TdtpShadowEffect*>(shape.AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true));
  shadow->SetDeltaX(distance);
  shadow->SetDeltaY(distance);
  shadow->SetBlur(2);
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = content::OutputFolder(argc, argv, "objects");
  RegisterShapeKinds();
  TdtpDocument doc;
  // Switched off before the first shape is placed, since nothing built here is ever undone.
  doc.DisableUndo();

  auto* star = Place<TdtpStarShape>(doc, 60, 60);
  star->SetName("Gold star");
  // Bgr takes red first but packs it lowest: 240, 190, 40 becomes 0x28BEF0.
  star->SetFillColor(Bgr(240, 190, 40));
  star->SetOutlineColor(Bgr(150, 100, 10));
  star->SetOutlineWidth(0.8f);
  Shadow(*star, 2);

  auto* label = Place<TdtpRoundRectShape>(doc, 90, 40);
  label->SetName("Label");
  label->SetFillColor(Bgr(200, 40, 60));
  label->SetUseOutline(false);
  // The returned effect is not used, so the bevel keeps the settings it was created with.
  label->AddEffectOfClass(EffectClassOf<TdtpBevelEffect>(), true);
  Shadow(*label, 1.5f);

  auto* badge = Place<TdtpEllipseShape>(doc, 50, 50);
  badge->SetName("Badge");
  badge->SetFillColor(Bgr(40, 120, 200));
  badge->SetOutlineColor(Bgr(250, 250, 250));
  badge->SetOutlineWidth(2.5f);
  Shadow(*badge, 2);

  // The three shape types meet here as TdtpShape pointers, which lets one loop save them all. The
  // pointers are borrowed from doc, which must outlive the loop.
  const struct {
    TdtpShape* Shape;
    const char* Name;
  } objects[] = {{star, "gold star.oro"}, {label, "label.oro"}, {badge, "badge.oro"}};
  for (const auto& o : objects) {
    WriteObjectFiles(*o.Shape, (folder / o.Name).string());
    std::printf("%s\n", (folder / o.Name).string().c_str());
  }
  return 0;
}
