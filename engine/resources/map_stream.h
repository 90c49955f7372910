// The byte store of an image resource: a stream whose memory is a list of equal
// blocks, so that a photo's encoded bytes grow without ever being copied into a
// larger buffer and go back to the system block by block when the stream shrinks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/stream.h"

namespace orv {

class TMapStream : public TStream {
public:
  TMapStream();
  ~TMapStream() override = default;
  TMapStream(const TMapStream&) = delete;
  TMapStream& operator=(const TMapStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // Seeking past the end grows the stream to that position.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }
  // Adds or releases whole blocks; a position past the new end moves to the end.
  void SetSize(int64_t newSize) override;
  void Clear() { SetSize(0); }

  int64_t BlockSize() const { return FBlockSize; }
  int64_t BlockCount() const { return static_cast<int64_t>(FBlocks.size()); }
  // The bytes as one piece (a copy), for callers that need contiguous memory.
  std::vector<uint8_t> Bytes() const;
  // Raised by every write and size change: a reader that remembers something about
  // the bytes (a decode that failed) compares it with the count it saw.
  int64_t Generation() const { return FGeneration; }
  // Exchanges the bytes (and positions) of two streams without copying a block.
  void Swap(TMapStream& other);
  // Takes size bytes without clearing the new ones, for a writer that fills each of
  // them through Piece before anything reads them.
  void SetSizeUnfilled(int64_t size) { Resize(size, false); }
  // The bytes from offset on as far as its block goes (up to the end).
  std::pair<uint8_t*, size_t> Piece(int64_t offset);
  // The bytes block by block, in order, without a copy.
  void ForEachPiece(const std::function<void(const uint8_t* data, size_t count)>& piece) const;

private:
  void Resize(int64_t newSize, bool clearNew);  // SetSize, the new bytes cleared or left to the caller

  int64_t FBlockSize;
  std::vector<std::unique_ptr<uint8_t[]>> FBlocks;
  int64_t FSize = 0;
  int64_t FPosition = 0;
  int64_t FGeneration = 0;
};

}  // namespace orv
