// Gestures drawn from a stream of bytes, played on a document in the fake host: presses,
// moves and releases with any button and modifiers, double clicks, keys (the arrow-key
// nudge installed), lost capture and focus, and mode switches. After each gesture the
// document must be at rest; at the end, undoing everything must give back the start.
// The seeded test and the fuzz target share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/document.h"
#include "tests/support/fake_host.h"

namespace orv::test {

class TGestureScene {
public:
  TGestureScene();
  ~TGestureScene();

  // Plays gestures while bytes last (at most maxGestures); returns the first broken
  // promise, empty when every one held.
  std::string Play(const uint8_t* data, size_t size, int maxGestures = 64);

  TdtpDocument& Document() { return *FDoc; }
  int UndoSteps = 0;  // commands recorded by the gestures, undone at the end
  FakeControlHost& Host() { return *FHost; }

private:
  uint32_t Next(uint32_t n);  // 0 .. n - 1 from the bytes; 0 once they run out
  TPoint Point();
  TShiftState Modifiers();
  void Gesture();
  std::string AtRest() const;

  std::unique_ptr<TdtpDocument> FDoc;
  std::unique_ptr<FakeControlHost> FHost;
  const uint8_t* FData = nullptr;
  size_t FSize = 0, FPos = 0;
};

// Bytes of a seeded generator, for the seeded test.
std::vector<uint8_t> SeededBytes(uint32_t seed, size_t count);

}  // namespace orv::test
