// Reads any bytes as the record of a drag another window offers: either nothing, or a
// record whose writing reads back as the same record and the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ui/drag_record.h"

namespace orv::fuzz {

void FuzzDragRecord(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto record = ParseDragRecord(bytes);
  if (!record) return;
  if (record->Source.find('\0') != std::string::npos || record->File.find('\0') != std::string::npos) std::abort();
  const std::string written = SerializeDragRecord(*record);
  const auto again = ParseDragRecord(written);
  if (!again || !(*again == *record)) std::abort();
  if (SerializeDragRecord(*again) != written) std::abort();
}

}  // namespace orv::fuzz
