/*
 * Reads and writes whole files through binary streams, so line endings pass unchanged.
 */
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orv::test {

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path parent = std::filesystem::path(name).parent_path();
  // A bare file name has an empty parent path, and there is then no folder to create.
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::ofstream f(name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one check reports it as well.
  if (!f) throw std::runtime_error("cannot write " + name);
}

std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + name);
  return {std::istreambuf_iterator<char>(f), {}};
}

std::string ReadFileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace orv::test
