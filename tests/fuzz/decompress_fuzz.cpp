// Any bytes as a compressed block (after a 3-byte source length), and any bytes as
// data to compress: the decoder must refuse or decode, and a round trip must hold.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/io/compressor.h"

namespace orv::fuzz {

void FuzzDecompress(const uint8_t* data, size_t size) {
  if (size >= 3) {
    const size_t sourceLen = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16;
    try {
      const auto out = Decompress(data + 3, size - 3, sourceLen);
      if (out.size() != sourceLen) std::abort();
    } catch (const ECompressError&) {
    }
  }
  const auto block = Compress(data, size);
  if (static_cast<int64_t>(block.size()) > CompressBound(static_cast<int64_t>(size))) std::abort();
  if (Decompress(block.data(), block.size(), size) != std::vector<uint8_t>(data, data + size)) std::abort();
}

}  // namespace orv::fuzz
