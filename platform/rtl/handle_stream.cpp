#include "platform/rtl/handle_stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace orv {

std::unique_ptr<THandleStream> CreateTempFileStream(const std::string& folder, const std::string& prefix,
                                                    const std::string& suffix) {
  std::string name = folder;
  if (!name.empty() && name.back() != '/') name += '/';
  name += prefix + "XXXXXX" + suffix;
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  const int fd = ::mkostemps(buf.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) throw EFCreateError("Cannot create file \"" + name + "\". " + std::strerror(errno));
  return std::make_unique<THandleStream>(fd, std::string(buf.data()));
}

}  // namespace orv
