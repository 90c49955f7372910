// Reads any bytes as an INI file, writes it and reads that again: the same sections,
// keys and values, and a second write gives the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/ini_file.h"

namespace orv::fuzz {

void FuzzIni(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return;
  TMemIniFile first;
  first.SetBytes(std::string(reinterpret_cast<const char*>(data), size));
  const std::string written = first.Bytes();
  TMemIniFile second;
  second.SetBytes(written);
  if (second.Sections() != first.Sections()) std::abort();
  for (const std::string& s : first.Sections()) {
    if (second.Keys(s) != first.Keys(s)) std::abort();
    for (const std::string& k : first.Keys(s))
      if (second.ReadString(s, k, "\x01") != first.ReadString(s, k, "\x02")) std::abort();
  }
  if (second.Bytes() != written) std::abort();
  // Numbers of any text read without raising.
  for (const std::string& s : first.Sections())
    for (const std::string& k : first.Keys(s)) {
      (void)first.ReadFloat(s, k, 0);
      (void)first.ReadInteger(s, k, 0);
    }
}

}  // namespace orv::fuzz
