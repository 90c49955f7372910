/*
 * Moves bytes between memory, windows onto other streams and files, and replaces files whole.
 * TStream builds its helpers on Read, Write and Seek: those may come up short, while ReadBuffer
 * and WriteBuffer raise unless the full count went through. Buffer and window streams keep their
 * own FPosition, whereas a handle stream relies on the descriptor's offset in the system.
 * SaveToFileSafely ties the parts together: it hands the caller a THandleStream on a temporary
 * file, then flushes, closes and renames it, and WriteFailure words a failure in terms of the file
 * the user asked for.
 */
#include "platform/rtl/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

// Measured by seeking to the end and back, so it works just for a stream that can seek, and the
// position is the same afterwards unless a seek raises.
int64_t TStream::Size() {
  const int64_t pos = Seek(0, soCurrent);
  const int64_t end = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return end;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream cannot change its size"); }

// A zero count never reaches Read, so an empty vector's null data() is fine here. After a short
// read the exception comes with the position already moved past what was read.
void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // Zero means the whole source from its start; any other count is taken from where the source
  // stands.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // Pieces of at most 1 MiB: a copy of 2.5 MiB goes as 1, 1 and 0.5, and a small copy allocates no
  // more than it needs.
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)));
  int64_t left = count;
  while (left > 0) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(chunk.size()));
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return count;
}

std::vector<uint8_t> TStream::ReadAll() {
  const int64_t left = Size() - Position();
  // A position past the end gives a negative remainder, which reads as empty.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(left, 0)));
  ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

// ---- memory and string ---------------------------------------------------

template <typename Container>
int64_t TBufferStream<Container>::Read(void* buffer, int64_t count) {
  // With 10 bytes and the position at 8, a request for 5 yields 2. Past the end the difference is
  // negative and clamps to 0, as does a negative count.
  const int64_t n = std::clamp<int64_t>(Size() - FPosition, 0, std::max<int64_t>(count, 0));
  if (n > 0) std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

template <typename Container>
int64_t TBufferStream<Container>::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const auto* bytes = static_cast<const typename Container::value_type*>(buffer);
  // A write after a seek past the end leaves a gap that reads as zeros.
  if (FPosition > Size()) FData.resize(static_cast<size_t>(FPosition));
  // Over what is there, then appended: the container grows geometrically and the new
  // bytes are written once, never cleared first.
  const int64_t over = std::min(count, Size() - FPosition);
  // With 10 bytes and the position at 8, writing 5 overwrites 2 and appends 3.
  if (over > 0) std::memcpy(FData.data() + FPosition, bytes, static_cast<size_t>(over));
  if (over < count) FData.insert(FData.end(), bytes + over, bytes + count);
  FPosition += count;
  return count;
}

template <typename Container>
void TBufferStream<Container>::Reserve(int64_t size) {
  if (size > 0) FData.reserve(static_cast<size_t>(size));
}

template <typename Container>
int64_t TBufferStream<Container>::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t pos = offset;
  if (origin == soCurrent) pos += FPosition;
  if (origin == soEnd) pos += Size();
  if (pos < 0) throw EStreamError("Stream seek error");
  // A position past the end is accepted and the data does not grow yet; the next Write fills the
  // gap. A negative one raises before FPosition changes.
  FPosition = pos;
  return FPosition;
}

template <typename Container>
void TBufferStream<Container>::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Stream size error");
  FData.resize(static_cast<size_t>(newSize));
  // Shrinking pulls the position back to the new end; growing leaves it where it was, with zeros
  // added behind the old data.
  FPosition = std::min(FPosition, newSize);
}

// The template's bodies live in this source file, so each container used elsewhere must be
// instantiated here or its users will not link.
template class TBufferStream<std::vector<uint8_t>>;
template class TBufferStream<std::string>;

// Takes the whole source from its start, wherever it stood. The old contents go first, so a read
// that raises leaves just the pieces that arrived; on success the position is 0, ready for
// reading.
void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const int64_t size = source.Size();
  FData.clear();
  FPosition = 0;
  // Reserved once and filled piece by piece, so no byte is cleared before it is read.
  FData.reserve(static_cast<size_t>(std::max<int64_t>(size, 0)));
  uint8_t chunk[64 * 1024];
  for (int64_t left = size; left > 0;) {
    const int64_t n = std::min<int64_t>(left, sizeof chunk);
    source.ReadBuffer(chunk, n);
    FData.insert(FData.end(), chunk, chunk + n);
    left -= n;
  }
}

void TMemoryStream::SaveToStream(TStream& target) const {
  target.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  // fmCreate empties an existing file before the first byte is written; SaveToFileSafely is the
  // way that keeps the old file until the new one is complete.
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// ---- window --------------------------------------------------------------

int64_t TStreamWindow::Read(void* buffer, int64_t count) {
  const int64_t n = std::clamp<int64_t>(FSize - FPosition, 0, std::max<int64_t>(count, 0));
  if (n == 0) return 0;
  // The source is placed anew before each read, so other users may move it in between. With
  // FOffset 100, FSize 50 and FPosition 45, a request for 10 seeks the source to 145 and reads 5.
  FSource.SetPosition(FOffset + FPosition);
  const int64_t got = FSource.Read(buffer, n);
  if (got > 0) FPosition += got;
  return got;
}

int64_t TStreamWindow::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t pos = offset + (origin == soCurrent ? FPosition : origin == soEnd ? FSize : 0);
  if (pos < 0) throw EStreamError("Stream seek error");
  return FPosition = pos;
}

// ---- file ----------------------------------------------------------------

THandleStream::THandleStream(int fd, std::string fileName) : FFd(fd), FFileName(std::move(fileName)) {}

THandleStream::~THandleStream() {
  if (FFd >= 0) ::close(FFd);
}

int64_t THandleStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  // One read call may return less than asked for, so it repeats until the count is met, the file
  // ends or an error stops it. An error shows just as a short count, which ReadBuffer turns into
  // EReadError.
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
    // The system's reason goes with the failure, a full disk as "No space left on
    // device": a short count alone would lose it.
    if (n < 0) RaiseWriteError(errno);
    // A call that writes nothing and reports no error would repeat forever, so it is treated as a
    // full disk.
    if (n == 0) RaiseWriteError(ENOSPC);
    done += n;
  }
  return done;
}

void THandleStream::RaiseWriteError(int error) const {
  const std::string reason = std::strerror(error);
  // The reason also travels on its own, so that WriteFailure can put it under another file name.
  throw EWriteError("Cannot write file \"" + FFileName + "\". " + reason, reason);
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  const off_t pos = FFd >= 0 ? ::lseek(FFd, offset, whence) : -1;
  if (pos < 0) throw EStreamError("Stream seek error");
  return pos;
}

void THandleStream::SetSize(int64_t newSize) {
  if (newSize < 0 || FFd < 0) throw EStreamError("Stream size error");
  // Growing a file is writing it: past a size limit it fails as a write does.
  if (::ftruncate(FFd, newSize) != 0) RaiseWriteError(errno);
  // ftruncate leaves the offset alone; without this a later write would start past the new end and
  // leave a gap.
  if (Position() > newSize) Seek(newSize, soBeginning);
}

void THandleStream::Flush() {
  if (FFd < 0) RaiseWriteError(EBADF);
  if (::fsync(FFd) != 0) RaiseWriteError(errno);
}

void THandleStream::Close() {
  if (FFd < 0) return;
  const int fd = FFd;
  // Cleared before the call, so that even when closing raises, the destructor does not close the
  // same number again, which could by then belong to another file. EINTR is not a failure here:
  // Linux has released the descriptor by that point.
  FFd = -1;
  if (::close(fd) != 0 && errno != EINTR) RaiseWriteError(errno);
}

namespace {

int OpenFile(const std::string& fileName, TFileMode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case fmOpenRead: flags |= O_RDONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    case fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  const int fd = ::open(fileName.c_str(), flags, 0644);
  if (fd < 0) {
    const std::string reason = std::strerror(errno);
    if (mode == fmCreate) throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
  }
  // Opening a folder for reading succeeds on Linux and would fail only at the first read, so it is
  // refused here with a clear message.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw EFOpenError("Cannot open file \"" + fileName + "\". It is a folder");
  }
  return fd;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode)
    : THandleStream(OpenFile(fileName, mode), fileName) {}

EWriteError WriteFailure(const std::string& target, const std::exception& failure) {
  const std::string head = "Cannot write file \"" + target + "\". ";
  // The failure usually names the temporary file. If it carries the system's reason, the message
  // is rebuilt around target; if the text already quotes target it is kept as it is; otherwise the
  // head goes in front.
  if (const auto* write = dynamic_cast<const EWriteError*>(&failure); write && !write->Reason().empty())
    return EWriteError(head + write->Reason(), write->Reason());
  const std::string message = failure.what();
  if (message.find("\"" + target + "\"") != std::string::npos) return EWriteError(message);
  return EWriteError(head + message);
}

void SaveToFileSafely(const std::string& fileName, const std::function<void(THandleStream&)>& write) {
  // The new file is made under a fresh name in the same folder (so the rename stays on
  // one file system), and only a complete, flushed file replaces the old one.
  std::string pattern = fileName + ".~XXXXXX";
  // mkostemp needs the six X at the end and replaces them in place, so from here on pattern holds
  // the real name of the temporary file.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    const std::string reason = std::strerror(errno);
    throw EWriteError("Cannot write file \"" + fileName + "\". " + reason, reason);
  }
  // A replaced file keeps its mode; a new one is an ordinary document, not the private
  // file mkstemp makes.
  struct stat old {};
  ::fchmod(fd, ::stat(fileName.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  try {
    // The stream owns fd from here and closes it while an exception unwinds, before the handlers
    // remove the file. Flush and Close must both succeed before the rename, since either may
    // report a write that failed late.
    THandleStream file(fd, pattern);
    write(file);
    file.Flush();
    file.Close();
  } catch (const std::exception& e) {
    ::unlink(pattern.c_str());
    throw WriteFailure(fileName, e);
  } catch (...) {
    ::unlink(pattern.c_str());
    throw;
  }
  // rename swaps the name in one step, so a reader opening fileName finds either the old file or
  // the complete new one.
  if (::rename(pattern.c_str(), fileName.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(pattern.c_str());
    throw EWriteError("Cannot write file \"" + fileName + "\". " + reason, reason);
  }
}

void SaveBytesToFileSafely(const std::string& fileName, const uint8_t* data, size_t count) {
  SaveToFileSafely(fileName, [&](THandleStream& file) { file.WriteBuffer(data, static_cast<int64_t>(count)); });
}

}  // namespace orv
