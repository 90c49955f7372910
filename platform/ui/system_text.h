// The canvases' text through the system's fonts (platform/text): installed by a host
// that shows real windows, and by tests that look at drawn labels. Until then the
// canvases keep the placeholder that measures without drawing.
#pragma once

#include "platform/ui/canvas.h"

namespace orv {

class TSystemTextRenderer : public ITextRenderer {
public:
  TSize Measure(const TFont& font, const std::u16string& text) override;
  std::vector<int32_t> PrefixWidths(const TFont& font, const std::u16string& text) override;
  void Draw(TBitmap32& target, const TRect& clip, int32_t x, int32_t y, const TFont& font,
            const std::u16string& text, TColor32 color) override;
};

// The process's one system renderer, installed as every canvas's text renderer.
// Returns false (and installs nothing) when the system has no font at all.
bool InstallSystemTextRenderer();

}  // namespace orv
