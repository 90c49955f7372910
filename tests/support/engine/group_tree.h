// A full tree of page-sized groups: one group on the page, each group holding fanout
// groups down to the given number of levels, and each group of the last level fanout
// small leaves along the page's diagonal. Turned, every group is turned by a few
// degrees, so that each one draws through a cache of the whole page. The tests, the
// benchmarks and the window walk build it with the classes they have at hand.
#pragma once

#include <functional>
#include <memory>

#include "engine/document.h"
#include "engine/shape.h"

namespace orv::test {

struct TGroupTree {
  int Levels = 5;  // the page's group is level 1
  int Fanout = 10;
  bool Turned = true;
  float PageWidth = 210, PageHeight = 297;
};

using TMakeGroup = std::function<std::unique_ptr<TdtpShape>()>;
// The i-th leaf of a group of the last level, at the rectangle (mm).
using TMakeLeaf = std::function<std::unique_ptr<TdtpShape>(float left, float top, float width, float height, int i)>;

// The groups in the tree: 1 + fanout + ... + fanout^(levels - 1).
int64_t GroupTreeGroups(const TGroupTree& tree);

// Sets the document's page size and adds the tree to its current page.
void AddGroupTree(TdtpDocument& doc, const TGroupTree& tree, const TMakeGroup& makeGroup, const TMakeLeaf& makeLeaf);

}  // namespace orv::test
