/*
 * Packs and unpacks zlib streams in chunks, so that neither side needs the whole data in memory.
 * Every inflation runs through the one loop that feeds a TInflateSink: the sink's Room bounds each
 * step, the cap bounds the total, and Take receives what was produced. The overloads returning a
 * stream collect into a TSpillStream, which starts as a memory block and switches once, for good,
 * to a nameless temporary file. From that switch on, its operations are passed to the file, which
 * then holds the position.
 */
#include "platform/rtl/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "platform/rtl/handle_stream.h"
#include "platform/rtl/numtext.h"

namespace orv {

namespace {

constexpr size_t kChunk = 256 * 1024;

// A file without a name: O_TMPFILE where the file system has it, else a fresh name
// unlinked at once, before any byte is written.
std::unique_ptr<THandleStream> CreateNamelessFile(const std::string& folder) {
  std::string dir = folder;
  if (dir.empty()) {
    std::error_code ec;
    dir = std::filesystem::temp_directory_path(ec).string();
    if (ec || dir.empty()) dir = "/tmp";
  }
  // O_TMPFILE takes the folder, not a file name, so the stream reports the folder as its FileName.
  // If this open fails for whatever reason, the named file below is tried.
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return std::make_unique<THandleStream>(fd, dir);
  auto file = CreateTempFileStream(dir, "~orv", ".tmp");
  ::unlink(file->FileName().c_str());
  return file;
}

// Bytes read in place, as a stream: no copy of a block that may be large itself.
class TByteView : public TStream {
public:
  // Keeps only the pointer, so the bytes must outlive the view.
  TByteView(const uint8_t* d, size_t n) : FData(d), FSize(static_cast<int64_t>(n)) {}
  int64_t Read(void* buffer, int64_t count) override {
    // A position past the end makes the difference negative; the clamp turns that into a read of 0
    // bytes.
    const int64_t n = std::clamp<int64_t>(FSize - FPos, 0, std::max<int64_t>(count, 0));
    if (n > 0) std::memcpy(buffer, FData + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t pos = offset + (origin == soCurrent ? FPos : origin == soEnd ? FSize : 0);
    if (pos < 0) throw EStreamError("Stream seek error");
    return FPos = pos;
  }

private:
  const uint8_t* FData;
  int64_t FSize, FPos = 0;
};

[[noreturn]] void Damaged() { throw EZlibError("Damaged compressed data"); }

}  // namespace

// ---- spill stream --------------------------------------------------------

TSpillStream::TSpillStream(int64_t memoryLimit, std::string folder)
    : FMemoryLimit(std::max<int64_t>(memoryLimit, 0)), FFolder(std::move(folder)) {}

TSpillStream::~TSpillStream() = default;

int TSpillStream::SpillHandle() const { return FFile ? FFile->Handle() : -1; }

void TSpillStream::Spill(int64_t neededSize) {
  // A size equal to the limit still stays in memory: with a limit of 4194304, the byte after that
  // is the first to cause the move.
  if (FFile || neededSize <= FMemoryLimit) return;
  auto file = CreateNamelessFile(FFolder);
  file->WriteBuffer(FMemory.data(), static_cast<int64_t>(FMemory.size()));
  file->Seek(FPosition, soBeginning);
  // The file is taken over only after the copy and the seek succeeded. Had either raised, the
  // stream would still hold its bytes and position in memory.
  FFile = std::move(file);
  std::vector<uint8_t>().swap(FMemory);  // the memory goes back now, not with the stream
  FPosition = 0;
}

int64_t TSpillStream::Read(void* buffer, int64_t count) {
  if (FFile) return FFile->Read(buffer, count);
  const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(FMemory.size()) - FPosition, 0, std::max<int64_t>(count, 0));
  if (n > 0) std::memcpy(buffer, FMemory.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TSpillStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Spills by where the write will end, before memory grows, so the block in memory never passes
  // the limit.
  if (!FFile) Spill(FPosition + count);
  if (FFile) return FFile->Write(buffer, count);
  // A write beyond the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte block make
  // 12 bytes, of which 4 to 9 are zero.
  if (FPosition + count > static_cast<int64_t>(FMemory.size())) FMemory.resize(static_cast<size_t>(FPosition + count));
  std::memcpy(FMemory.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition += count;
  return count;
}

int64_t TSpillStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (FFile) return FFile->Seek(offset, origin);
  int64_t pos = offset;
  if (origin == soCurrent) pos += FPosition;
  if (origin == soEnd) pos += static_cast<int64_t>(FMemory.size());
  // Raised before FPosition changes, so a refused seek leaves the position as it was. Positions
  // past the end are accepted.
  if (pos < 0) throw EStreamError("Stream seek error");
  FPosition = pos;
  return FPosition;
}

int64_t TSpillStream::Size() { return FFile ? FFile->Size() : static_cast<int64_t>(FMemory.size()); }

void TSpillStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Stream size error");
  if (!FFile) Spill(newSize);
  if (FFile) return FFile->SetSize(newSize);
  FMemory.resize(static_cast<size_t>(newSize));
  // Shrinking pulls the position back to the new end: 100 bytes at position 80, cut to 50, leave
  // it at 50.
  FPosition = std::min(FPosition, newSize);
}

// ---- deflate -------------------------------------------------------------

namespace {

// Runs before deflateInit because a failure there is reported as lack of memory, which would
// mislead for a bad level. It also refuses -1, which zlib takes as its default level.
void CheckLevel(int level) {
  if (level < 0 || level > 9) throw EInvalidArgument("Compression level " + IntToStr(level) + " is not 0 to 9");
}

}  // namespace

std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size, int level) {
  CheckLevel(level);
  TByteView source(data, size);
  TMemoryStream target;
  ZlibCompress(source, target, level);
  return target.Bytes();
}

void ZlibCompress(TStream& source, TStream& target, int level) {
  CheckLevel(level);
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) throw EOutOfMemory("Out of memory");
  struct TEnd {
    z_stream* Z;
    ~TEnd() { deflateEnd(Z); }
  } end{&z};
  std::vector<uint8_t> in(kChunk), out(kChunk);
  int flush = Z_NO_FLUSH;
  do {
    const int64_t n = source.Read(in.data(), static_cast<int64_t>(in.size()));
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    // Only an empty read marks the end, so short reads are fine. An empty source finishes in the
    // first round and still yields a valid stream.
    if (n == 0) flush = Z_FINISH;
    int ret;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      ret = deflate(&z, flush);
      // Z_BUF_ERROR is let through on purpose: when the last output exactly filled the buffer, the
      // extra call may have nothing left to do.
      if (ret == Z_STREAM_ERROR) throw EZlibError("Compression failed");
      target.WriteBuffer(out.data(), static_cast<int64_t>(out.size() - z.avail_out));
    } while (z.avail_out == 0);
    if (flush == Z_FINISH && ret != Z_STREAM_END) throw EZlibError("Compression failed");
  } while (flush != Z_FINISH);
}

// ---- inflate -------------------------------------------------------------

namespace {

// Shared by all inflations in the process, hence atomic.
std::atomic<int64_t> gBytesInflated{0};

// Everything, into a stream that spills.
class TSpillSink : public TInflateSink {
public:
  // No limit of its own: the buffer size and the cap alone bound each step.
  int64_t Room() override { return std::numeric_limits<int64_t>::max(); }
  void Take(const uint8_t* data, int64_t count) override { Result->WriteBuffer(data, count); }
  std::unique_ptr<TSpillStream> Result = std::make_unique<TSpillStream>();
};

}  // namespace

EZlibError ZlibCapError(int64_t cap) { return EZlibError("Decompressed data exceeds " + IntToStr(cap) + " bytes"); }

int64_t ZlibBytesInflated() { return gBytesInflated; }

int64_t ZlibInflate(TStream& source, TInflateSink& sink, int64_t cap) {
  if (cap < 0) throw EInvalidArgument("Negative limit of decompressed data");
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EOutOfMemory("Out of memory");
  struct TEnd {
    z_stream* Z;
    ~TEnd() { inflateEnd(Z); }
  } end{&z};
  std::vector<uint8_t> in(64 * 1024), out(kChunk);
  int64_t total = 0;
  for (;;) {
    // Asked before any input is read, so a sink that wants nothing leaves the source untouched.
    const int64_t room = sink.Room();
    if (room <= 0) return total;
    if (z.avail_in == 0) {
      const int64_t n = source.Read(in.data(), static_cast<int64_t>(in.size()));
      if (n <= 0) Damaged();  // the data ends before the stream does
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(n);
    }
    // Room for one byte past the cap at most: that byte is how a stream over the cap
    // shows, and it is never written.
    z.next_out = out.data();
    // With cap 10 and 10 bytes out, one byte of room remains: a stream that ends there returns 10,
    // while an eleventh byte raises.
    z.avail_out = static_cast<uInt>(std::min({static_cast<int64_t>(out.size()), room, cap - total + 1}));
    const int ret = inflate(&z, Z_NO_FLUSH);
    const int64_t produced = static_cast<int64_t>(z.next_out - out.data());
    // Counted before the cap is checked, so the byte that breaks the cap is included.
    gBytesInflated += produced;
    if (total + produced > cap) throw ZlibCapError(cap);
    if (produced > 0) sink.Take(out.data(), produced);
    total += produced;
    switch (ret) {
      // Input is read in blocks of up to 65536 bytes; if the stream used 65000 of them, the source
      // steps back 536.
      case Z_STREAM_END:
        // What follows the stream belongs to whoever reads on.
        if (z.avail_in > 0) source.Seek(-static_cast<int64_t>(z.avail_in), soCurrent);
        return total;
      case Z_OK:
      case Z_BUF_ERROR:  // no progress without more input: the next round reads it
        break;
      case Z_MEM_ERROR: throw EOutOfMemory("Out of memory");
      default: Damaged();  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
    }
  }
}

std::vector<uint8_t> ZlibInflateHead(TStream& source, size_t count) {
  // Takes the first count bytes and then wants no more.
  class THeadSink : public TInflateSink {
  public:
    explicit THeadSink(size_t count) : Count(count) { Head.reserve(count); }
    int64_t Room() override { return static_cast<int64_t>(Count - Head.size()); }
    void Take(const uint8_t* data, int64_t n) override { Head.insert(Head.end(), data, data + n); }
    size_t Count;
    std::vector<uint8_t> Head;
  } sink(count);
  // Room never exceeds what is left of count, so the cap error cannot arise here. A shorter stream
  // just ends with fewer bytes.
  ZlibInflate(source, sink, static_cast<int64_t>(count));
  return std::move(sink.Head);
}

std::unique_ptr<TSpillStream> ZlibInflate(TStream& source, int64_t cap) {
  TSpillSink sink;
  ZlibInflate(source, sink, cap);
  // Writing left the position at the end; the caller gets the stream ready to read from its start.
  sink.Result->SetPosition(0);
  return std::move(sink.Result);
}

std::unique_ptr<TSpillStream> ZlibInflate(const uint8_t* data, size_t size, int64_t cap) {
  TByteView view(data, size);
  return ZlibInflate(view, cap);
}

}  // namespace orv
