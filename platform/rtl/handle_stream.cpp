#include "platform/rtl/handle_stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace orv {

THandleStream::THandleStream(int fd, std::string fileName) : FFd(fd), FFileName(std::move(fileName)) {}

THandleStream::~THandleStream() {
  if (FFd >= 0) ::close(FFd);
}

int64_t THandleStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (FFd >= 0 && done < count) {
    const ssize_t n = ::read(FFd, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t THandleStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (FFd >= 0 && done < count) {
    const ssize_t n = ::write(FFd, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  const off_t pos = FFd >= 0 ? ::lseek(FFd, offset, whence) : -1;
  if (pos < 0) throw EStreamError("Stream seek error");
  return pos;
}

void THandleStream::SetSize(int64_t newSize) {
  if (newSize < 0 || FFd < 0 || ::ftruncate(FFd, newSize) != 0) throw EStreamError("Stream size error");
  if (Position() > newSize) Seek(newSize, soBeginning);
}

void THandleStream::Flush() {
  if (FFd < 0 || ::fsync(FFd) != 0)
    throw EWriteError("Cannot write file \"" + FFileName + "\". " + std::strerror(errno));
}

void THandleStream::Close() {
  if (FFd < 0) return;
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0 && errno != EINTR)
    throw EWriteError("Cannot write file \"" + FFileName + "\". " + std::strerror(errno));
}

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
