// For bodies whose reader takes a file name: the input written to a file of this
// process's own, made once in the temporary folder and rewritten for every input.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace orv::fuzz {

inline const std::string& WriteFuzzFile(const std::string& ext, const uint8_t* data, size_t size) {
  static std::string name;
  if (name.empty()) {
    std::error_code ec;
    std::string dir = std::filesystem::temp_directory_path(ec).string();
    if (ec || dir.empty()) dir = "/tmp";
    name = dir + "/orvelle-fuzz-" + std::to_string(::getpid()) + ext;
    static const struct TRemove {
      ~TRemove() { ::unlink(name.c_str()); }
    } remove;
  }
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  ::close(fd);
  return name;
}

}  // namespace orv::fuzz
