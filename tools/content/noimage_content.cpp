// Draws data/noimage.jpg, the picture a template that does not open is shown with:
// `noimage_content <output folder>`.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/io/image_index.h"
#include "platform/imaging/image_codec.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  orv::TBitmap32 picture;
  orv::DrawNoImagePicture(picture);
  orv::TEncodeOptions options;
  options.Quality = orv::NoImageQuality;
  orv::EncodeImageFile(picture, orv::ifJpeg, (std::filesystem::path(argv[1]) / "noimage.jpg").string(), options);
  return 0;
}
