#include "panels/io/preview_renderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "effects/effect_defaults.h"
#include "effects/shadow_effect.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/gfx/bitmap32.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "tests/support/engine/xml_text.h"

namespace orv {
namespace {

class PreviewRendering : public ::testing::Test {
protected:
  void SetUp() override { RegisterShapeKinds(); }

  // A green rectangle without outline on the user's page, with a shadow; undo empty.
  TdtpRectangleShape* UserShape() {
    auto shape = std::make_unique<TdtpRectangleShape>();
    shape->SetDocBounds(10, 10, 40, 30);
    shape->SetFillColor(TColorFromBits(0x00FF00));
    shape->SetUseOutline(false);
    shape->AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true);
    TdtpRectangleShape* s = shape.get();
    Doc.CurrentPage()->AddShape(std::move(shape));
    Doc.ClearUndo();
    return s;
  }

  TdtpDocument Doc;
};

// The copy is a shape of the same class on the renderer's page; it renders there, and
// editing it reaches neither the user's shape nor the user's undo.
TEST_F(PreviewRendering, ACopyRendersOnItsOwnPageAndLeavesTheUsersDocument) {
  TdtpRectangleShape* shape = UserShape();
  const std::string before = test::DocumentXml(Doc);
  std::unique_ptr<TBitmap32> picture;
  {
    PreviewRenderer renderer(130);
    TdtpShape& copy = renderer.AddCopy(*shape);
    EXPECT_EQ(copy.ClassName(), "TdtpRectangleShape");
    EXPECT_TRUE(copy.BuiltIn);
    EXPECT_EQ(&renderer.Page(), renderer.Document().CurrentPage());
    copy.SetDocRect({15, 15, 115, 115});
    static_cast<TdtpEffectShape&>(copy).DeleteEffect(0);
    EXPECT_EQ(renderer.Document().UndoCount(), 0);
    picture = renderer.Render(100, 100, 1);
  }
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 102);
  EXPECT_EQ(picture->Height(), 102);
  EXPECT_EQ(picture->Pixel(51, 51) & 0x00FFFFFF, 0x0000FF00u) << std::hex << picture->Pixel(51, 51);
  EXPECT_EQ(AlphaComponent(picture->Pixel(51, 51)), 255);
  EXPECT_EQ(picture->Pixel(3, 3), 0xFFFFFFFFu) << std::hex << picture->Pixel(3, 3) << ": the page outside the copy";
  EXPECT_EQ(test::DocumentXml(Doc), before);
  EXPECT_EQ(Doc.UndoCount(), 0);
  EXPECT_EQ(shape->EffectCount(), 1);
}

// A setter on a copy's effect remembers its value for the next new effect of the
// kind; the renderer puts every start value back when it goes.
TEST_F(PreviewRendering, StartValuesComeBackWhenTheRendererGoes) {
  TdtpRectangleShape* shape = UserShape();
  const float deltaX = EffectStartValues().Shadow.DeltaX;
  {
    PreviewRenderer renderer;
    auto& copy = static_cast<TdtpEffectShape&>(renderer.AddCopy(*shape));
    static_cast<TdtpShadowEffect*>(copy.GetEffects(0))->SetDeltaX(deltaX + 7);
    EXPECT_EQ(EffectStartValues().Shadow.DeltaX, deltaX + 7) << "the setter remembers";
  }
  EXPECT_EQ(EffectStartValues().Shadow.DeltaX, deltaX);
}

}  // namespace
}  // namespace orv
