#include "engine/resources/resource_thread.h"

#include <algorithm>
#include <cstdlib>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/resources/resource.h"
#include "platform/gfx/scratch_arena.h"
#include "platform/ui/time_source.h"

namespace orv {

TdtpResourceThread::TdtpResourceThread() = default;

TdtpResourceThread::~TdtpResourceThread() { Stop(); }

void TdtpResourceThread::Start() {
  if (FThread.joinable()) return;
  {
    std::lock_guard guard(FWakeLock);
    FTerminated = false;
  }
  FThread = std::thread([this] { Execute(); });
}

void TdtpResourceThread::Stop() {
  if (!FThread.joinable()) return;
  {
    std::lock_guard guard(FWakeLock);
    FTerminated = true;
  }
  FWake.notify_all();
  FThread.join();
}

void TdtpResourceThread::Execute() {
  // Named, so that a look at the process's threads tells which one trims the pictures.
  pthread_setname_np(pthread_self(), "orv-resources");
  // Below the window thread: trimming memory never competes with painting.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 1);
  std::unique_lock wake(FWakeLock);
  while (!FTerminated) {
    wake.unlock();
    try {
      Step();
    } catch (...) {
      // A resource that cannot be unloaded stays loaded; the loop goes on.
    }
    wake.lock();
    FWake.wait_for(wake, std::chrono::milliseconds(CycleTime), [this] { return FTerminated; });
  }
}

bool TdtpResourceThread::Step() {
  std::lock_guard guard(FLock);
  if (TickDiff(FLastPass, TimeSource().TickCount()) <= PassInterval || FTouchCount <= TouchThreshold) return false;
  UnloadOldResources();
  FLastPass = TimeSource().TickCount();
  FTouchCount = 0;
  return true;
}

void TdtpResourceThread::AddResource(TdtpResource* resource) {
  if (!resource) return;
  std::lock_guard guard(FLock);
  if (std::find(FResources.begin(), FResources.end(), resource) != FResources.end()) return;
  FResources.insert(FResources.begin(), resource);
}

void TdtpResourceThread::RemoveResource(TdtpResource* resource) {
  std::lock_guard guard(FLock);
  auto it = std::find(FResources.begin(), FResources.end(), resource);
  if (it != FResources.end()) FResources.erase(it);
}

void TdtpResourceThread::TouchResource(TdtpResource* resource) {
  std::lock_guard guard(FLock);
  if (FResources.empty() || FResources.front() == resource) return;
  auto it = std::find(FResources.begin(), FResources.end(), resource);
  if (it != FResources.end()) std::rotate(FResources.begin(), it, it + 1);
  ++FTouchCount;
}

int TdtpResourceThread::GetResourceCount() const {
  std::lock_guard guard(FLock);
  return static_cast<int>(FResources.size());
}

TdtpResource* TdtpResourceThread::GetResources(int index) const {
  std::lock_guard guard(FLock);
  if (index < 0 || index >= static_cast<int>(FResources.size())) return nullptr;
  return FResources[static_cast<size_t>(index)];
}

int TdtpResourceThread::IndexOf(const TdtpResource* resource) const {
  std::lock_guard guard(FLock);
  auto it = std::find(FResources.begin(), FResources.end(), resource);
  return it == FResources.end() ? -1 : static_cast<int>(it - FResources.begin());
}

int TdtpResourceThread::TouchCount() const {
  std::lock_guard guard(FLock);
  return FTouchCount;
}

void TdtpResourceThread::UnloadOldResources() {
  std::lock_guard guard(FLock);
  ReleaseScratch();
  if (static_cast<int>(FResources.size()) <= MaxLoadedCount) return;
  // Unloading may encode a changed picture, which touches nothing in this list; the
  // walk still works on a copy so that no callback can pull the list from under it.
  const std::vector<TdtpResource*> order = FResources;
  int64_t kept = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    TdtpResource* resource = order[i];
    if (static_cast<int>(i) >= MaxLoadedCount || kept > MaxLoadedMemory) {
      try {
        resource->Unload();
      } catch (const Exception&) {
        // Its picture could not be encoded: it stays as it is until the next pass.
      }
    } else {
      kept += resource->GetMemorySize();
    }
  }
}

void TdtpResourceThread::ReleaseScratch() {
  // The passes' working memory kept between them is the first to go where memory is
  // favoured; where a document favours speed it stays, within the arena's idle limit.
  const bool speed = std::any_of(FResources.begin(), FResources.end(), [](const TdtpResource* r) {
    return r->Document() && r->Document()->KeepsDecodedResources();
  });
  if (!speed) ScratchArena().Release();
}

// ---- process-wide ------------------------------------------------------------------

TdtpResourceThread& ResourceThread() {
  // Never destroyed: resources owned by objects of static lifetime may still leave
  // the list while the process ends.
  static TdtpResourceThread* instance = new TdtpResourceThread();
  return *instance;
}

void StartResourceThread() {
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(StopResourceThread); });
  ResourceThread().Start();
}

void StopResourceThread() { ResourceThread().Stop(); }

void LockDocumentIO() { ResourceThread().Lock(); }
void UnlockDocumentIO() { ResourceThread().Unlock(); }
void TouchResources() { ResourceThread().UnloadOldResources(); }

}  // namespace orv
