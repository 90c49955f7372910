// A full tree of page-sized groups: one group on the page, each group holding fanout
// groups down to the given number of levels, and each group of the last level a few
// small leaves along the page's diagonal (the one of its place among its siblings, and
// the next ones). Turned, every group is turned by a few degrees, so that each one draws
// through a cache of the whole page. The tests, the benchmarks and the window walk build
// it with the classes they have at hand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/document.h"
#include "engine/shape.h"

namespace orv::test {

struct TGroupTree {
  int Levels = 5;   // levels of groups, the page's group the first
  int Fanout = 10;  // the groups in each group above the last level
  int Leaves = 1;   // the leaves in each group of the last level
  bool Turned = true;
  float PageWidth = 210, PageHeight = 297;

  // 1 + fanout + ... + fanout^(levels - 1), and the leaves below them.
  int64_t Groups() const;
  int64_t LeafCount() const;
};

using TMakeGroup = std::function<std::unique_ptr<TdtpShape>()>;
// A leaf at the rectangle (mm), the k-th of the fanout places along the diagonal.
using TMakeLeaf = std::function<std::unique_ptr<TdtpShape>(float left, float top, float width, float height, int k)>;

// Sets the document's page size and adds the tree to its current page.
void AddGroupTree(TdtpDocument& doc, const TGroupTree& tree, const TMakeGroup& makeGroup, const TMakeLeaf& makeLeaf);

}  // namespace orv::test
