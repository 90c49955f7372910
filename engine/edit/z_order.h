// The z-order rules of the page: a background stays at the bottom, moves nowhere and
// is passed by nothing. Each command is enabled exactly when it would change the order.
#pragma once

namespace orv {

class TdtpDocument;
class TdtpShape;

// The page's background, by its name (engine/shape_roles.h).
bool IsBackground(const TdtpShape& shape);

struct TZOrderMoves {
  bool Back = false;   // Move Back, To Bkgnd
  bool Front = false;  // Move Fwd, To Fgnd
};

// What the current page's selection allows: Back while a selected shape other than a
// background stands right above an unselected one that is no background, Front while
// one stands right below an unselected shape.
TZOrderMoves ZOrderMoves(const TdtpDocument& doc);

// Move Back and Move Fwd: every selected shape one step, past one unselected shape,
// a background neither moving nor passed; one undo step.
void MoveSelectionBackward(TdtpDocument& doc);
void MoveSelectionForward(TdtpDocument& doc);

// To Bkgnd and To Fgnd in one undo group: the selected shapes other than a background,
// keeping their order among themselves, go to the bottom (right above a background at
// index 0) or to the top, and stay selected.
void MoveSelectionToBackground(TdtpDocument& doc);
void MoveSelectionToForeground(TdtpDocument& doc);

}  // namespace orv
