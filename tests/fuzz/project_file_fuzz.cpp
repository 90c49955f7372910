// Any bytes as a ".ort" project file: checked as the window checks a file before it
// opens it, then read in whichever of its forms they look like, with the inflation
// capped far below the program's cap so that a bomb ends quickly. A file the reader
// takes is one the check took.
// The document is prepared as the window prepares it (pages then read when first
// viewed, the pictures' rule applied to each), saved to a second file with its unread
// pages copied from the first, then every page read once. The outcome is a document or
// a clean error that leaves the document empty with its update bracket closed; what a
// save wrote opens again with as many pages.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/io/project_check.h"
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
  static const std::string saved = file + ".saved.ort";
  static const struct TRemove {
    ~TRemove() { ::unlink(saved.c_str()); }
  } removeSaved;
  ::unlink(saved.c_str());

  bool checked = false;
  Try([&] {
    CheckProjectFile(file);
    checked = true;
  });
  TdtpDocument doc;
  bool loaded = false;
  Try([&] {
    LoadProjectFile(doc, file, 64 << 20);
    loaded = true;
  });
  if (doc.UpdateCount() != 0) std::abort();
  if (loaded && !checked) std::abort();
  if (!loaded) {
    if (doc.PageCount() != 0) std::abort();
    return;
  }
  bool wrote = false;
  Try([&] {
    PrepareLoadedDocument(doc, {size % 2 == 1, u"Place image here", {}});
    SaveProjectFile(doc, saved);
    wrote = true;
  });
  for (int i = 0; i < doc.PageCount(); ++i) Try([&] { doc.GetPages(i)->CheckLoaded(); });
  if (!wrote) return;
  TdtpDocument back;
  try {
    LoadProjectFile(back, saved);
  } catch (const Exception&) {
    std::abort();
  }
  if (back.PageCount() != doc.PageCount()) std::abort();
}

}  // namespace orv::fuzz
