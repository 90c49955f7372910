#include "effects/texture_effect.h"

#include <cmath>

#include "effects/effect_properties.h"
#include "effects/effect_shape.h"
#include "effects/effect_values.h"
#include "engine/raster/bitmap_utils.h"

namespace orv {

TdtpTextureEffect::TdtpTextureEffect() : FTexture(*this) { SetCategory("Dekor"); }

TdtpTextureEffect::~TdtpTextureEffect() = default;

void TdtpTextureEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  const TBitmap32* source = GetSourceBitmap(bitmap);
  if (!source || !Shape() || bitmap.Empty() || source->Width() != bitmap.Width() ||
      source->Height() != bitmap.Height())
    return;
  TdtpBitmapAccess texture = FTexture.Bitmap();
  if (!texture || texture->Empty()) {
    // A texture nobody chose paints black, and keeps that picture.
    texture.Release();
    TBitmap32 black(100, 100);
    black.Clear(0xFF000000);
    FTexture.SetBitmapQuietly(black);
    texture = FTexture.Bitmap();
    if (!texture || texture->Empty()) return;
  }

  const double d = device.Dpm;
  const TdtpShape& shape = *Shape();
  double tw, th, ox, oy;
  if (FTiled) {
    const double dpm = FRenderDpm > 0 ? double(FRenderDpm) : double(DefaultTextureDpm);
    tw = std::nearbyint(texture->Width() * d / dpm);
    th = std::nearbyint(texture->Height() * d / dpm);
    ox = -std::nearbyint(d * (double(shape.StoredCurbLeft()) + FOffsetX));
    oy = -std::nearbyint(d * (double(shape.StoredCurbTop()) + FOffsetY));
  } else {
    tw = std::nearbyint(d * shape.DocWidth());
    th = std::nearbyint(d * shape.DocHeight());
    ox = -std::nearbyint(d * double(shape.StoredCurbLeft()));
    oy = -std::nearbyint(d * double(shape.StoredCurbTop()));
  }
  // A tile under a pixel cannot be laid, and one past the bitmap limit cannot be made.
  if (!(tw >= 1 && th >= 1) || tw * th > double(TBitmap32::MaxPixels) || !std::isfinite(ox) || !std::isfinite(oy))
    return;
  const int64_t tileW = int64_t(tw), tileH = int64_t(th);
  // The first tile's corner at or right of / below the bitmap's: the origin taken
  // modulo the tile, as often adding a tile as it takes.
  const int64_t originX = int64_t(std::fmod(std::fmod(ox, tw) + tw, tw));
  const int64_t originY = int64_t(std::fmod(std::fmod(oy, th) + th, th));

  TBitmap32 tile(static_cast<int32_t>(tileW), static_cast<int32_t>(tileH));
  StretchTransferWithDstResampler(tile, tile.BoundsRect(), tile.BoundsRect(), *texture, texture->BoundsRect(), nullptr,
                                  dmOpaque);
  texture.Release();
  ReplaceOver(bitmap, *source, [&](int32_t x, int32_t y) {
    return tile.Pixel(static_cast<int32_t>((originX + x) % tileW), static_cast<int32_t>((originY + y) % tileH));
  });
}

void TdtpTextureEffect::GetArchiveNames(std::vector<std::string>& names) const { FTexture.GetArchiveNames(names); }

void TdtpTextureEffect::ReadEffectXml(TXmlNode node) {
  TdtpReplacementEffect::ReadEffectXml(node);
  if (!node) return;
  // A resolution that is not a positive number would give no tile: the picture's own 150 dpi.
  if (!(FRenderDpm > 0 && std::isfinite(FRenderDpm))) FRenderDpm = DefaultTextureDpm;
  FTexture.Read(node, "Texture");
}

void TdtpTextureEffect::WriteEffectXml(TXmlNode node) {
  TdtpReplacementEffect::WriteEffectXml(node);
  if (!node) return;
  FTexture.Write(node, "Texture");
}

// ---- the property table -------------------------------------------------------------

const TEffectTable& TdtpTextureEffect::Table() {
  using C = TdtpTextureEffect;
  constexpr double MaxMm = MaxEffectMillimetres;
  static const TEffectRow rows[] = {
      EffectRow<&C::FOffsetX, &C::SetOffsetX>("OffsetX", pkMm, 0, pfBounded, -MaxMm, MaxMm),
      EffectRow<&C::FOffsetY, &C::SetOffsetY>("OffsetY", pkMm, 0, pfBounded, -MaxMm, MaxMm),
      EffectRow<&C::FRenderDpm, &C::SetRenderDpm>("RenderDpm", pkFloat, DefaultTextureDpm),
      EffectRow<&C::FTiled, &C::SetTiled>("Tiled", pkBool, 0),
  };
  static const TEffectTable table = MakeEffectTable(TdtpReplacementEffect::Table(), rows);
  return table;
}

}  // namespace orv
