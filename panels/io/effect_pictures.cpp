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
// draw outside the photo (a shadow, a frame, a reflection below).
constexpr float kPageMm = 100;
constexpr float kPhotoLeft = 14, kPhotoTop = 10, kPhotoSide = 72;
// The face is decoded for a rendering of a few hundred pixels, no more.
constexpr float kPictureDpi = 96;
constexpr int kOversampling = 4;

// The first picture of a folder by name (its sub-folders are its groups, not its first).
std::string FirstPicture(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string extension = it->path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".bmp")
      names.push_back(it->path().filename().string());
  }
  if (names.empty()) return {};
  return (folder / *std::min_element(names.begin(), names.end())).string();
}

// What a kind needs beyond its start values to show anything: its library's picture.
void GivePicture(TdtpEffect& effect, const TEffectPictureSources& sources) {
  if (auto* mask = dynamic_cast<TdtpMaskEffect*>(&effect); mask && !sources.Mask.empty()) {
    if (auto* picture = dynamic_cast<TdtpBitmapMask*>(mask->AddMaskOfClass("TdtpBitmapMask", true)))
      picture->Image().LoadFromFile(sources.Mask, kPhotoSide, kPhotoSide, kPictureDpi);
  } else if (auto* texture = dynamic_cast<TdtpTextureEffect*>(&effect); texture && !sources.Texture.empty()) {
    texture->Texture().LoadFromFile(sources.Texture, kPhotoSide, kPhotoSide, kPictureDpi);
  }
}

}  // namespace

TEffectPictureSources EffectPictureSourcesIn(const std::string& programFolder, const std::string& face) {
  const std::filesystem::path program(programFolder);
  return {face, FirstPicture(program / "masks"), FirstPicture(program / "textures")};
}

std::unique_ptr<TBitmap32> RenderEffectPicture(const std::string& className, const TEffectPictureSources& sources,
                                               int side) {
  if (sources.Face.empty() || side <= 0) return nullptr;
  std::unique_ptr<TBitmap32> large;
  {
    PreviewRenderer renderer(kPageMm);
    auto photo = std::make_unique<TdtpCropBitmap>();
    photo->BuiltIn = true;
    photo->SetName("Photo");
    photo->SetDocBounds(kPhotoLeft, kPhotoTop, kPhotoSide, kPhotoSide);
    try {
      if (!photo->LoadImageFile(sources.Face, kPhotoSide, kPhotoSide, kPictureDpi)) return nullptr;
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
    large = renderer.Render(side * kOversampling, side * kOversampling, 0, dtTransparent);
  }
  if (!large || large->Empty()) return nullptr;
  auto picture = std::make_unique<TBitmap32>(side, side);
  picture->Clear(0);
  const auto reduce = CreateResampler(dtpsfLanczos);
  StretchTransferBitmap(*picture, picture->BoundsRect(), picture->BoundsRect(), *large, large->BoundsRect(), *reduce,
                        dmOpaque);
  return picture;
}

}  // namespace orv
