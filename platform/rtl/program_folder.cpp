/*
 * Finds the folder of the shipped data by probing for a "lang" folder, first beside the binary and
 * then in the share folder of the same prefix.
 */
#include "platform/rtl/program_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/rtl/folders.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

bool HoldsData(const fs::path& folder) {
  // With an error code, a missing or unreadable folder reads as false instead of throwing.
  std::error_code error;
  return fs::is_directory(folder / "lang", error);
}

}  // namespace

std::string ExecutableFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return WithTrailingSlash(fs::current_path(error).string());
  return WithTrailingSlash(exe.parent_path().string());
}

std::string ProgramFolderBeside(const std::string& binaryFolder) {
  const fs::path binary(binaryFolder);
  if (HoldsData(binary)) return WithTrailingSlash(binaryFolder);
  // Worked out on the text alone: "/usr/bin/" gives "/usr/share/orvelle".
  const fs::path shared = (binary / ".." / "share" / "orvelle").lexically_normal();
  if (HoldsData(shared)) return WithTrailingSlash(shared.string());
  return WithTrailingSlash(binaryFolder);
}

std::string FindProgramFolder() { return ProgramFolderBeside(ExecutableFolder()); }

}  // namespace orv
