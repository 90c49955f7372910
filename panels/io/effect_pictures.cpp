#include "panels/io/effect_pictures.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "effects/effect_registry.h"
#include "effects/effect_shape.h"
#include "effects/mask_effect.h"
#include "effects/texture_effect.h"
#include "panels/io/preview_renderer.h"
#include "platform/gfx/bitmap32.h"
#include "platform/gfx/resampler.h"
#include "platform/gfx/transfer.h"
#include "platform/rtl/exception.h"
#include "shapes/crop_bitmap.h"

namespace orv {

namespace {

// The page and the photo on it, in millimetres: room all round for what the effects
// draw outside the photo (a shadow, a frame, a reflection below), as fractions of
// the page. Sizes in millimetres (a frame, a shadow's offset) read well on a photo of
// a card's size; sizes in screen pixels (a blur, a bevel) vanish there at this scale,
// so a kind that changes nothing on it is drawn again close up, where a screen pixel
// of the effect is about a pixel of the large rendering.
constexpr float kPageMm = 100;
constexpr float kCloseUpPageMm = 6;
constexpr float kPhotoLeft = 0.14f, kPhotoTop = 0.10f, kPhotoSide = 0.72f;
// The face is decoded at this size whatever the page, enough for the rendering.
constexpr float kFaceMm = 72;
// The face is decoded for a rendering of a few hundred pixels, no more.
constexpr float kPictureDpi = 96;
constexpr int kOversampling = 4;

// The first picture of a library by name: of its folder, else of its first group (a
// sub-folder) that holds one, as the library's browser lists them.
std::string FirstPicture(const std::filesystem::path& folder, int depth = 0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  std::vector<fs::path> groups;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) {
      groups.push_back(it->path());
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    std::string extension = it->path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".bmp")
      names.push_back(it->path().filename().string());
  }
  if (!names.empty()) return (folder / *std::min_element(names.begin(), names.end())).string();
  if (depth > 0) return {};  // groups hold pictures, not groups of their own
  std::sort(groups.begin(), groups.end());
  for (const fs::path& group : groups)
    if (std::string first = FirstPicture(group, depth + 1); !first.empty()) return first;
  return {};
}

// What a kind needs beyond its start values to show anything: its library's picture.
void GivePicture(TdtpEffect& effect, const TEffectPictureSources& sources) {
  if (auto* mask = dynamic_cast<TdtpMaskEffect*>(&effect); mask && !sources.Mask.empty()) {
    if (auto* picture = dynamic_cast<TdtpBitmapMask*>(mask->AddMaskOfClass("TdtpBitmapMask", true)))
      picture->Image().LoadFromFile(sources.Mask, kFaceMm, kFaceMm, kPictureDpi);
  } else if (auto* texture = dynamic_cast<TdtpTextureEffect*>(&effect); texture && !sources.Texture.empty()) {
    texture->Texture().LoadFromFile(sources.Texture, kFaceMm, kFaceMm, kPictureDpi);
  }
}

}  // namespace

TEffectPictureSources EffectPictureSourcesIn(const std::string& programFolder, const std::string& face) {
  const std::filesystem::path program(programFolder);
  return {face, FirstPicture(program / "masks"), FirstPicture(program / "textures")};
}

namespace {

// The face with one effect of the kind (none for a name that is no kind) on a page of
// pageMm, rendered large; nullptr when nothing renders.
std::unique_ptr<TBitmap32> RenderLarge(const std::string& className, const TEffectPictureSources& sources, int pixels,
                                       float pageMm) {
  PreviewRenderer renderer(pageMm);
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->BuiltIn = true;
  photo->SetName("Photo");
  photo->SetDocBounds(kPhotoLeft * pageMm, kPhotoTop * pageMm, kPhotoSide * pageMm, kPhotoSide * pageMm);
  try {
    if (!photo->LoadImageFile(sources.Face, kFaceMm, kFaceMm, kPictureDpi)) return nullptr;
  } catch (const Exception&) {
    return nullptr;  // a face that cannot be read gives no pictures
  }
  auto& shape = static_cast<TdtpCropBitmap&>(renderer.Add(std::move(photo)));
  const TdtpEffectClass kind = FindEffectClass(className);
  if (kind != EffectClassOf<TdtpEffect>()) {
    try {
      if (TdtpEffect* effect = shape.AddEffectOfClass(kind, true)) GivePicture(*effect, sources);
    } catch (const Exception&) {
      // A library picture that cannot be read: the kind shows at its start values alone.
    }
  }
  std::unique_ptr<TBitmap32> large = renderer.Render(pixels, pixels, 0, dtTransparent);
  if (!large || large->Empty()) return nullptr;
  return large;
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits());
}

}  // namespace

std::unique_ptr<TBitmap32> RenderEffectPicture(const std::string& className, const TEffectPictureSources& sources,
                                               int side) {
  if (sources.Face.empty() || side <= 0) return nullptr;
  const int pixels = side * kOversampling;
  std::unique_ptr<TBitmap32> large = RenderLarge(className, sources, pixels, kPageMm);
  if (!large) return nullptr;
  if (FindEffectClass(className) != EffectClassOf<TdtpEffect>())
    if (const std::unique_ptr<TBitmap32> face = RenderLarge("", sources, pixels, kPageMm);
        face && SamePixels(*large, *face))
      if (std::unique_ptr<TBitmap32> close = RenderLarge(className, sources, pixels, kCloseUpPageMm)) large = std::move(close);
  auto picture = std::make_unique<TBitmap32>(side, side);
  picture->Clear(0);
  const auto reduce = CreateResampler(dtpsfLanczos);
  StretchTransferBitmap(*picture, picture->BoundsRect(), picture->BoundsRect(), *large, large->BoundsRect(), *reduce,
                        dmOpaque);
  return picture;
}

}  // namespace orv
