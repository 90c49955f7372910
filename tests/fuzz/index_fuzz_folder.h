// What the image index's fuzz bodies share: a folder of this process's own holding
// three small pictures to list, made once, and the index file beside them.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"

namespace orv::fuzz {

struct TIndexFuzzFolder {
  std::string Folder;  // with its trailing "/"
  const char* Pictures[3] = {"a.png", "b.jpg", "c.bmp"};
  std::string IndexFile() const { return Folder + "images.adb"; }

  TIndexFuzzFolder() {
    std::error_code ec;
    std::string temp = std::filesystem::temp_directory_path(ec).string();
    if (ec || temp.empty()) temp = "/tmp";
    std::string pattern = temp + "/orvelle-index-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    Folder = pattern + "/";
    TBitmap32 picture;
    picture.SetSize(12, 9);
    for (int64_t i = 0; i < picture.PixelCount(); ++i) picture.Bits()[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    EncodeImageFile(picture, ifPng, Folder + Pictures[0]);
    EncodeImageFile(picture, ifJpeg, Folder + Pictures[1]);
    EncodeImageFile(picture, ifBmp, Folder + Pictures[2]);
  }
  ~TIndexFuzzFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  // The index and its log files gone, for the next input.
  void RemoveIndex() const {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(IndexFile() + suffix, ec);
  }
  int64_t Size(const char* picture) const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(Folder + picture, ec);
    return ec ? 0 : int64_t(size);
  }

  static const TIndexFuzzFolder& Get() {
    static const TIndexFuzzFolder folder;
    return folder;
  }
};

}  // namespace orv::fuzz
