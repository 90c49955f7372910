// The soft drop shadow drawn behind a picture on a background: behind the web export's
// preview, the photo browser's full-screen preview and the print preview.
#pragma once

#include <QColor>
#include <QImage>

class QPainter;

namespace orv {

// How far the blurred edge of the shadow reaches beyond its rectangle, in pixels.
constexpr int SoftShadowRadius = 10;

// Draws a soft shadow in colour for a picture of width x height whose top left corner is
// at (x, y) in the painter's coordinates: the shadow's rectangle starts 5 pixels left
// of and above (x, y) and is 15 pixels larger in each direction, so that it shows most
// on the right and at the bottom; its edge is blurred over SoftShadowRadius pixels
// around that rectangle. Draw the picture over it afterwards. Nothing is drawn for an
// empty size. colour's alpha scales the shadow (opaque black is the usual).
void DrawSoftShadow(QPainter& canvas, int x, int y, const QColor& colour, int width, int height);

// The shadow DrawSoftShadow draws, for a view that paints it often and keeps it: drawn
// with its top left corner at (x - SoftShadowOffset, y - SoftShadowOffset). Null for an
// empty size.
constexpr int SoftShadowOffset = 5 + SoftShadowRadius;
QImage SoftShadowImage(const QColor& colour, int width, int height);

}  // namespace orv
