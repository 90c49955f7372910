// Any bytes through the image index's metadata reader: keywords come back as valid
// UTF-8 or not at all, and damaged metadata never escapes as an error.
#include <cstdint>
#include <cstdlib>

#include "platform/imaging/iptc.h"
#include "platform/rtl/strings.h"

namespace orv::fuzz {

void FuzzKeywordText(const uint8_t* data, size_t size) {
  const TIndexMetadata meta = ReadIndexMetadata(data, size);
  if (Utf16ToUtf8(Utf8ToUtf16(meta.Keywords)) != meta.Keywords) std::abort();
}

}  // namespace orv::fuzz
