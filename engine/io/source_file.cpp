#include "engine/io/source_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

namespace orv {

namespace {

// What the thread copies at a time: large enough that the calls cost nothing beside
// the bytes, small enough that a read of the program's own waits little behind one.
constexpr int64_t kCopyPiece = int64_t(1) << 20;
// How often a file that is not being copied is looked at.
constexpr auto kWatchStep = std::chrono::milliseconds(200);
// Free room the copy leaves on its file system: a save of the project needs as much
// again beside the project when both share the disk.
constexpr int64_t kRoomMargin = int64_t(64) << 20;

int64_t FreeRoom(int fd) {
  struct statvfs st {};
  if (::fstatvfs(fd, &st) != 0) return -1;
  return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

// An unnamed file in folder, gone with the last descriptor (a crash leaves nothing
// behind); a named one unlinked at once where the file system has no unnamed files.
int CreateUnnamedFile(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder;
  if (!name.empty() && name.back() != '/') name += '/';
  name += "~DTPXXXXXX.tmp";
  fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

// The copy's thread gives way to the program's own reads and to other programs: the
// lowest processor priority and the idle class of disk scheduling, for it alone.
void LowerThisThread() {
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
#ifdef SYS_ioprio_set
  constexpr int kWhoProcess = 1, kClassIdle = 3, kClassShift = 13;
  ::syscall(SYS_ioprio_set, kWhoProcess, 0, kClassIdle << kClassShift);
#endif
}

}  // namespace

ESourceChanged::ESourceChanged(const std::string& fileName)
    : EReadError("The file \"" + fileName +
                 "\" was changed by another program after it was opened; what had not been read from it by then "
                 "cannot be read now"),
      FileName(fileName) {}

TsdSourceFile::TsdSourceFile(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
  FFile = std::make_unique<THandleStream>(fd, fileName);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw EFOpenError("Cannot open file \"" + fileName + "\". It is not a regular file");
  // Other storages of this program that would write the file take it exclusively.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    throw EFOpenError("Cannot open file \"" + fileName + "\". It is in use by another storage");
  FOpened = FileIdentityOf(fd, fileName);
}

TsdSourceFile::~TsdSourceFile() { StopCopy(); }

void TsdSourceFile::StopCopy() {
  {
    std::lock_guard<std::mutex> lock(FWaitLock);
    FStop = true;
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
}

int64_t TsdSourceFile::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FOpened.Size;
  if (base + offset < 0) throw EStreamError("Stream seek error");
  FPosition = base + offset;
  return FPosition;
}

int64_t TsdSourceFile::Read(void* buffer, int64_t count) {
  const int64_t n = std::clamp<int64_t>(std::min(count, FOpened.Size - FPosition), 0, count);
  ReadAt(FPosition, buffer, n);
  FPosition += n;
  return n;
}

void TsdSourceFile::Notice() {
  if (CopyState() != TWorkingCopyState::wcComplete && !FNoticed.exchange(true) && OnChanged) OnChanged();
}

void TsdSourceFile::CheckUnchanged() {
  if (Changed()) {
    Notice();
    throw ESourceChanged(FileName());
  }
}

bool TsdSourceFile::Changed() {
  if (FChanged.load(std::memory_order_acquire)) return true;
  struct stat st {};
  // A descriptor the system can no longer tell about is no file to trust either.
  const bool changed = ::fstat(FFile->Handle(), &st) != 0 || int64_t(st.st_size) != FOpened.Size ||
                       int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec != FOpened.ModifiedNs;
  if (changed) FChanged.store(true, std::memory_order_release);
  return changed;
}

bool TsdSourceFile::Holds(int64_t offset, int64_t count) {
  return count <= 0 || (offset >= 0 && offset + count <= Copied()) || !Changed();
}

void TsdSourceFile::ReadAt(int64_t offset, void* buffer, int64_t count) {
  if (count <= 0) return;
  if (offset < 0 || count > FOpened.Size - offset)
    throw EReadError("Cannot read file \"" + FileName() + "\". It ends before byte " +
                     std::to_string(std::max<int64_t>(offset, 0) + count));
  if (offset + count <= Copied()) {
    ReadFileAt(*FCopy, offset, buffer, count);
    return;
  }
  CheckUnchanged();
  try {
    ReadFileAt(*FFile, offset, buffer, count);
  } catch (const EReadError&) {
    CheckUnchanged();  // a file cut short tells why
    throw;
  }
  // What was read is the file's as it was opened only when it is still unchanged now.
  CheckUnchanged();
}

void TsdSourceFile::CopyTo(int64_t offset, THandleStream& target, int64_t count,
                           const std::function<void(int64_t done)>& progress) {
  if (count <= 0) return;
  if (offset >= 0 && offset + count <= Copied()) {
    CopyFileRange(*FCopy, offset, target, count, progress);
    return;
  }
  if (offset < 0 || count > FOpened.Size - offset)
    throw EReadError("Cannot read file \"" + FileName() + "\". It ends before byte " +
                     std::to_string(std::max<int64_t>(offset, 0) + count));
  CheckUnchanged();
  try {
    CopyFileRange(*FFile, offset, target, count, progress);
  } catch (const EReadError&) {
    CheckUnchanged();
    throw;
  }
  CheckUnchanged();
}

void TsdSourceFile::SetState(TWorkingCopyState state) {
  {
    std::lock_guard<std::mutex> lock(FWaitLock);
    FState.store(state, std::memory_order_release);
  }
  FWake.notify_all();
}

void TsdSourceFile::StartCopy(const TWorkingCopyOptions& options) {
  if (CopyState() != TWorkingCopyState::wcNone || FThread.joinable()) return;
  const int64_t size = FOpened.Size;
  int64_t room = options.Room;
  const int fd = options.Folder.empty() ? -1 : CreateUnnamedFile(options.Folder);
  if (fd >= 0) {
    FCopy = std::make_unique<THandleStream>(fd, options.Folder + " (the working copy of " + FileName() + ")");
    if (options.AllowClone && room < 0 && CloneFile(*FFile, *FCopy)) {
      if (Changed()) {
        FCopy.reset();
        SetState(TWorkingCopyState::wcChanged);
        Notice();
      } else {
        FCopied.store(size, std::memory_order_release);
        SetState(TWorkingCopyState::wcComplete);
      }
      return;
    }
    // The whole copy's room is taken before a byte is copied, and only while a save's
    // room is left beside it: a disk without it keeps the file as the document's
    // source rather than being filled up by the copy.
    if (room < 0) {
      struct stat mine {};
      const int64_t free = FreeRoom(fd);
      const bool shared = ::fstat(fd, &mine) == 0 && uint64_t(mine.st_dev) == FOpened.Device;
      const int64_t needed = size + (shared ? size : 0) + kRoomMargin;
      if (free >= 0 && free < needed) room = 0;
      else if (::posix_fallocate(fd, 0, size) == ENOSPC) room = 0;
    }
  } else {
    room = 0;
  }
  if (size == 0 && room != 0) {
    SetState(TWorkingCopyState::wcComplete);
    return;
  }
  SetState(room == 0 ? TWorkingCopyState::wcNoRoom : TWorkingCopyState::wcCopying);
  if (room == 0) FCopy.reset();
  FThread = std::thread([this, room] { Run(room); });
}

void TsdSourceFile::Run(int64_t room) {
  LowerThisThread();
  const int64_t size = FOpened.Size;
  int64_t done = 0;
  auto stopped = [this] {
    std::lock_guard<std::mutex> lock(FWaitLock);
    return FStop;
  };
  auto changed = [this] {
    SetState(TWorkingCopyState::wcChanged);
    Notice();
  };
  if (CopyState() == TWorkingCopyState::wcCopying) {
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min(kCopyPiece, size)));
    while (done < size) {
      if (stopped()) return;
      if (room >= 0 && done >= room) break;
      const int64_t n = std::min({kCopyPiece, size - done, room >= 0 ? room - done : kCopyPiece});
      // Taken only when the file is the same before and after the read: a piece read
      // while another program writes is no piece of the file as it was.
      if (Changed()) return changed();
      bool read = true;
      try {
        ReadFileAt(*FFile, done, buffer.data(), n);
      } catch (const EReadError&) {
        read = false;
      }
      if (!read || Changed()) return changed();
      bool written = true;
      for (int64_t at = 0; at < n && written;) {
        const ssize_t w = ::pwrite(FCopy->Handle(), buffer.data() + at, size_t(n - at), done + at);
        if (w < 0 && errno == EINTR) continue;
        written = w > 0;
        at += w > 0 ? w : 0;
      }
      if (!written) break;  // a full disk, a quota, a failing disk: what is copied stays
      done += n;
      FCopied.store(done, std::memory_order_release);
      std::this_thread::yield();
    }
    if (done == size) return SetState(TWorkingCopyState::wcComplete);
    SetState(TWorkingCopyState::wcNoRoom);
  }
  // The rest stays in the file: watched, so that a change is told when it happens and
  // not only when the document next reads.
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(FWaitLock);
      if (FWake.wait_for(lock, kWatchStep, [this] { return FStop; })) return;
    }
    if (Changed()) return changed();
  }
}

void TsdSourceFile::WaitForCopy() {
  std::unique_lock<std::mutex> lock(FWaitLock);
  FWake.wait(lock, [this] { return FStop || FState.load(std::memory_order_acquire) != TWorkingCopyState::wcCopying; });
}

}  // namespace orv
