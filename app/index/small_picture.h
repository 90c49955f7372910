// The stored thumbnails and templates' previews of the image index, as pictures for a
// thumbnail view.
#pragma once

#include <QImage>

#include <string>

namespace orv {

// Null when the bytes do not decode within the index's thumbnail cap, whatever their
// header claims.
QImage DecodeSmallPicture(const std::string& bytes);

}  // namespace orv
