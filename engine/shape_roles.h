// The name by which a shape is the page's background: at most one per page, kept at
// the bottom, never moved nor passed by the z-order commands (engine/edit/z_order.h
// holds the rule; the document's picture drops put a background at index 0).
#pragma once

namespace orv {

inline constexpr const char kBackgroundName[] = "BackGr";

}  // namespace orv
