#include "tests/support/zlib_bomb.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/zlib_stream.h"

namespace orv::test {

namespace {

// count zero bytes, made as they are read, so that the packer never holds them.
class TZeros : public TStream {
public:
  explicit TZeros(int64_t count) : FLeft(count) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = std::min(count, FLeft);
    std::memset(buffer, 0, size_t(n));
    FLeft -= n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { throw EStreamError("Stream seek error"); }

private:
  int64_t FLeft;
};

}  // namespace

std::vector<uint8_t> ZlibZeroBomb(int64_t count) {
  TZeros zeros(count);
  TMemoryStream packed;
  ZlibCompress(zeros, packed, 9);
  return packed.Bytes();
}

}  // namespace orv::test
