/*
 * Checks grouping and ungrouping on a document page: which shapes move, in what order and to which
 * index, and how undo, drawing and margins follow. The page tests share a fixture with a fresh
 * document of nine named shapes; they select by page index, call the document's or the group's own
 * operation, then compare names, geometry, pixels or XML. The last test needs no page and covers
 * creating shapes by class name.
 */
#include "shapes/group_shape.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/io/xml_factory.h"
#include "engine/shape_registry.h"
#include "shapes/shape_kinds.h"
#include "tests/support/compare.h"
#include "tests/support/effects/effects.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/engine/xml_text.h"

namespace orv {
namespace {

class GroupPage : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterShapeKinds();
    test::RegisterTestEffects();
    // Shape i spans 10i to 10i + 8 across and 5 to 11 down, so s7 covers 70 to 78.
    for (int i = 0; i < 9; ++i) doc.ShapeAdd(test::MakeShape(float(10 * i), 5, 8, 6, "s" + std::to_string(i)));
    // Drops the steps recorded by the adds, so undoing everything in a test stops at the nine
    // shapes.
    doc.ClearUndo();
  }
  // Replaces the selection. Indices are page positions at the time of the call, so they shift once
  // a shape is inserted or grouped.
  void Select(std::initializer_list<int> indices) {
    doc.ClearSelection();
    for (int i : indices) doc.GetShapes(i)->SetSelected(true);
  }
  // Lists direct children in index order with a space after each name, hence the trailing space in
  // the expected strings.
  std::string Names(const TdtpShape& parent) const {
    std::string out;
    for (int i = 0; i < parent.GetShapeCount(); ++i) out += parent.GetShapes(i)->Name() + " ";
    return out;
  }

  TdtpDocument doc;
};

TEST_F(GroupPage, TheDocumentsGroupIsAnEffectShapeWithItsChildrenInPageOrder) {
  Select({2, 5, 7});
  doc.GroupSelection();
  auto* group = dynamic_cast<TdtpGroupShape*>(doc.GetShapes(2));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Names(*group), "s2 s5 s7 ");
  EXPECT_TRUE(group->Selected());
  EXPECT_EQ(doc.FocusedShape(), group);
  // The union of the children: left of s2 is 20, right of s7 is 70 + 8 = 78.
  EXPECT_EQ(group->GetDocRect(), (TFloatRect{20, 5, 78, 11}));
  // Three of nine shapes left the page and one group came: 9 - 3 + 1 = 7.
  EXPECT_EQ(doc.ShapeCount(), 7);
}

TEST_F(GroupPage, ASelectedGroupTakesTheOthersButNeverItself) {
  auto created = std::make_unique<TdtpGroupShape>();
  TdtpGroupShape* group = created.get();
  doc.ShapeInsert(3, std::move(created));  // s0 s1 s2 group s3 ...
  // With the group at index 3, index 6 is now s5, and the group itself is part of the selection.
  Select({1, 3, 6});
  group->GroupSelectedShapes();
  EXPECT_EQ(group->Parent(), doc.CurrentPage());
  EXPECT_EQ(Names(*group), "s1 s5 ");
  // The group slid from index 3 to 2 because s1, which stood before it, moved inside.
  EXPECT_EQ(doc.GetShapes(2), group);  // s0 s2 group s3 ...
  TdtpGroupShape detached;
  detached.GroupSelectedShapes();  // no document: nothing
  EXPECT_EQ(detached.GetShapeCount(), 0);
}

TEST_F(GroupPage, UngroupingPutsEachChildBackWhereItStoodTurnedByTheGroup) {
  Select({4});
  doc.GroupSelection();
  auto* group = dynamic_cast<TdtpGroupShape*>(doc.GetShapes(4));
  ASSERT_NE(group, nullptr);
  TdtpShape* child = group->GetShapes(0);
  child->SetDocAngle(10);
  // Off the group's origin, so that the group's turn also shifts the child's position and not just
  // its angle.
  child->MoveTo(2, 1);
  child->SetAllowSelect(false);
  group->SetDocAngle(30);
  // Taken before ungrouping, as the child's parent and angle change there while this page position
  // must not.
  const TFloatPoint where = child->LocalToDoc({0, 0});

  group->Ungroup();
  EXPECT_EQ(group->GetShapeCount(), 0);
  // The group's own Ungroup leaves the emptied group on the page.
  EXPECT_EQ(doc.GetShapes(4), group);
  EXPECT_EQ(doc.GetShapes(5), child);  // right after the group
  // The child's 10 degrees plus the group's 30.
  EXPECT_NEAR(child->DocAngle(), 40, 1e-4);
  const TFloatPoint now = child->LocalToDoc({0, 0});
  EXPECT_NEAR(now.X, where.X, 1e-4);
  EXPECT_NEAR(now.Y, where.Y, 1e-4);
  EXPECT_TRUE(child->AllowSelect());
  EXPECT_TRUE(child->Selected());
}

TEST_F(GroupPage, GroupAndUngroupUndoToTheStartXml) {
  const std::string start = test::DocumentXml(doc);
  Select({2, 5, 7});
  doc.GroupSelection();
  doc.GetShapes(2)->SetDocAngle(30);
  static_cast<TdtpGroupShape*>(doc.GetShapes(2))->AddEffect(std::make_unique<test::TestPaintEffect>());
  const std::string grouped = test::DocumentXml(doc);
  doc.UngroupSelection();
  // Unlike the group's own Ungroup, the document's leaves no group behind; the children take its
  // place at index 2, ahead of s3.
  EXPECT_EQ(Names(*doc.CurrentPage()), "s0 s1 s2 s5 s7 s3 s4 s6 s8 ");
  doc.Undo();
  // One undo step restores the group along with its angle and effect.
  EXPECT_EQ(test::DocumentXml(doc), grouped);
  while (doc.UndoCount() > 0) doc.Undo();
  EXPECT_EQ(test::DocumentXml(doc), start);
}

TEST_F(GroupPage, AGroupsEffectActsOnItsRenderedChildren) {
  auto group = std::make_unique<TdtpGroupShape>();
  group->SetDocBounds(0, 0, 20, 10);
  group->AddShape(test::MakeFill(0, 0, 10, 10, 0xFFFF0000));
  group->AddShape(test::MakeFill(10, 0, 10, 10, 0xFF0000FF));
  const auto plain = test::RenderShape(*group);
  EXPECT_EQ(plain->Pixel(5, 10), 0xFFFF0000u);
  EXPECT_EQ(plain->Pixel(35, 10), 0xFF0000FFu);

  auto mask = std::make_unique<test::TestMaskEffect>();  // the left half transparent
  group->AddEffect(std::move(mask));
  const auto masked = test::RenderShape(*group);
  ASSERT_TRUE(group->HasCache());
  EXPECT_EQ(AlphaComponent(masked->Pixel(5, 10)), 0);
  EXPECT_EQ(masked->Pixel(35, 10), 0xFF0000FFu);
}

TEST_F(GroupPage, AGroupsMarginsAndCacheFollowItsChildrenAsTheyComeAndGo) {
  auto child = std::make_unique<TdtpEffectShape>();
  child->SetDocBounds(0, 0, 10, 10);
  auto paint = std::make_unique<test::TestPaintEffect>();
  paint->SetBlur(2);
  test::TestPaintEffect::StartBlur = 0;
  child->AddEffect(std::move(paint));
  auto group = std::make_unique<TdtpGroupShape>();
  TdtpGroupShape* g = group.get();
  g->AddShape(test::MakeShape(20, 0, 10, 10));
  g->AddShape(std::move(child));
  g->FitToChildren();
  doc.ShapeAdd(std::move(group));
  EXPECT_EQ(g->CurbLeft(), 2);

  // Read back, the group's margins are those of its children as read, not as blank.
  const std::string xml = test::ShapeXml(*g);
  auto copy = CreateShapeOfClass("TdtpGroupShape");
  auto text = CreateXmlDocument("shape");
  text->ReadFromString(xml);
  copy->ReadShapeXml(text->Root());
  EXPECT_EQ(copy->CurbLeft(), 2);

  g->SetDocAngle(30);  // drawn through its cache
  TBitmap32 target(200, 100);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = 2;
  g->Render(target, {0, 0, 100, 50}, device, false);
  ASSERT_TRUE(g->CacheValid());
  // Index 1 is the child with the blur, added second; the plain shape that stays needs no margin.
  g->DeleteShape(1);
  EXPECT_FALSE(g->CacheValid());  // it showed the child
  EXPECT_EQ(g->CurbLeft(), 0);
}

TEST(ShapeKinds, RegistrationMakesGroupsAndEffectShapesReadBackAsThemselves) {
  RegisterShapeKinds();
  RegisterShapeKinds();  // once
  for (const char* name : {"TdtpEffectShape", "TdtpGroupShape"})
    EXPECT_EQ(CreateShapeOfClass(name)->ClassName(), name);
  // A matching class name alone would not prove the C++ type, so the cast checks it.
  EXPECT_NE(dynamic_cast<TdtpGroupShape*>(CreateShapeOfClass("TdtpGroupShape").get()), nullptr);
}

}  // namespace
}  // namespace orv
