// A stream over a file descriptor it owns, and the making of fresh temporary files
// the safe way: the name is chosen and the file created in one step (mkstemps), so
// no other program can slip a file or a link in under that name.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/stream.h"

namespace orv {

class THandleStream : public TStream {
public:
  // Takes over fd; fileName is what FileName() reports.
  THandleStream(int fd, std::string fileName);
  ~THandleStream() override;
  THandleStream(const THandleStream&) = delete;
  THandleStream& operator=(const THandleStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  // Pushes written bytes to the disk; raises EWriteError when the system reports a failure.
  void Flush();
  // Closes the descriptor now; raises EWriteError when closing reports a lost write.
  void Close();

  const std::string& FileName() const { return FFileName; }
  int Handle() const { return FFd; }

private:
  int FFd = -1;
  std::string FFileName;
};

// Creates a new file "<folder>/<prefix>XXXXXX<suffix>" with six random characters,
// open for reading and writing, readable by its owner only. Raises EFCreateError.
std::unique_ptr<THandleStream> CreateTempFileStream(const std::string& folder, const std::string& prefix,
                                                    const std::string& suffix);

}  // namespace orv
