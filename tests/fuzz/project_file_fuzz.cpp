// Any bytes as a ".ort" project file: read in whichever of its forms they look like,
// with the inflation capped far below the program's cap so that a bomb ends quickly,
// then every page read once. The outcome is a document or a clean error that leaves the
// document empty with its update bracket closed.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/io/project_file.h"
#include "engine/document.h"
#include "engine/page.h"
#include "shapes/shape_kinds.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/fuzz_file.h"

namespace orv::fuzz {

void FuzzProjectFile(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterShapeKinds();
    return true;
  }();
  (void)registered;
  const std::string& file = WriteFuzzFile(".ort", data, size);

  TdtpDocument doc;
  bool loaded = false;
  Try([&] {
    LoadProjectFile(doc, file, 64 << 20);
    loaded = true;
  });
  if (doc.UpdateCount() != 0) std::abort();
  if (!loaded) {
    if (doc.PageCount() != 0) std::abort();
    return;
  }
  for (int i = 0; i < doc.PageCount(); ++i) Try([&] { doc.GetPages(i)->CheckLoaded(); });
}

}  // namespace orv::fuzz
