/*
 * Gives out the process's millisecond clock, chosen anew on each TimeSource call, so a replacement
 * serves from the next call on.
 */
#include "platform/ui/time_source.h"

#include <chrono>
#include <thread>

namespace orv {

namespace {
ITimeSource* gTimeSource = nullptr;
}

uint32_t TSystemTimeSource::TickCount() const {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());  // wraps, as a tick counter does
}

void TSystemTimeSource::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

ITimeSource& TimeSource() {
  // Made on first use, so code running during static start-up can already call this.
  static TSystemTimeSource system;
  return gTimeSource ? *gTimeSource : system;
}

void SetTimeSource(ITimeSource* source) { gTimeSource = source; }

}  // namespace orv
