/*
 * Creates temporary files, copies byte ranges between open files and reads or identifies a file
 * through its descriptor. CopyFileRange tries three ways in turn, block sharing, a copy inside the
 * kernel and a buffered loop, which share the offsets and the count still left, so each begins
 * where the one before stopped. Data is read and written at explicit offsets, so the streams' own
 * positions play no part until the target's is set at the end.
 */
#include "platform/rtl/handle_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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
  // mkostemps writes the six chosen characters into buf itself, which is why a writable,
  // null-terminated copy is passed and the stream then takes its name from buf. The suffix length
  // tells it where the X's end, and O_CLOEXEC keeps programs started later from inheriting the
  // descriptor.
  const int fd = ::mkostemps(buf.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  // The name was never made: the folder and the reason say what went wrong.
  if (fd < 0) throw EFCreateError("Cannot create a temporary file in \"" + folder + "\". " + std::strerror(errno));
  return std::make_unique<THandleStream>(fd, std::string(buf.data()));
}

std::string TempFolder() {
  // As set, even when it is missing: a file made there fails with the folder named.
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? std::string(folder) : std::string("/tmp");
}

void RaiseTempWriteError(const std::string& folder, const EWriteError& error) {
  // An error without a system reason lends its whole message, so the new text still says what went
  // wrong.
  const std::string reason = error.Reason().empty() ? std::string(error.what()) : error.Reason();
  throw EWriteError("Cannot write a temporary file in \"" + folder + "\". " + reason,
                    reason + " (in the temporary folder " + folder + ")");
}

namespace {

// Pieces of this size between two progress reports: small enough for a gauge to move,
// large enough that the calls cost nothing beside the copy.
constexpr int64_t kCopyPiece = int64_t(16) << 20;

std::string EndsBefore(const THandleStream& file, int64_t offset) {
  // Offsets count from 0 and the message from 1: a read that finds nothing at offset 100 reports
  // byte 101.
  return "Cannot read file \"" + file.FileName() + "\". It ends before byte " + std::to_string(offset + 1);
}

[[noreturn]] void WriteFailed(const THandleStream& target, int error) {
  throw EWriteError("Cannot write file \"" + target.FileName() + "\". " + std::strerror(error));
}

// Whole blocks on both sides: what a clone can share.
bool CanClone(int from, int64_t fromOffset, int to, int64_t toOffset, int64_t count) {
  struct stat a {}, b {};
  if (::fstat(from, &a) != 0 || ::fstat(to, &b) != 0 || a.st_dev != b.st_dev) return false;
  // With 4096-byte blocks, offsets 0 and 8192 with a count of 12288 qualify; a count of 5000 does
  // not, and the whole range is then copied by the other ways.
  const int64_t block = b.st_blksize > 0 ? b.st_blksize : 4096;
  return fromOffset % block == 0 && toOffset % block == 0 && count % block == 0 && count > 0;
}

// The plain way: through a buffer, at explicit offsets.
void CopyByLoop(THandleStream& source, int64_t& from, THandleStream& target, int64_t& to, int64_t& left,
                int64_t total, const std::function<void(int64_t)>& progress) {
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(left, int64_t(1) << 20)));
  int64_t sinceReport = 0;
  while (left > 0) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    const ssize_t n = ::pread(source.Handle(), buffer.data(), want, from);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError("Cannot read file \"" + source.FileName() + "\". " + std::strerror(errno));
    if (n == 0) throw EReadError(EndsBefore(source, from));
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::pwrite(target.Handle(), buffer.data() + done, static_cast<size_t>(n - done), to);
      if (w < 0 && errno == EINTR) continue;
      // A pwrite that returns 0 sets no errno, so it is reported as a full disk rather than with a
      // stale reason.
      if (w <= 0) WriteFailed(target, w < 0 ? errno : ENOSPC);
      done += w;
      to += w;
    }
    from += n;
    left -= n;
    sinceReport += n;
    // The buffer holds at most 1 MiB and kCopyPiece is 16 MiB, so about every sixteenth full read
    // is reported; left == 0 makes sure that the last bytes are reported too.
    if (progress && (sinceReport >= kCopyPiece || left == 0)) {
      progress(total - left);
      sinceReport = 0;
    }
  }
}

}  // namespace

void CopyFileRange(THandleStream& source, int64_t sourceOffset, THandleStream& target, int64_t count,
                   const std::function<void(int64_t done)>& progress) {
  if (count <= 0) return;
  const int in = source.Handle(), out = target.Handle();
  if (in < 0 || out < 0) throw EWriteError("Stream write error");
  const int64_t start = target.Position();
  int64_t from = sourceOffset, to = start, left = count;

  if (CanClone(in, from, out, to, left)) {
    file_clone_range range{};
    range.src_fd = in;
    range.src_offset = static_cast<uint64_t>(from);
    range.src_length = static_cast<uint64_t>(left);
    range.dest_offset = static_cast<uint64_t>(to);
    // Success sets left to 0, which skips both later ways. A failure, whatever its errno, leaves
    // left as it was and the kernel copy takes over.
    if (::ioctl(out, FICLONERANGE, &range) == 0) {
      left = 0;
      if (progress) progress(count);
    }
  }

  bool kernelCopies = true;
  while (left > 0 && kernelCopies) {
    // The kernel advances the offsets it is handed, so it gets copies; from, to and left move
    // together by n only once the result is known.
    loff_t a = from, b = to;
    const ssize_t n = ::copy_file_range(in, &a, out, &b, static_cast<size_t>(std::min(left, kCopyPiece)), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Not between these two files (other file systems, an old kernel, special
      // files): the loop below does it, from where the kernel stopped.
      if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL || errno == EBADF ||
          errno == ETXTBSY) {
        kernelCopies = false;
        break;
      }
      if (errno == EIO && from >= 0) {
        kernelCopies = false;  // the loop tells a read failure from a write failure
        break;
      }
      WriteFailed(target, errno);
    }
    if (n == 0) throw EReadError(EndsBefore(source, from));
    from += n;
    to += n;
    left -= n;
    if (progress) progress(count - left);
  }
  if (left > 0) CopyByLoop(source, from, target, to, left, count, progress);
  // None of the ways above moves the target's own position, so it is set here in one step. A copy
  // that throws never gets here.
  target.Seek(start + count, soBeginning);
}

TFileIdentity FileIdentityOf(int fd, const std::string& fileName) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw EReadError("Cannot read file \"" + fileName + "\". " + std::strerror(errno));
  // The seconds are widened to 64 bits before they are multiplied: 1 s and 5 ns give 1000000005.
  return {uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
          int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<TFileIdentity> FileIdentityOf(const std::string& fileName) {
  struct stat st {};
  // Any failure of stat gives nullopt, a folder that may not be searched as well as a missing
  // file. stat follows links, so a link is identified by the file it leads to.
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return TFileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                       int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void ReadFileAt(const THandleStream& file, int64_t offset, void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // One pread asks for at most 1 GiB and may return less, so the loop moves p, offset and count
    // by what came and asks for the rest. When it throws, the start of buffer may already be
    // filled.
    const ssize_t n = ::pread(file.Handle(), p, static_cast<size_t>(std::min<int64_t>(count, int64_t(1) << 30)), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError("Cannot read file \"" + file.FileName() + "\". " + std::strerror(errno));
    if (n == 0) throw EReadError(EndsBefore(file, offset));
    p += n;
    offset += n;
    count -= n;
  }
}

bool CloneFile(const THandleStream& source, THandleStream& target) {
  // The request goes to the target's descriptor with the source's as its argument; any refusal
  // simply becomes false.
  return source.Handle() >= 0 && target.Handle() >= 0 && ::ioctl(target.Handle(), FICLONE, source.Handle()) == 0;
}

}  // namespace orv
