#include "platform/ui/clipboard.h"

namespace orv {

namespace {
IClipboard* gClipboard = nullptr;
}

IClipboard& Clipboard() {
  static TMemoryClipboard memory;
  return gClipboard ? *gClipboard : memory;
}

void SetClipboard(IClipboard* clipboard) { gClipboard = clipboard; }

}  // namespace orv
