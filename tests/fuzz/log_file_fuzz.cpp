// Reads any bytes as the exception log, whole and cut: lines of valid UTF-8 without
// line breaks, and never more text than was given.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/ini_file.h"
#include "platform/rtl/log_file.h"

namespace orv::fuzz {

void FuzzLogFile(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (bool cut : {false, true}) {
    size_t total = 0;
    for (const std::string& line : LogLinesOf(bytes, cut)) {
      if (ValidUtf8(line) != line || line.find('\n') != std::string::npos) std::abort();
      total += line.size();
    }
    // Each replaced byte grows to three.
    if (total > 3 * size) std::abort();
  }
}

}  // namespace orv::fuzz
