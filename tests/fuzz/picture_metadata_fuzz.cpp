// Any bytes as a JPEG or TIFF through the photo browser's metadata readers: entries of
// valid UTF-8 and an orientation of 1 to 8, or a clean EImageError.
#include <cstdint>
#include <cstdlib>

#include "platform/imaging/iptc.h"
#include "platform/rtl/strings.h"

namespace orv::fuzz {

void FuzzPictureMetadata(const uint8_t* data, size_t size) {
  try {
    for (const TIptcEntry& entry : ReadIptcList(data, size)) {
      if (entry.Record < 0 || entry.Dataset < 0) std::abort();
      if (Utf16ToUtf8(Utf8ToUtf16(entry.Text)) != entry.Text) std::abort();
    }
  } catch (const EImageError&) {
  }
  try {
    const int orientation = ReadExifOrientation(data, size);
    if (orientation < 1 || orientation > 8) std::abort();
  } catch (const EImageError&) {
  }
}

}  // namespace orv::fuzz
