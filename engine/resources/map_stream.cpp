/*
 * Keeps a stream's bytes in a list of equal blocks; a position divided by the block size gives the
 * block, the remainder the offset in it. Read and Write step from block to block, Resize adds and
 * drops blocks, and Seek grows the stream through SetSize. The position never passes the end,
 * which Write relies on. Calls that may change the bytes raise the generation.
 */
#include "engine/resources/map_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <unistd.h>

namespace orv {

namespace {

int64_t AllocationGranularity() {
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) throw EStreamError("Memory map page size is zero");
  // At least 64 KiB: a photo's bytes fill thousands of blocks already at that size.
  return std::max<int64_t>(page, 64 * 1024);
}

}  // namespace

TMapStream::TMapStream() : FBlockSize(AllocationGranularity()) {}

void TMapStream::SetSize(int64_t newSize) { Resize(newSize, true); }

void TMapStream::Resize(int64_t newSize, bool clearNew) {
  if (newSize < 0) throw EStreamError("Stream size error");
  ++FGeneration;
  // Rounded up: with blocks of 65536 bytes, a size of 65537 takes two blocks and 0 takes none.
  const int64_t blocks = (newSize + FBlockSize - 1) / FBlockSize;
  if (blocks < BlockCount()) {
    FBlocks.resize(static_cast<size_t>(blocks));
  } else {
    // Room for the pointers first, so that emplace_back need not reallocate and cannot fail with a
    // new block still unowned.
    FBlocks.reserve(static_cast<size_t>(blocks));
    try {
      while (BlockCount() < blocks) FBlocks.emplace_back(new uint8_t[static_cast<size_t>(FBlockSize)]);
    } catch (const std::bad_alloc&) {
      // FSize is still the old size here, so the list goes back to what it was.
      FBlocks.resize(static_cast<size_t>((FSize + FBlockSize - 1) / FBlockSize));
      throw EOutOfMemory("Out of memory");
    }
  }
  // Bytes that come into the stream by growing read as zeros.
  for (int64_t at = FSize; clearNew && at < newSize;) {
    // Growing from 100 to 70000 with blocks of 65536 clears 65436 bytes in the first block, then
    // 4464 in the second.
    const int64_t offset = at % FBlockSize;
    const int64_t n = std::min(FBlockSize - offset, newSize - at);
    std::memset(FBlocks[static_cast<size_t>(at / FBlockSize)].get() + offset, 0, static_cast<size_t>(n));
    at += n;
  }
  FSize = newSize;
  if (FPosition > FSize) FPosition = FSize;
}

// A read near the end comes up short: 10 bytes for a count of 20 at position 90 of 100.
int64_t TMapStream::Read(void* buffer, int64_t count) {
  const int64_t n = std::clamp<int64_t>(FSize - FPosition, 0, std::max<int64_t>(count, 0));
  auto* out = static_cast<uint8_t*>(buffer);
  for (int64_t done = 0; done < n;) {
    const int64_t offset = FPosition % FBlockSize;
    const int64_t piece = std::min(FBlockSize - offset, n - done);
    std::memcpy(out + done, FBlocks[static_cast<size_t>(FPosition / FBlockSize)].get() + offset,
                static_cast<size_t>(piece));
    done += piece;
    FPosition += piece;
  }
  return n;
}

int64_t TMapStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // The position is never past the end (a seek there grows the stream), so the bytes
  // a write grows the stream by are all written here: no zeros first.
  if (FPosition + count > FSize) Resize(FPosition + count, false);
  // Needed for writes within the old size, which do not pass through Resize.
  ++FGeneration;
  const auto* in = static_cast<const uint8_t*>(buffer);
  for (int64_t done = 0; done < count;) {
    const int64_t offset = FPosition % FBlockSize;
    const int64_t piece = std::min(FBlockSize - offset, count - done);
    std::memcpy(FBlocks[static_cast<size_t>(FPosition / FBlockSize)].get() + offset, in + done,
                static_cast<size_t>(piece));
    done += piece;
    FPosition += piece;
  }
  return count;
}

int64_t TMapStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t pos = offset;
  if (origin == soCurrent) pos += FPosition;
  if (origin == soEnd) pos += FSize;
  if (pos < 0) throw EStreamError("Stream seek error");
  if (pos > FSize) SetSize(pos);
  FPosition = pos;
  return FPosition;
}

void TMapStream::Swap(TMapStream& other) {
  if (&other == this) return;
  // The block size goes with the blocks, because positions are split by it.
  std::swap(FBlockSize, other.FBlockSize);
  std::swap(FBlocks, other.FBlocks);
  std::swap(FSize, other.FSize);
  std::swap(FPosition, other.FPosition);
  // Generations are raised, not exchanged, so a count remembered for either stream no longer
  // matches.
  ++FGeneration;
  ++other.FGeneration;
}

std::pair<uint8_t*, size_t> TMapStream::Piece(int64_t offset) {
  if (offset < 0 || offset >= FSize) return {nullptr, 0};
  ++FGeneration;  // the caller writes through it
  // Offset 70000 of 200000 with blocks of 65536 lies 4464 into the second block, which leaves
  // 61072 bytes.
  const int64_t inBlock = offset % FBlockSize;
  return {FBlocks[static_cast<size_t>(offset / FBlockSize)].get() + inBlock,
          static_cast<size_t>(std::min(FBlockSize - inBlock, FSize - offset))};
}

void TMapStream::ForEachPiece(const std::function<void(const uint8_t* data, size_t count)>& piece) const {
  for (int64_t at = 0; at < FSize; at += FBlockSize)
    piece(FBlocks[static_cast<size_t>(at / FBlockSize)].get(), static_cast<size_t>(std::min(FBlockSize, FSize - at)));
}

// The position stays where it is, and the copy is unaffected by later changes to the stream.
std::vector<uint8_t> TMapStream::Bytes() const {
  std::vector<uint8_t> out(static_cast<size_t>(FSize));
  for (int64_t at = 0; at < FSize; at += FBlockSize)
    std::memcpy(out.data() + at, FBlocks[static_cast<size_t>(at / FBlockSize)].get(),
                static_cast<size_t>(std::min(FBlockSize, FSize - at)));
  return out;
}

}  // namespace orv
