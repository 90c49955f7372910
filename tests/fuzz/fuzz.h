// What the fuzz bodies share. A body takes any bytes and must neither crash nor let an
// exception escape; it aborts where it finds a broken promise (a round trip that does
// not hold), so that the fuzzer and the seed replay report it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/exception.h"

namespace orv::fuzz {

struct TFuzzTarget {
  const char* Name;                              // the file's name: "hck_fuzz"
  void (*Body)(const uint8_t* data, size_t size);
};

// Every body, in file name order.
const std::vector<TFuzzTarget>& FuzzTargets();

// Runs work; a refusal (one of our exceptions) is an allowed outcome of bad input.
template <class Work> void Try(Work&& work) {
  try {
    work();
  } catch (const Exception&) {
  }
}

}  // namespace orv::fuzz
