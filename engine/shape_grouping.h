// Grouping on the current page: a group shape takes the page's selected shapes as its
// children, and gives them back. The document's group and ungroup commands and the
// group class's own operations both run these.
#pragma once

namespace orv {

class TdtpShape;

// The (new, empty) group takes every selected shape of its document's current page
// but itself, keeping their page order, fits itself around them and is selected.
// Nothing without a document.
void GroupSelectedShapes(TdtpShape& group);

// Every child of the group goes back onto the current page right after the group,
// where it stood on the page and turned by the group's angle, selectable and selected.
// The group stays, empty. Nothing without a document.
void UngroupShape(TdtpShape& group);

}  // namespace orv
