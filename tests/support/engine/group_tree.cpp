/*
 * Builds the tree depth first: each group is filled by recursion before it moves into its parent,
 * and the finished top group goes to the document last. Groups and LeafCount compute the expected
 * sizes without building anything.
 */
#include "tests/support/engine/group_tree.h"

namespace orv::test {

int64_t TGroupTree::Groups() const {
  // Three levels with a fanout of 10 give 1 + 10 + 100 = 111.
  int64_t n = 0, level = 1;
  for (int i = 0; i < Levels; ++i, level *= Fanout) n += level;
  return n;
}

int64_t TGroupTree::LeafCount() const {
  // Three levels, fanout 10 and 2 leaves give 2 * 10 * 10 = 200.
  int64_t last = Leaves;
  for (int i = 1; i < Levels; ++i) last *= Fanout;
  return last;
}

namespace {

// Fills group, the index-th child of its parent at level.
void FillGroup(TdtpShape& group, int index, int level, const TGroupTree& tree, const TMakeGroup& makeGroup,
               const TMakeLeaf& makeLeaf) {
  const float w = tree.PageWidth, h = tree.PageHeight, n = float(tree.Fanout);
  if (level == tree.Levels) {
    for (int j = 0; j < tree.Leaves; ++j) {
      // Wraps around the diagonal: with fanout 10, index 9 and j = 1 give place 0.
      const int k = (index + j) % tree.Fanout;
      // Places are w / (n + 1) apart but leaves only w / (n + 2) wide, so neighbours leave a gap.
      group.AddShape(makeLeaf(w * float(k) / (n + 1), h * float(k) / (n + 1), w / (n + 2), h / (n + 2), k));
    }
    return;
  }
  for (int i = 0; i < tree.Fanout; ++i) {
    std::unique_ptr<TdtpShape> inner = makeGroup();
    inner->SetDocBounds(0, 0, w, h);
    // Siblings get different angles, from 3 degrees up.
    if (tree.Turned) inner->SetDocAngle(float(3 + i));
    FillGroup(*inner, i, level + 1, tree, makeGroup, makeLeaf);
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
  FillGroup(*top, 0, 1, tree, makeGroup, makeLeaf);
  doc.ShapeAdd(std::move(top));
}

}  // namespace orv::test
