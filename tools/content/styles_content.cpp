// Writes the shipped style libraries through the program's own style writer: effect
// styles under styles/<kind>/ (".vls" with a ".jpg" preview on the stock face or a
// plain square) and text styles under textfx/ (".tfx" with a transparent ".png").
// Usage: styles_content <data folder>; the folder must already hold face.jpg and the
// textures the texture styles lay over their shape.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "effects/border_effects.h"
#include "effects/colour_effects.h"
#include "effects/effect_defaults.h"
#include "effects/filter_effects.h"
#include "effects/frame_effect.h"
#include "effects/gradient_effect.h"
#include "effects/shadow_effect.h"
#include "effects/texture_effect.h"
#include "engine/document.h"
#include "engine/page.h"
#include "panels/io/style_writer.h"
#include "shapes/crop_bitmap.h"
#include "shapes/outline_text.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Windows colour values ($00BBGGRR), as the shapes' and effects' TColor properties hold them.
constexpr TColor Bgr(uint8_t r, uint8_t g, uint8_t b) { return TColor((uint32_t(b) << 16) | (uint32_t(g) << 8) | r); }

template <class E>
E& Add(TdtpEffectShape& shape) {
  return *static_cast<E*>(shape.AddEffectOfClass(EffectClassOf<E>(), true));
}

class TLibraryWriter {
public:
  explicit TLibraryWriter(fs::path data) : FData(std::move(data)), FFace((FData / "face.jpg").string()) {
    RegisterShapeKinds();
  }

  // One style of a shape made by make (on a page of its own document), in folder.
  template <class S>
  void Write(const std::string& folder, const std::string& name, TStyleKind kind,
             const std::function<void(S&)>& make) {
    SetDefaultValues();  // every style starts from the effects' own values
    TdtpDocument document;
    auto owned = std::make_unique<S>();
    S& shape = *owned;
    shape.SetDocBounds(10, 10, 100, 100);
    document.CurrentPage()->AddShape(std::move(owned));
    if constexpr (std::is_base_of_v<TdtpCropBitmap, S>) shape.LoadImageFile(FFace, 130, 130, 150);
    make(shape);
    const fs::path dir = FData / folder;
    fs::create_directories(dir);
    const fs::path file = dir / (name + StyleExtension(kind));
    TStyleSaveOptions options;
    options.Kind = kind;
    options.FacePicture = FFace;
    SaveStyleFile(shape, file.string(), options);
    std::printf("%s: %ju bytes\n", file.string().c_str(), uintmax_t(fs::file_size(file)));
  }

  std::string Texture(const std::string& name) const { return (FData / "textures" / name).string(); }

private:
  fs::path FData;
  std::string FFace;
};

void WriteLibraries(TLibraryWriter& w) {
  // Frames: a photo in a mat and in a thin dark rounded frame, each with a soft shadow.
  w.Write<TdtpCropBitmap>("styles/Frames", "White mat", skEffectStyle, [](TdtpCropBitmap& p) {
    auto& frame = Add<TdtpFrameEffect>(p);
    frame.SetFrameWidth(9);
    frame.SetFrameSpacing(0);
    frame.SetFrameColor(Bgr(250, 248, 240));
    auto& shadow = Add<TdtpShadowEffect>(p);
    shadow.SetDeltaX(2);
    shadow.SetDeltaY(2);
    shadow.SetBlur(3);
  });
  w.Write<TdtpCropBitmap>("styles/Frames", "Dark rounded", skEffectStyle, [](TdtpCropBitmap& p) {
    auto& frame = Add<TdtpFrameEffect>(p);
    frame.SetFrameWidth(4);
    frame.SetFrameSpacing(2);
    frame.SetFrameRadius(8);
    frame.SetFrameColor(Bgr(40, 36, 32));
    auto& shadow = Add<TdtpShadowEffect>(p);
    shadow.SetDeltaX(1.5f);
    shadow.SetDeltaY(1.5f);
    shadow.SetBlur(2);
  });

  // Gradients over a square: a warm two-colour fall and the rainbow preset.
  w.Write<TdtpRectangleShape>("styles/Gradients", "Sunset", skEffectStyle, [](TdtpRectangleShape& r) {
    r.SetUseOutline(false);
    auto& g = Add<TdtpGradientEffect>(r);
    g.SetColor1(Color32(255, 214, 90));
    g.SetColor2(Color32(200, 40, 80));
    g.SetDirection(1);
  });
  w.Write<TdtpRectangleShape>("styles/Gradients", "Rainbow", skEffectStyle, [](TdtpRectangleShape& r) {
    r.SetUseOutline(false);
    auto& g = Add<TdtpGradientEffect>(r);
    g.SetPaletteMethod(pmPreset);
    g.SetPreset(gpRainbow);
    Add<TdtpShadowEffect>(r).SetBlur(2);
  });

  // Textures from the shipped ones, laid over a square with a bevel or a shadow.
  w.Write<TdtpRectangleShape>("styles/Textures", "Kraft", skEffectStyle, [&w](TdtpRectangleShape& r) {
    r.SetUseOutline(false);
    Add<TdtpTextureEffect>(r).Texture().LoadFromFile(w.Texture("kraft.png"), 0, 0, 150);
    Add<TdtpShadowEffect>(r).SetBlur(2);
  });
  w.Write<TdtpRectangleShape>("styles/Textures", "Linen", skEffectStyle, [&w](TdtpRectangleShape& r) {
    r.SetUseOutline(false);
    Add<TdtpTextureEffect>(r).Texture().LoadFromFile(w.Texture("linen.png"), 0, 0, 150);
    Add<TdtpBevelEffect>(r);
  });

  // Image effects on a photo: an old print, and a soft dream.
  w.Write<TdtpCropBitmap>("styles/Image effect", "Old print", skEffectStyle, [](TdtpCropBitmap& p) {
    Add<TdtpSepiaEffect>(p).SetDepth(45);
    auto& v = Add<TdtpVignetteEffect>(p);
    v.SetBorderColor(Bgr(70, 50, 30));
    v.SetBlur(20);
  });
  w.Write<TdtpCropBitmap>("styles/Image effect", "Soft glow", skEffectStyle, [](TdtpCropBitmap& p) {
    auto& bc = Add<TdtpBrightContrEffect>(p);
    bc.SetBrightness(18);
    bc.SetContrast(0.9f);
    Add<TdtpBlurEffect>(p).SetBlur(2);
    auto& v = Add<TdtpVignetteEffect>(p);
    v.SetBorderColor(Bgr(255, 255, 255));
    v.SetBlur(25);
  });

  // Text effects: an outline with a shadow, a gradient fill, a soft glow.
  w.Write<TdtpPolygonText>("textfx", "Outlined", skTextStyle, [](TdtpPolygonText& t) {
    t.SetFontColor(Bgr(255, 210, 40));
    t.SetFontUseOutline(true);
    t.SetFontOutlineColor(Bgr(120, 20, 20));
    t.SetFontOutlineWidth(1.2f);
    auto& shadow = Add<TdtpShadowEffect>(t);
    shadow.SetDeltaX(2);
    shadow.SetDeltaY(2);
    shadow.SetBlur(2);
  });
  w.Write<TdtpPolygonText>("textfx", "Ocean", skTextStyle, [](TdtpPolygonText& t) {
    t.SetFontUseOutline(false);
    auto& g = Add<TdtpGradientEffect>(t);
    g.SetColor1(Color32(120, 220, 255));
    g.SetColor2(Color32(10, 60, 150));
    g.SetDirection(1);
    Add<TdtpShadowEffect>(t).SetBlur(1.5f);
  });
  w.Write<TdtpPolygonText>("textfx", "Embossed", skTextStyle, [](TdtpPolygonText& t) {
    t.SetFontColor(Bgr(180, 180, 190));
    t.SetFontUseOutline(true);
    t.SetFontOutlineColor(Bgr(60, 60, 70));
    t.SetFontOutlineWidth(0.6f);
    Add<TdtpBevelEffect>(t);
  });
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  try {
    orv::TLibraryWriter writer(argv[1]);
    orv::WriteLibraries(writer);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
