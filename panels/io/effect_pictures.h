// The small pictures of the effect kinds that the Effect menu and the image tool bar's
// effect list show beside the kinds' names: the stock face with one effect of the kind
// at its start values, rendered at four times the size and reduced, so that even at
// 20 pixels the kinds read apart. A kind whose sizes are screen pixels (a blur) and so
// shows nothing on a photo of a card's size is drawn close up. A kind that shows a
// library picture (a mask, a texture) takes the first picture of its library. The
// start values are the user's: drawing the pictures leaves them as they were.
#pragma once

#include <memory>
#include <string>

namespace orv {

class TBitmap32;

constexpr int EffectPictureSide = 20;

struct TEffectPictureSources {
  std::string Face;     // the photo every picture shows
  std::string Mask;     // a picture of the mask library; empty for none
  std::string Texture;  // a picture of the texture library; empty for none
};

// The sources beside the program: face (as PrepareFacePicture gives it), and the first picture, by name, of
// programFolder's "masks" and "textures" (of the first of their groups that holds one
// where the folder itself holds none).
TEffectPictureSources EffectPictureSourcesIn(const std::string& programFolder, const std::string& face);

// One kind's picture, side x side pixels, transparent where the shape is not; nullptr
// when nothing renders (no face). A class name that is no effect kind shows the face.
std::unique_ptr<TBitmap32> RenderEffectPicture(const std::string& className, const TEffectPictureSources& sources,
                                               int side = EffectPictureSide);

}  // namespace orv
