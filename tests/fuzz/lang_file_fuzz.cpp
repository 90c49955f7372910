// Reads any bytes as a language file: a clear refusal or a file whose texts are valid
// UTF-8, whose identifier is in range, and whose every section is found by its name
// with each control's property in it once.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "platform/rtl/ini_file.h"
#include "platform/rtl/lang_file.h"
#include "tests/fuzz/fuzz.h"

namespace orv::fuzz {

void FuzzLangFile(const uint8_t* data, size_t size) {
  Try([&] {
    const TLangFile f = ParseLangFile(std::string(reinterpret_cast<const char*>(data), size));
    if (f.Identifier < 1 || f.Identifier > 0xFFFF) std::abort();
    auto check = [](const std::vector<TLangProperty>& list) {
      std::set<std::pair<std::string, std::string>> seen;
      for (const auto& p : list)
        if (ValidUtf8(p.Text) != p.Text || p.Object.empty() || p.Property.empty() ||
            !seen.insert({p.Object, p.Property}).second)
          std::abort();
    };
    check(f.Properties);
    if (f.Section("Properties") != &f.Properties) std::abort();
    for (const auto& s : f.Sections) {
      check(s.Properties);
      const auto* found = f.Section(s.Name);
      if (!found || found->size() != s.Properties.size()) std::abort();
    }
    for (const auto& [name, value] : f.Constants)
      if (ValidUtf8(value) != value || ValidUtf8(name) != name) std::abort();
  });
}

}  // namespace orv::fuzz
