// Saving a shape's look as a style: its effect chain as an effect style (".vls" with a
// ".jpg" preview), or for a text also its outline and font colour as a text style
// (".tfx" with a ".png" preview), each beside the other under a name the user chooses.
#pragma once

namespace orv {

class IPanelHost;
class TdtpShape;

// Asks for a file name and writes the shape's look as a style with its preview.
void SaveEffectStyle(IPanelHost& host, TdtpShape& shape, bool textStyle);

}  // namespace orv
