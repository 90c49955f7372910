#include "platform/gfx/scratch_arena.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/gfx/page_mapping.h"

namespace orv {

namespace {

// Blocks of a few megabytes and more get mappings of their own with huge pages: the
// first pass over a fresh one then faults in 2 MiB at a time rather than 4 KiB.
constexpr size_t kMappedBlockBytes = size_t(2) << 20;

bool Mapped(size_t bytes) { return !kHeapOnlyBuffers && bytes >= kMappedBlockBytes; }

void* Allocate(size_t bytes) {
  if (!Mapped(bytes)) return ::operator new(bytes, std::align_val_t(TScratchArena::Alignment));
  void* data = MapBufferPages(bytes);
  if (!data) throw std::bad_alloc();
  return data;
}

void Free(void* data, size_t bytes) {
  if (Mapped(bytes)) UnmapBufferPages(data, bytes);
  else ::operator delete(data, std::align_val_t(TScratchArena::Alignment));
}

}  // namespace

TScratchArena::TBlock& TScratchArena::TBlock::operator=(TBlock&& other) noexcept {
  if (this != &other) {
    Reset();
    FArena = std::exchange(other.FArena, nullptr);
    FData = std::exchange(other.FData, nullptr);
    FBytes = std::exchange(other.FBytes, 0);
  }
  return *this;
}

void TScratchArena::TBlock::Reset() {
  if (!FData) return;
  if (FArena) FArena->GiveBack(FData, FBytes);
  else Free(FData, FBytes);
  FArena = nullptr, FData = nullptr, FBytes = 0;
}

TScratchArena::~TScratchArena() { Release(); }

TScratchArena::TBlock TScratchArena::Take(size_t bytes) {
  TBlock block;
  bytes = std::max<size_t>(bytes, 1);
  if (bytes < MinBlockBytes) {
    block.FData = Allocate(bytes);
    block.FBytes = bytes;
    return block;
  }
  std::vector<TIdle> unfit;
  {
    std::lock_guard guard(FLock);
    auto best = FIdle.end();
    for (auto it = FIdle.begin(); it != FIdle.end(); ++it)
      if (it->Bytes >= bytes && (best == FIdle.end() || it->Bytes < best->Bytes)) best = it;
    if (best != FIdle.end()) {
      block.FArena = this, block.FData = best->Data, block.FBytes = best->Bytes;
      FIdleBytes -= int64_t(best->Bytes);
      FTakenBytes += int64_t(best->Bytes);
      FIdle.erase(best);
      return block;
    }
    // None is large enough: the idle ones go before the new one comes, so that the
    // arena never holds more than the blocks in use at once.
    unfit.swap(FIdle);
    FIdleBytes = 0;
  }
  FreeIdle(unfit);
  block.FData = Allocate(bytes);
  block.FArena = this, block.FBytes = bytes;
  std::lock_guard guard(FLock);
  FTakenBytes += int64_t(bytes);
  return block;
}

void TScratchArena::GiveBack(void* data, size_t bytes) {
  {
    std::lock_guard guard(FLock);
    FTakenBytes -= int64_t(bytes);
    if (FIdleBytes + int64_t(bytes) <= FIdleLimit) {
      FIdle.push_back({data, bytes});
      FIdleBytes += int64_t(bytes);
      return;
    }
  }
  Free(data, bytes);
}

void TScratchArena::FreeIdle(std::vector<TIdle>& idle) {
  for (const TIdle& b : idle) Free(b.Data, b.Bytes);
  idle.clear();
}

void TScratchArena::Release() {
  std::vector<TIdle> idle;
  {
    std::lock_guard guard(FLock);
    idle.swap(FIdle);
    FIdleBytes = 0;
  }
  FreeIdle(idle);
}

void TScratchArena::SetIdleLimit(int64_t bytes) {
  std::vector<TIdle> over;
  {
    std::lock_guard guard(FLock);
    FIdleLimit = std::max<int64_t>(bytes, 0);
    // The largest go first: they are the ones a smaller limit is about.
    std::sort(FIdle.begin(), FIdle.end(), [](const TIdle& a, const TIdle& b) { return a.Bytes < b.Bytes; });
    while (FIdleBytes > FIdleLimit) {
      over.push_back(FIdle.back());
      FIdleBytes -= int64_t(FIdle.back().Bytes);
      FIdle.pop_back();
    }
  }
  FreeIdle(over);
}

int64_t TScratchArena::IdleLimit() const {
  std::lock_guard guard(FLock);
  return FIdleLimit;
}

int64_t TScratchArena::IdleBytes() const {
  std::lock_guard guard(FLock);
  return FIdleBytes;
}

int64_t TScratchArena::TakenBytes() const {
  std::lock_guard guard(FLock);
  return FTakenBytes;
}

TScratchArena& ScratchArena() {
  // Never destroyed: a pass on a worker may still hold a block while the program ends.
  static TScratchArena* arena = new TScratchArena;
  return *arena;
}

}  // namespace orv
