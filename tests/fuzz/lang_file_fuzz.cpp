// Reads any bytes as a language file: a clear refusal or a file whose texts are valid
// UTF-8 and whose identifier is in range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/ini_file.h"
#include "platform/rtl/lang_file.h"
#include "tests/fuzz/fuzz.h"

namespace orv::fuzz {

void FuzzLangFile(const uint8_t* data, size_t size) {
  Try([&] {
    const TLangFile f = ParseLangFile(std::string(reinterpret_cast<const char*>(data), size));
    if (f.Identifier < 1 || f.Identifier > 0xFFFF) std::abort();
    for (const auto& p : f.Properties)
      if (ValidUtf8(p.Text) != p.Text || p.Object.empty() || p.Property.empty()) std::abort();
    for (const auto& [name, value] : f.Constants)
      if (ValidUtf8(value) != value || ValidUtf8(name) != name) std::abort();
  });
}

}  // namespace orv::fuzz
