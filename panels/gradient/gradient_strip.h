// The strip of gradient presets that the gradient editor and the builder both show:
// the thumbnails of ProgramFolder + "gradients", in the skin's colours.
#pragma once

namespace orv {

class IPanelHost;
class TThumbnailView;

// Cleared and filled again, painting held off meanwhile.
void FillGradientStrip(TThumbnailView& view, IPanelHost& host);

}  // namespace orv
