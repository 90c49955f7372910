// Writes the shipped cliparts (data/cliparts): each picture as an enhanced metafile
// and as a Windows metafile, from the record calls in tests/support/cliparts.cpp.
// `cliparts_content <output folder>`
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/cliparts.h"
#include "tests/support/files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  for (const orv::test::TClipart& c : orv::test::Cliparts()) {
    orv::test::WriteFile((folder / (c.Name + ".emf")).string(), c.Emf());
    orv::test::WriteFile((folder / (c.Name + ".wmf")).string(), c.Wmf());
  }
  return 0;
}
