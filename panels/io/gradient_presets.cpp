#include "panels/io/gradient_presets.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>
#include <vector>

#include "effects/gradient_effect.h"
#include "engine/shape.h"
#include "panels/io/preview_renderer.h"
#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/xml/xml.h"
#include "shapes/polygon_shape.h"

namespace orv {

namespace {

constexpr int kThumbnailJpegQuality = 90;

std::string WithLastFourReplaced(const std::string& name, const char* extension) {
  if (name.size() < 4) return name + extension;
  return name.substr(0, name.size() - 4) + extension;
}

// Writing an effect's XML reads the effect only; the writer is not const because
// other effects build what they write on the way.
void WriteEffect(const TdtpGradientEffect& effect, TXmlNode node) {
  const_cast<TdtpGradientEffect&>(effect).WriteEffectXml(node);
}

// The preset page: the rectangle without outline with a new gradient effect on it that
// reads root, the bound effect's XML.
TdtpGradientEffect& AddGradientRectangle(PreviewRenderer& renderer, TXmlNode root) {
  auto owned = std::make_unique<TdtpRectangleShape>();
  owned->BuiltIn = true;
  owned->SetUseOutline(false);
  owned->SetDocRect({15, 15, 115, 115});
  auto& rectangle = static_cast<TdtpRectangleShape&>(renderer.Add(std::move(owned)));
  auto* copy =
      static_cast<TdtpGradientEffect*>(rectangle.AddEffectOfClass(EffectClassOf<TdtpGradientEffect>(), true));
  copy->ReadEffectXml(root);
  return *copy;
}

int IndexOfName(const std::string& name, std::span<const char* const> names) {
  const auto at = std::find_if(names.begin(), names.end(), [&](const char* n) { return name == n; });
  return at == names.end() ? -1 : static_cast<int>(at - names.begin());
}

// The file's bytes, or false when it is missing, unreadable or past the cap.
bool ReadPresetBytes(const std::string& fileName, std::string& text) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_regular_file(fileName, error)) return false;
  const uintmax_t size = fs::file_size(fileName, error);
  if (error || size > uintmax_t(GradientPresetCap)) return false;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::atomic<int64_t> gBytesParsed{0};

// The preset as one document whose root is "Gradient": a nameless root takes the name,
// any other root (or several elements at the top) is wrapped in one. Raises EXmlError
// on text that is no XML or is nested past a preset's depth.
std::unique_ptr<TNativeXml> ParsePreset(const std::string& text) {
  auto xml = std::make_unique<TNativeXml>("");
  xml->MaxDepth = GradientPresetMaxDepth;
  gBytesParsed += int64_t(text.size());
  xml->ReadFromString(text);
  TXmlNode root = xml->Root();
  if (root.Name().empty()) root.SetName("Gradient");
  if (root.Name() == "Gradient") return xml;
  auto wrapped = std::make_unique<TNativeXml>("Gradient");
  for (TXmlNode top = root; top; top = top.NextSibling()) wrapped->Root().NodeAddCopy(top);
  return wrapped;
}

}  // namespace

int64_t GradientPresetBytesParsed() { return gBytesParsed; }

std::string GradientPresetForThumbnail(const std::string& thumbnail) { return WithLastFourReplaced(thumbnail, ".vlg"); }

std::string GradientThumbnailForPreset(const std::string& preset) { return WithLastFourReplaced(preset, ".jpg"); }

std::string GradientPresetText(const TdtpGradientEffect& effect) {
  TNativeXml xml("");
  xml.WriteDeclaration = false;
  WriteEffect(effect, xml.Root());
  return xml.WriteToString();
}

bool SaveGradientPreset(const TdtpGradientEffect& effect, const std::string& fileName) {
  try {
    const std::string text = GradientPresetText(effect);
    SaveBytesToFileSafely(fileName, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void SaveGradientPresetFiles(const TdtpGradientEffect& effect, const std::string& fileName,
                             const std::function<void(int step)>& progress) {
  auto step = [&](int n) {
    if (progress) progress(n);
  };
  TNativeXml xml("");
  xml.WriteDeclaration = false;
  std::unique_ptr<TBitmap32> rendering;
  {
    PreviewRenderer renderer(GradientPageMm);
    step(1);
    step(2);
    WriteEffect(effect, xml.Root());
    step(3);
    AddGradientRectangle(renderer, xml.Root());
    step(4);
    rendering = renderer.Render(GradientPreviewSide, GradientPreviewSide, GradientPreviewMargin, dtPrinter);
  }
  const int side = GradientPreviewSide + 2 * GradientPreviewMargin;
  TBitmap32 thumbnail(side, side);
  thumbnail.Clear(clWhite32);  // a JPEG has no alpha: what the gradient leaves clear shows white
  if (rendering) thumbnail.Draw(0, 0, *rendering);
  step(5);
  TEncodeOptions options;
  options.Quality = kThumbnailJpegQuality;
  const std::vector<uint8_t> jpeg = EncodeImage(thumbnail, ifJpeg, options);
  SaveBytesToFileSafely(GradientThumbnailForPreset(fileName), jpeg.data(), jpeg.size());
  step(6);
  const std::string text = xml.WriteToString();
  SaveBytesToFileSafely(fileName, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  step(9);
}

std::unique_ptr<TBitmap32> RenderGradientPreview(const TdtpGradientEffect& effect,
                                                 const std::function<void(TdtpGradientEffect&)>& adjust) {
  TNativeXml xml("");
  WriteEffect(effect, xml.Root());
  PreviewRenderer renderer(GradientPageMm);
  TdtpGradientEffect& copy = AddGradientRectangle(renderer, xml.Root());
  if (adjust) adjust(copy);
  return renderer.Render(GradientPreviewSide, GradientPreviewSide, GradientPreviewMargin, dtPrinter);
}

bool LoadGradientPreset(const std::string& fileName, TdtpGradientEffect& effect) {
  return LoadGradientPreset(fileName, effect, {});
}

bool LoadGradientPreset(const std::string& fileName, TdtpGradientEffect& effect,
                        const std::function<void()>& beforeFinalMethod) {
  std::string text;
  if (!ReadPresetBytes(fileName, text)) return false;
  return ReadGradientPreset(text, effect, beforeFinalMethod);
}

bool ReadGradientPreset(const std::string& text, TdtpGradientEffect& effect,
                        const std::function<void()>& beforeFinalMethod) {
  // Everything that can fail comes before the effect is touched.
  std::unique_ptr<TNativeXml> xml;
  try {
    xml = ParsePreset(text);
  } catch (const Exception&) {
    return false;
  }
  const TXmlNode root = xml->Root();
  effect.AlphaStops().Clear();
  effect.ColorStops().Clear();
  effect.SetColor1(root.ReadColor("Color1", 0));
  effect.SetColor2(root.ReadColor("Color2", 0));
  if (const int i = IndexOfName(root.ReadString("Direction"), GradientDirectionNames); i >= 0) effect.SetDirection(i);
  if (const int i = IndexOfName(root.ReadString("FillMethod"), GradientFillMethodNames); i >= 0)
    effect.SetFillMethod(i);
  const auto method = static_cast<uint8_t>(std::clamp(root.ReadInteger("PaletteMethod", 0), 0, 255));
  effect.SetPaletteMethod(method);
  if (method == pmPreset) {
    if (const int i = IndexOfName(root.ReadString("Preset"), GradientPresetNames); i >= 0) effect.SetPreset(i);
  } else if (method == pmStops) {
    effect.ColorStops().ReadStopsXml(root.NodeByName("ColorStops"));
    effect.AlphaStops().ReadStopsXml(root.NodeByName("AlphaStops"));
  }
  // Through the stored method and back: the palette is built again from the stops just
  // read even when the method stayed the same.
  effect.SetPaletteMethod(pmStored);
  if (beforeFinalMethod) beforeFinalMethod();
  effect.SetPaletteMethod(method);
  return true;
}

}  // namespace orv
