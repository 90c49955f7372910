// Any bytes as a project file in the picture-open dialog: a preview picture or nothing,
// never an exception.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/io/project_file.h"
#include "tests/fuzz/fuzz_file.h"

namespace orv::fuzz {

void FuzzProjectPreview(const uint8_t* data, size_t size) {
  const std::string& file = WriteFuzzFile(".ort", data, size);
  const auto preview = ReadProjectPreview(file);
  if (preview && (preview->Width() <= 0 || preview->Height() <= 0)) std::abort();
}

}  // namespace orv::fuzz
