// The pictures of the frames' picture-only lists: the three outline styles, drawn here,
// and the seven line ends, each drawn by a small line shape of its own.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

class QComboBox;

namespace orv {

// The outline style lists' order: the index is the polygon's stipple size.
enum TOutlineStyleItem { osLongDashes = 0, osShortDashes = 1, osSolid = 2, osCount = 3 };
constexpr int kArrowStyleCount = 7;  // "NoArrow" .. "Rectangle"

// A horizontal line across size in the item's dash style.
QImage OutlineStylePicture(int item, QSize size);
// A short line whose right end has the arrow style, drawn by the line shape itself, so
// that the list shows what the shape draws. A null image for a style beyond the seven.
QImage ArrowStylePicture(uint8_t style, QSize size);

// Fills combo with one item per picture and no text, the pictures at their size.
void FillOutlineStyleList(QComboBox* combo);
void FillArrowStyleList(QComboBox* combo);

}  // namespace orv
