// Writes the tests' greeting card as a project file, for the run of the program itself
// with a project on its command line.
//   write_card FILE
#include <cstdio>

#include "app/io/project_file.h"
#include "engine/document.h"
#include "engine/io/raster_formats.h"
#include "platform/rtl/exception.h"
#include "shapes/shape_kinds.h"
#include "tests/app/card.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_card FILE\n");
    return 2;
  }
  orv::RegisterStandardFormats();
  orv::RegisterShapeKinds();
  try {
    orv::TdtpDocument doc;
    orv::test::MakeCard(doc);
    orv::SaveProjectFile(doc, argv[1]);
  } catch (const orv::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
