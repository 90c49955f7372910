// What the fuzz bodies share. A body takes any bytes and must neither crash nor let an
// exception escape; it aborts where it finds a broken promise (a round trip that does
// not hold), so that the fuzzer and the seed replay report it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

namespace orv::fuzz {

struct TFuzzTarget {
  const char* Name;                              // the file's name: "hck_fuzz"
  void (*Body)(const uint8_t* data, size_t size);
};

// A body that reads its input into a class it picks says here which class and whether
// that class's reader took the bytes. The seed replay clears it before each input and
// fails a seed named after a class (its file name up to the first dot) that does not
// reach that class's reader: such a seed would only ever fuzz the refusal.
struct TFuzzReach {
  std::string ClassName;
  bool ReaderRan = false;
};
TFuzzReach& LastReach();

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
