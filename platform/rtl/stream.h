// Byte streams with a position: memory, file and string forms. Reads and writes
// of a fixed size raise when the bytes are not there, so readers of outside data
// never run on past the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

namespace orv {

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
public:
  virtual ~TStream() = default;

  // Reads up to count bytes; returns how many were read.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes count bytes; returns how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t newSize);

  // Exactly count bytes or EReadError "Stream read error".
  void ReadBuffer(void* buffer, int64_t count);
  // Exactly count bytes or EWriteError "Stream write error".
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source (0: all of source from its start); returns the count.
  int64_t CopyFrom(TStream& source, int64_t count);

  template <typename T> T ReadValue() { T v; ReadBuffer(&v, sizeof v); return v; }
  template <typename T> void WriteValue(const T& v) { WriteBuffer(&v, sizeof v); }

  // The remaining bytes from the position to the end.
  std::vector<uint8_t> ReadAll();
};

// A stream over bytes held in memory: the one implementation behind the memory and
// string forms, which differ only in the container they expose.
template <typename Container>
class TBufferStream : public TStream {
public:
  TBufferStream() = default;
  explicit TBufferStream(Container data) : FData(std::move(data)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t newSize) override;
  // Room for size bytes, taken once, for a writer that knows how much is coming.
  void Reserve(int64_t size);

protected:
  Container FData;
  int64_t FPosition = 0;
};

extern template class TBufferStream<std::vector<uint8_t>>;
extern template class TBufferStream<std::string>;

// A growable block of memory.
class TMemoryStream : public TBufferStream<std::vector<uint8_t>> {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : TBufferStream(std::move(bytes)) {}

  void Clear() { FData.clear(); FPosition = 0; }
  void LoadFromStream(TStream& source);
  void SaveToStream(TStream& target) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

  uint8_t* Memory() { return FData.data(); }
  const uint8_t* Memory() const { return FData.data(); }
  const std::vector<uint8_t>& Bytes() const { return FData; }
};

// A stream over a string of bytes (UTF-8 text as a rule).
class TStringStream : public TBufferStream<std::string> {
public:
  TStringStream() = default;
  explicit TStringStream(std::string data) : TBufferStream(std::move(data)) {}

  const std::string& DataString() const { return FData; }
};

// A stream over a file descriptor it owns.
class THandleStream : public TStream {
public:
  // Takes over fd; fileName is what FileName() reports.
  THandleStream(int fd, std::string fileName);
  ~THandleStream() override;
  THandleStream(const THandleStream&) = delete;
  THandleStream& operator=(const THandleStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  // Writes all count bytes or raises EWriteError naming the file, with the system's
  // reason (a full disk, a file past its size limit) as its Reason().
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // Raises EWriteError as Write does when the system refuses the size.
  void SetSize(int64_t newSize) override;
  // Pushes written bytes to the disk; raises EWriteError when the system reports a failure.
  void Flush();
  // Closes the descriptor now; raises EWriteError when closing reports a lost write.
  void Close();

  const std::string& FileName() const { return FFileName; }
  int Handle() const { return FFd; }

private:
  [[noreturn]] void RaiseWriteError(int error) const;

  int FFd = -1;
  std::string FFileName;
};

// A read-only part of another stream, size bytes from offset on, seen as a stream of
// its own with positions from the part's start: a container kept inside a file is read
// where it lies. The other stream is positioned before every read, so that both can be
// read in turn; it must outlive the window.
class TStreamWindow : public TStream {
public:
  TStreamWindow(TStream& source, int64_t offset, int64_t size) : FSource(source), FOffset(offset), FSize(size) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  // Raises EStreamError before the start; a position past the end reads nothing.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }

  TStream& Source() const { return FSource; }
  int64_t Offset() const { return FOffset; }

private:
  TStream& FSource;
  int64_t FOffset, FSize;
  int64_t FPosition = 0;
};

enum TFileMode { fmOpenRead, fmOpenReadWrite, fmCreate };

// A named file opened in one of the modes. Raises EFOpenError / EFCreateError.
class TFileStream : public THandleStream {
public:
  TFileStream(const std::string& fileName, TFileMode mode);
};

// A failure to write target as its user is told it: "Cannot write file "target". "
// with the system's reason where the failure carries one (the temporary file the write
// went to is not the user's), else the failure's own message, prefixed unless it names
// target already.
EWriteError WriteFailure(const std::string& target, const std::exception& failure);

// Hands write a new file beside fileName and renames it over fileName once write
// returned and the bytes are on the disk, so that a failure never costs the previous
// file. Raises EWriteError from WriteFailure (the old file stays, no new one is left).
void SaveToFileSafely(const std::string& fileName, const std::function<void(THandleStream&)>& write);
// The same for bytes held in memory.
void SaveBytesToFileSafely(const std::string& fileName, const uint8_t* data, size_t count);

}  // namespace orv
