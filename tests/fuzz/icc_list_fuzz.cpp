// Any bytes as an ".icc" file in a scanned folder: the file is listed or left out, never
// a crash; a listed one gives items that split back into its description and its file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/io/icc_profiles.h"
#include "platform/rtl/strings.h"

namespace orv::fuzz {

namespace {

// A folder of this process's own holding one file, so that the scan sees the input only.
const std::string& FuzzFolder() {
  static std::string folder;
  if (folder.empty()) {
    std::error_code ec;
    std::string temp = std::filesystem::temp_directory_path(ec).string();
    if (ec || temp.empty()) temp = "/tmp";
    folder = temp + "/orvelle-icc-fuzz-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder, ec);
    static const struct TRemove {
      ~TRemove() {
        std::error_code e;
        std::filesystem::remove_all(folder, e);
      }
    } remove;
  }
  return folder;
}

}  // namespace

void FuzzIccList(const uint8_t* data, size_t size) {
  if (size > 1024 * 1024) return;
  const std::string file = FuzzFolder() + "input.icc";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  const std::vector<TProfileInfo> found = ScanProfiles({FuzzFolder()});
  if (found.size() > 1) std::abort();
  for (const TProfileInfo& p : found) {
    if (p.FileName != file) std::abort();
    // At most 256 characters, valid UTF-8 on one line.
    if (Utf8ToUtf16(p.Description).size() > 256 || Utf16ToUtf8(Utf8ToUtf16(p.Description)) != p.Description)
      std::abort();
    for (char c : p.Description)
      if (static_cast<unsigned char>(c) < 0x20) std::abort();
  }
  for (const char* name : {"srgbprofil", "scmykprofil"}) {
    TProfileItems combo(name);
    FillCombo(combo, pcDisplay | pcOutput, found);
    for (const std::string& item : combo.Items())
      if (ProfileItemFile(item) != file) std::abort();
    FillCMYKCombo(combo, pcDisplay | pcOutput, found);
    combo.SetItemIndex(0);
    if (!combo.Items().empty() && SelectedFile(combo) != file) std::abort();
  }
}

}  // namespace orv::fuzz
