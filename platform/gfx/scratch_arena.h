// Working memory of the picture-sized passes (blurs, feathers, filters), kept between
// calls. The first write to a fresh block faults in every page of it, on a busy
// machine many times the cost of the pass itself, and a zeroed std::vector does that
// on the calling thread before any row worker starts; a block used before is written
// at memory speed. Blocks come uninitialised: a pass that reads an element before it
// writes it clears the block itself. Blocks of a few megabytes and more are mappings of
// their own with huge pages, so that even their first touch is cheap.
//
// Idle blocks are freed when a request finds none large enough (so the arena only
// allocates with nothing idle, and never holds more than the largest set of blocks
// taken at once), when the idle ones pass the idle limit, and on Release, which the
// resource thread calls under memory pressure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orv {

class TScratchArena {
public:
  // Requests below this go to the heap directly: they are cheap to fault in, and
  // keeping them would only split the arena's blocks.
  static constexpr size_t MinBlockBytes = 256 * 1024;
  static constexpr size_t Alignment = 64;  // whole cache lines, and room for any vector load
  static constexpr int64_t DefaultIdleLimit = int64_t(512) * 1024 * 1024;

  // One block, given back to its arena when it goes out of scope.
  class TBlock {
  public:
    TBlock() = default;
    TBlock(TBlock&& other) noexcept { *this = std::move(other); }
    TBlock& operator=(TBlock&& other) noexcept;
    TBlock(const TBlock&) = delete;
    TBlock& operator=(const TBlock&) = delete;
    ~TBlock() { Reset(); }

    void* Data() const { return FData; }
    size_t Bytes() const { return FBytes; }  // at least what was asked for
    void Reset();                            // gives the block back now

  private:
    friend class TScratchArena;
    TScratchArena* FArena = nullptr;  // nullptr for a block of the heap's own
    void* FData = nullptr;
    size_t FBytes = 0;
  };

  TScratchArena() = default;
  ~TScratchArena();
  TScratchArena(const TScratchArena&) = delete;
  TScratchArena& operator=(const TScratchArena&) = delete;

  // A block of at least bytes, uninitialised, Alignment-aligned; the smallest idle one
  // that is large enough. Throws std::bad_alloc as new does.
  TBlock Take(size_t bytes);

  void Release();  // frees every idle block
  // Idle bytes kept at most; a block given back beyond them is freed. Below 0 means 0.
  void SetIdleLimit(int64_t bytes);
  int64_t IdleLimit() const;
  int64_t IdleBytes() const;
  int64_t TakenBytes() const;  // blocks of the arena handed out and not yet back

private:
  struct TIdle {
    void* Data;
    size_t Bytes;
  };
  void GiveBack(void* data, size_t bytes);
  void FreeIdle(std::vector<TIdle>& idle);

  mutable std::mutex FLock;
  std::vector<TIdle> FIdle;
  int64_t FIdleBytes = 0;
  int64_t FTakenBytes = 0;
  int64_t FIdleLimit = DefaultIdleLimit;
};

// The process-wide arena every pass takes its blocks from.
TScratchArena& ScratchArena();

// A typed view of a block of count elements of a trivial type T, uninitialised.
template <class T>
class TScratch {
public:
  explicit TScratch(size_t count) : FBlock(ScratchArena().Take(count * sizeof(T))), FCount(count) {}
  T* Data() const { return static_cast<T*>(FBlock.Data()); }
  T& operator[](size_t i) const { return Data()[i]; }
  size_t Size() const { return FCount; }

private:
  TScratchArena::TBlock FBlock;
  size_t FCount;
};

}  // namespace orv
