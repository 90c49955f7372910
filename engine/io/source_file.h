// The file a storage was opened on, read where it lies, and the storage's own copy of
// it. Linux has no open mode that keeps other writers out, so another program may
// write, shorten or replace the file while a document reads from it. Nothing of the
// file is therefore mapped (a shortened file would end the program with SIGBUS): every
// read is a pread whose count is checked, and the file's identity (its size and the
// time of its last write) is compared with what it was at the open before and after
// each read from it. A file that changed is read no more: the read raises
// ESourceChanged, which names the file.
//
// The working copy makes the document independent of the file: its bytes go, front to
// back, into an unnamed file of the program's own in the cache folder, as one clone of
// its blocks where the file system clones, else copied on a thread of its own at idle
// priority, which gives way to everything the program reads itself. Reads of what is
// copied go to the copy; the rest to the file, checked as above. A copy that finds no
// room stops where it is, and its thread goes on watching the file, so that a change is
// still seen at once.
//
// The copy is read by offset, as any range of the file: a reader that wants the bytes
// of one stream of the storage again later (ReadAt) gets them from the copy while the
// user's file may be anything by then.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/rtl/handle_stream.h"
#include "platform/rtl/stream.h"

namespace orv {

// A read of a file that another program changed since it was opened.
class ESourceChanged : public EReadError {
public:
  explicit ESourceChanged(const std::string& fileName);
  std::string FileName;
};

struct TWorkingCopyOptions {
  std::string Folder;  // where the copy is made: the user's cache folder
  // For tests: the copy finds no room past this many bytes, as on a full disk (-1: the
  // disk decides).
  int64_t Room = -1;
  // For tests: the thread copies even where the file system could clone.
  bool AllowClone = true;
};

enum class TWorkingCopyState {
  wcNone,      // not started
  wcCopying,   // the thread copies
  wcComplete,  // the copy holds the whole file
  wcNoRoom,    // the copy stopped for want of room (or could not be made); the file is watched
  wcChanged,   // the file changed before the copy was complete; the copy holds what it had
};

class TsdSourceFile : public TStream {
public:
  // Opened read-only, with a shared advisory lock (a storage that writes the file takes
  // it exclusively). Raises EFOpenError naming the file.
  explicit TsdSourceFile(const std::string& fileName);
  ~TsdSourceFile() override;
  TsdSourceFile(const TsdSourceFile&) = delete;
  TsdSourceFile& operator=(const TsdSourceFile&) = delete;

  // At the position: all that lies before the size the file had at its open, or
  // ESourceChanged / EReadError naming the file.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FOpened.Size; }

  // All count bytes from offset, from the copy where it holds them, else from the file,
  // checked; the position is left alone.
  void ReadAt(int64_t offset, void* buffer, int64_t count);
  // count bytes from offset to target at its position, by the kernel, from the copy
  // where it holds them, else from the file, whose identity is checked before and
  // after: a file that changed in between raises ESourceChanged (what was written to
  // target is then no copy of anything, and the caller drops it).
  void CopyTo(int64_t offset, THandleStream& target, int64_t count,
              const std::function<void(int64_t done)>& progress = {});

  const std::string& FileName() const { return FFile->FileName(); }
  // As it was at the open.
  const TFileIdentity& Identity() const { return FOpened; }
  // Whether the file holds other bytes than at the open, looked at now (once seen, it
  // stays so).
  bool Changed();
  // Whether count bytes from offset can still be read as they were at the open: the
  // copy holds them, or the file has not changed.
  bool Holds(int64_t offset, int64_t count);

  // Starts the working copy (once; later calls do nothing). A copy that cannot be made
  // at all (no folder, no room) leaves the state wcNoRoom.
  void StartCopy(const TWorkingCopyOptions& options);
  TWorkingCopyState CopyState() const { return FState.load(std::memory_order_acquire); }
  // The bytes the copy holds, from the file's start.
  int64_t Copied() const { return FCopied.load(std::memory_order_acquire); }
  // Until the copy ends (complete, out of room or changed): for tests and benchmarks.
  void WaitForCopy();
  // Ends the copy's thread (what it copied stays readable); OnChanged is not called
  // after it returns.
  void StopCopy();
  // The copy itself, for a reader that maps what lies below Copied(); nullptr without one.
  const THandleStream* CopyFile() const { return FCopy.get(); }
  // Called once, on the copy's thread, when it sees the file change while the copy is
  // not complete. Set before StartCopy; it must not call back into this object.
  std::function<void()> OnChanged;

private:
  void CheckUnchanged();
  void Run(int64_t room);
  void SetState(TWorkingCopyState state);
  void Notice();

  std::unique_ptr<THandleStream> FFile;
  std::unique_ptr<THandleStream> FCopy;
  TFileIdentity FOpened;
  int64_t FPosition = 0;
  std::atomic<bool> FChanged{false};
  std::atomic<int64_t> FCopied{0};
  std::atomic<TWorkingCopyState> FState{TWorkingCopyState::wcNone};
  std::atomic<bool> FNoticed{false};
  std::mutex FWaitLock;
  std::condition_variable FWake;
  bool FStop = false;
  std::thread FThread;
};

}  // namespace orv
