// Any bytes as a tab's recent-folder file, then an OK with an existing folder: the
// file written back holds at most 22 lines, each an existing absolute folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/io/recent_folders.h"

namespace orv::fuzz {

void FuzzRecentFolders(const uint8_t* data, size_t size) {
  // One folder of its own for the run, gone at the end.
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / ("orvelle-recent-fuzz-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                      ("orvelle-recent-fuzz-" + std::to_string(getpid())), ec);
    });
    return d;
  }();
  const std::string file = dir + "/sTabSheet1.ini";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  TRecentFolders recent;
  recent.Load(file, dir);
  if (!recent.Choose(dir)) std::abort();
  recent.Save(file);
  TRecentFolders back;
  back.Load(file, "");
  if (back.Lines().size() > 22 || back.Lines() != recent.Lines()) std::abort();
  for (const std::string& line : back.Lines())
    if (!TRecentFolders::IsExistingFolder(line)) std::abort();
}

}  // namespace orv::fuzz
