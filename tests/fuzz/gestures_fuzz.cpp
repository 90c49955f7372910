// Gestures on a document in the fake host, drawn from the bytes: every gesture leaves
// the document at rest, and undoing everything gives the start back.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz.h"
#include "tests/support/engine/gestures.h"

namespace orv::fuzz {

void FuzzGestures(const uint8_t* data, size_t size) {
  if (size > 4096) size = 4096;
  std::string fault;
  Try([&] {
    test::TGestureScene scene;
    fault = scene.Play(data, size, 64);
  });
  if (!fault.empty()) {
    std::fprintf(stderr, "gestures: %s\n", fault.c_str());
    std::abort();
  }
}

}  // namespace orv::fuzz
