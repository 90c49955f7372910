#include "tests/support/engine/group_tree.h"

namespace orv::test {

int64_t GroupTreeGroups(const TGroupTree& tree) {
  int64_t n = 0, level = 1;
  for (int i = 0; i < tree.Levels; ++i, level *= tree.Fanout) n += level;
  return n;
}

namespace {

void FillGroup(TdtpShape& group, int level, const TGroupTree& tree, const TMakeGroup& makeGroup,
               const TMakeLeaf& makeLeaf) {
  const float w = tree.PageWidth, h = tree.PageHeight;
  for (int i = 0; i < tree.Fanout; ++i) {
    if (level == tree.Levels) {
      const float n = float(tree.Fanout);
      group.AddShape(makeLeaf(w * float(i) / (n + 1), h * float(i) / (n + 1), w / (n + 2), h / (n + 2), i));
      continue;
    }
    std::unique_ptr<TdtpShape> inner = makeGroup();
    inner->SetDocBounds(0, 0, w, h);
    if (tree.Turned) inner->SetDocAngle(float(3 + i));
    FillGroup(*inner, level + 1, tree, makeGroup, makeLeaf);
    group.AddShape(std::move(inner));
  }
}

}  // namespace

void AddGroupTree(TdtpDocument& doc, const TGroupTree& tree, const TMakeGroup& makeGroup, const TMakeLeaf& makeLeaf) {
  doc.SetDefaultPageWidth(tree.PageWidth);
  doc.SetDefaultPageHeight(tree.PageHeight);
  std::unique_ptr<TdtpShape> top = makeGroup();
  top->SetDocBounds(0, 0, tree.PageWidth, tree.PageHeight);
  if (tree.Turned) top->SetDocAngle(2);
  FillGroup(*top, 2, tree, makeGroup, makeLeaf);
  doc.ShapeAdd(std::move(top));
}

}  // namespace orv::test
