// The libFuzzer entry point of one fuzz program; ORVELLE_FUZZ_BODY names its body.
#include <cstddef>
#include <cstdint>

namespace orv::fuzz {
void ORVELLE_FUZZ_BODY(const uint8_t* data, size_t size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::fuzz::ORVELLE_FUZZ_BODY(data, size);
  return 0;
}
