// Milliseconds for the controls' timing (hint pauses, hot-zone speed, quiet periods).
// Tick counts wrap like a 32-bit counter; compare them by unsigned difference.
#pragma once

#include <cstdint>

namespace orv {

class ITimeSource {
public:
  virtual ~ITimeSource() = default;
  virtual uint32_t TickCount() const = 0;
  virtual void Sleep(uint32_t ms) = 0;
};

// Milliseconds since an arbitrary start, from the steady clock; Sleep blocks the thread.
class TSystemTimeSource : public ITimeSource {
public:
  uint32_t TickCount() const override;
  void Sleep(uint32_t ms) override;
};

// The process-wide source: the system clock unless a test or host installed another.
ITimeSource& TimeSource();
void SetTimeSource(ITimeSource* source);  // nullptr: back to the system clock; not owned

// Milliseconds from a to b on the wrapping counter.
constexpr uint32_t TickDiff(uint32_t from, uint32_t to) { return to - from; }

}  // namespace orv
