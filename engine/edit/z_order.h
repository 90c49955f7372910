// The z-order rules of the page: nothing goes below the page's background ("BackGr"),
// and a background moves nowhere. Move Back and To Bkgnd go down while the topmost
// selected shape stands above the background's place; Move Fwd and To Fgnd go up while
// it stands below the top.
#pragma once

namespace orv {

class TdtpDocument;

struct TZOrderMoves {
  bool Back = false;   // Move Back, To Bkgnd
  bool Front = false;  // Move Fwd, To Fgnd
};

// What the current page's selection allows; neither without a selection, with every
// shape of the page selected, or while the topmost selected shape is the background.
TZOrderMoves ZOrderMoves(const TdtpDocument& doc);

// To Bkgnd and To Fgnd in one undo group: the selected shapes other than a background,
// keeping their order among themselves, go to the bottom (right above a background at
// index 0) or to the top, and stay selected.
void MoveSelectionToBackground(TdtpDocument& doc);
void MoveSelectionToForeground(TdtpDocument& doc);

}  // namespace orv
