// The Layers panel's pictures ("BBEYE", "BBDELETE", "BBLOCK", "BBWHITEDOT", "BBBLACKDOT",
// "BBRECT" and the text icon "imagetext"): drawings of our own in the program's
// resources, drawn at the size asked for and kept for the run.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace orv {

// A null pixmap for a name the resources do not hold.
QPixmap LayerPicture(const QString& name, QSize size);

}  // namespace orv
