// The system clipboard through Qt, as the engine's text clipboard: UTF-8 in and out.
// On X11 the process owns the selection it set and answers other programs from its
// event loop.
#pragma once

#include "platform/ui/clipboard.h"

namespace orv {

class TQtClipboard : public IClipboard {
public:
  bool HasText() const override;
  std::string GetText() const override;
  void SetText(const std::string& utf8) override;
  void Clear() override;
};

}  // namespace orv
