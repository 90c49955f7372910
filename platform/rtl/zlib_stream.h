// zlib's deflate format both ways: the program's one place that calls zlib. Inflated
// bytes go to a TSpillStream, so that a large result, or a small block that claims to
// unpack to gigabytes, never has to fit in memory, and a cap ends a hostile one early.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/stream.h"

namespace orv {

ORV_DECLARE_EXCEPTION(EZlibError, Exception)

// A stream that keeps its bytes in memory up to a limit and moves them to a temporary
// file once it grows past it. The file has no name on disk (it is unlinked from the
// start), so it goes with the stream however the program ends.
class TSpillStream : public TStream {
public:
  static constexpr int64_t DefaultMemoryLimit = 4 * 1024 * 1024;

  // folder: where the temporary file goes; empty: the system's temporary folder.
  explicit TSpillStream(int64_t memoryLimit = DefaultMemoryLimit, std::string folder = {});
  ~TSpillStream() override;
  TSpillStream(const TSpillStream&) = delete;
  TSpillStream& operator=(const TSpillStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  // Raises EFCreateError when the temporary file cannot be made, and EWriteError with
  // the system's reason when it cannot be written (a full disk), as a file does.
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t newSize) override;

  int64_t MemoryLimit() const { return FMemoryLimit; }
  bool Spilled() const { return FFile != nullptr; }
  // The temporary file's descriptor, -1 while the bytes are in memory.
  int SpillHandle() const;

private:
  void Spill(int64_t neededSize);

  int64_t FMemoryLimit;
  std::string FFolder;
  std::vector<uint8_t> FMemory;
  int64_t FPosition = 0;                 // while in memory; the file keeps its own
  std::unique_ptr<THandleStream> FFile;  // once spilled
};

constexpr int ZlibDefaultLevel = 6;

// The bytes as one zlib stream (level 0 .. 9; EInvalidArgument otherwise).
std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size, int level = ZlibDefaultLevel);
// The source from its position to its end, written to target as one zlib stream.
void ZlibCompress(TStream& source, TStream& target, int level = ZlibDefaultLevel);

// Inflates the zlib stream that starts at source's position. Raises EZlibError
// "Decompressed data exceeds <cap> bytes" as soon as the output would pass cap (having
// written at most cap bytes), and "Damaged compressed data" on a damaged or truncated
// stream; nothing is left behind then. Bytes after the stream's end are not read as
// part of it: source is left just past the end.
std::unique_ptr<TSpillStream> ZlibInflate(TStream& source, int64_t cap);
std::unique_ptr<TSpillStream> ZlibInflate(const uint8_t* data, size_t size, int64_t cap);

// The first count bytes the zlib stream at source's position inflates to (all of them
// when it holds fewer), the rest never inflated: what a packed file begins with. Raises
// "Damaged compressed data" when those bytes cannot be had.
std::vector<uint8_t> ZlibInflateHead(TStream& source, size_t count);

// Where a reader that knows its format takes the inflated bytes: it says how many it
// takes next, so that it sees its first bytes before any more are inflated, and when it
// has all it wants, so that the rest of the stream is never inflated.
class TInflateSink {
public:
  virtual ~TInflateSink() = default;
  // The most bytes the next Take may bring; 0 once nothing more is wanted.
  virtual int64_t Room() = 0;
  // The next count bytes (1 .. Room()); may raise to refuse them.
  virtual void Take(const uint8_t* data, int64_t count) = 0;
};

// Inflates as above into sink, stopping early once its Room is 0 (source is then left
// somewhere inside the stream). Returns the bytes inflated.
int64_t ZlibInflate(TStream& source, TInflateSink& sink, int64_t cap);

// The error of output past cap, as the inflation raises it.
EZlibError ZlibCapError(int64_t cap);

// Every byte inflated by this process so far: what a refusal cost, for the tests.
int64_t ZlibBytesInflated();

}  // namespace orv
