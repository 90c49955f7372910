// The one background thread that keeps every image resource in a most-recently-used
// list and now and then unloads those not used lately, so that a document with many
// photos does not keep all of them decoded. Its lock is also the global document
// lock: every resource access, every load and save of a document and every page
// operation on the storage takes it, always before a storage container's own lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {

class TdtpResource;

class TdtpResourceThread {
public:
  static constexpr int MaxLoadedCount = 10;
  static constexpr int64_t MaxLoadedMemory = 536870912;  // 512 MiB
  static constexpr uint32_t PassInterval = 2000;         // ms between timed passes, at least
  static constexpr int TouchThreshold = 20;              // touches a timed pass needs, more than
  static constexpr uint32_t CycleTime = 10;              // ms the loop sleeps

  TdtpResourceThread();
  ~TdtpResourceThread();  // stops the loop first
  TdtpResourceThread(const TdtpResourceThread&) = delete;
  TdtpResourceThread& operator=(const TdtpResourceThread&) = delete;

  // The background loop; Stop returns once it has ended. Both may be called again.
  void Start();
  void Stop();
  bool Running() const { return FThread.joinable(); }

  void AddResource(TdtpResource* resource);     // at the front, once
  void RemoveResource(TdtpResource* resource);
  // Moves a listed resource to the front and counts one touch, unless it is first.
  void TouchResource(TdtpResource* resource);
  int GetResourceCount() const;
  TdtpResource* GetResources(int index) const;  // nullptr outside 0..count-1
  int IndexOf(const TdtpResource* resource) const;
  int TouchCount() const;

  // One pass: past the ten most recently used, or once those left loaded hold more
  // than 512 MiB, every resource is unloaded (those in use excepted). Unless a listed
  // resource's document favours speed, the scratch arena's idle blocks go too.
  void UnloadOldResources();
  // One cycle of the loop without its sleep: a pass when more than PassInterval ms
  // went by since the last timed one (tick counter, unsigned difference) and more
  // than TouchThreshold touches were counted. True when it made the pass.
  bool Step();

  // The global document lock, re-entrant for the holder.
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }

private:
  void Execute();
  void ReleaseScratch();

  mutable std::recursive_mutex FLock;
  std::vector<TdtpResource*> FResources;  // most recently used first
  uint32_t FLastPass = 0;
  int FTouchCount = 0;

  std::thread FThread;
  std::mutex FWakeLock;
  std::condition_variable FWake;
  bool FTerminated = false;
};

// The process-wide instance; its list and lock exist from first use to the end of
// the process, its loop runs between StartResourceThread and StopResourceThread.
TdtpResourceThread& ResourceThread();
void StartResourceThread();
void StopResourceThread();

void LockDocumentIO();
void UnlockDocumentIO();
// An unloading pass at once (the document runs one after writing each page).
void TouchResources();

// Holds the global document lock for a scope.
class TDocumentIOLock {
public:
  TDocumentIOLock() { LockDocumentIO(); }
  ~TDocumentIOLock() { UnlockDocumentIO(); }
  TDocumentIOLock(const TDocumentIOLock&) = delete;
  TDocumentIOLock& operator=(const TDocumentIOLock&) = delete;
};

}  // namespace orv
