// Any bytes as a zlib stream, inflated under a 16 MiB cap: the bytes it holds or a clean
// refusal (damaged, truncated, or more than the cap), never more than the cap kept. A
// short input also makes the way back: packed at a level it picks, it inflates to itself.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/rtl/zlib_stream.h"
#include "tests/fuzz/fuzz.h"

namespace orv::fuzz {

void FuzzZlibInflate(const uint8_t* data, size_t size) {
  constexpr int64_t cap = 16 << 20;
  Try([&] {
    auto out = ZlibInflate(data, size, cap);
    if (out->Size() > cap || out->Position() != 0) std::abort();
    if (out->Size() > TSpillStream::DefaultMemoryLimit && !out->Spilled()) std::abort();
  });
  if (size > 0 && size <= 64 * 1024) {
    const std::vector<uint8_t> packed = ZlibCompress(data + 1, size - 1, data[0] % 10);
    auto back = ZlibInflate(packed.data(), packed.size(), int64_t(size));
    if (back->ReadAll() != std::vector<uint8_t>(data + 1, data + size)) std::abort();
  }
}

}  // namespace orv::fuzz
