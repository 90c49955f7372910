#include "panels/io/style_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "effects/cmyk_effect.h"
#include "effects/effect_shape.h"
#include "effects/recorded_ops_effect.h"
#include "effects/transparent_effect.h"
#include "engine/shape.h"
#include "panels/io/preview_renderer.h"
#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/zlib_stream.h"
#include "platform/xml/xml.h"
#include "shapes/crop_bitmap.h"
#include "shapes/outline_text.h"

namespace orv {

namespace {

// The copy of a photo shows this picture at the size of the preview page.
constexpr float kFaceSideMm = StylePageSide;
constexpr float kFaceDpi = 150;
constexpr int kPreviewJpegQuality = 90;

const char* const kTextStyleElements[] = {"Effect",         "ClassName",      "FontOutlineWidth", "FontOutlineColor",
                                          "FontUseOutline", "HeightLine",     "Font"};

bool KeptElement(const std::string& name, TStyleKind kind) {
  if (name == "Effect") return true;
  if (kind != skTextStyle) return false;
  return std::find(std::begin(kTextStyleElements), std::end(kTextStyleElements), name) !=
         std::end(kTextStyleElements);
}

bool Unshared(const TdtpEffect& effect) {
  return EffectClassOf<TdtpCMYKEffect>()->Includes(effect) || EffectClassOf<TdtpImageEnEffect>()->Includes(effect) ||
         EffectClassOf<TdtpTransparentEffect>()->Includes(effect);
}

[[noreturn]] void RaiseWrite(const std::string& fileName, const std::string& reason) {
  throw EWriteError("Cannot write file \"" + fileName + "\". " + reason);
}

// A complete new file under a fresh name beside its target (so that the rename stays on
// one file system), renamed over the target only when asked; left unrenamed, it goes.
class TFileBeside {
public:
  explicit TFileBeside(std::string target) : FTarget(std::move(target)) {}
  ~TFileBeside() {
    if (!FTemp.empty()) ::unlink(FTemp.c_str());
  }
  TFileBeside(const TFileBeside&) = delete;
  TFileBeside& operator=(const TFileBeside&) = delete;

  void Write(const uint8_t* data, size_t count) {
    std::string pattern = FTarget + ".~XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) RaiseWrite(FTarget, std::strerror(errno));
    FTemp = pattern;
    ::fchmod(fd, 0644);  // an ordinary file of the library, not mkstemp's private one
    try {
      THandleStream file(fd, pattern);
      file.WriteBuffer(data, static_cast<int64_t>(count));
      file.Flush();
      file.Close();
    } catch (const Exception& e) {
      RaiseWrite(FTarget, e.what());
    }
  }

  void Commit() {
    if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) RaiseWrite(FTarget, std::strerror(errno));
    FTemp.clear();
  }

private:
  std::string FTarget;
  std::string FTemp;
};

// The rectangles a text's copy takes, in millimetres: a text style keeps room above the
// letters for what its effects draw there.
TFloatRect TextRect(bool memo, TStyleKind kind) {
  const float top = kind == skTextStyle ? 25 : 5;
  const float right = memo ? 115 : 125;
  return {5, top, right, right};
}

void ShowSampleText(TdtpPolygonText& text) {
  text.SetText(u"Aa");
  text.SetFontName("Tahoma");
  text.SetFontSizePt(275);
  text.SetBold(true);
  text.SetAutoSize(true);
}

// The copy shows the stock face in place of the user's photo and two bold letters in
// place of the user's text, so that every preview of a library looks alike.
void PrepareCopy(TdtpShape& copy, const TStyleSaveOptions& options) {
  if (auto* photo = dynamic_cast<TdtpCropBitmap*>(&copy); photo && !options.FacePicture.empty())
    photo->LoadImageFile(options.FacePicture, kFaceSideMm, kFaceSideMm, kFaceDpi);
  if (auto* text = dynamic_cast<TdtpPolygonText*>(&copy)) {
    text->SetAutoSize(true);
    ShowSampleText(*text);
    text->SetDocRect(TextRect(false, options.Kind));
    if (dynamic_cast<TdtpPolygonMemo*>(text)) {
      text->SetAutoSize(false);
      ShowSampleText(*text);
      text->SetDocRect(TextRect(true, options.Kind));
    }
  }
}

std::vector<uint8_t> EncodePreview(const TBitmap32* rendering, TStyleKind kind) {
  const int side = StylePreviewSide + 2 * StylePreviewMargin;
  TBitmap32 preview(side, side);
  if (kind == skEffectStyle) {
    // A JPEG has no alpha: what the shape leaves uncovered shows white.
    preview.Clear(0xFFFFFFFF);
    if (rendering) preview.Draw(0, 0, *rendering);
    TEncodeOptions options;
    options.Quality = kPreviewJpegQuality;
    return EncodeImage(preview, ifJpeg, options);
  }
  preview.Clear(0);
  if (rendering) {
    for (int32_t y = 0; y < std::min(side, rendering->Height()); ++y)
      std::copy_n(rendering->ScanLine(y), std::min(side, rendering->Width()), preview.ScanLine(y));
  }
  return EncodeImage(preview, ifPng);
}

}  // namespace

const char* StyleExtension(TStyleKind kind) { return kind == skTextStyle ? ".tfx" : ".vls"; }

std::string StylePreviewName(const std::string& styleFile, TStyleKind kind) {
  const std::string base = styleFile.size() >= 4 ? styleFile.substr(0, styleFile.size() - 4) : std::string();
  return base + (kind == skTextStyle ? ".png" : ".jpg");
}

void RemoveUnsharedEffects(TdtpEffectShape& shape) {
  for (int i = shape.EffectCount() - 1; i >= 0; --i)
    if (Unshared(*shape.GetEffects(i))) shape.DeleteEffect(i);
}

void ReduceStyleXml(TXmlNode root, TStyleKind kind) {
  const std::vector<TXmlNode> children = root.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (!KeptElement(it->Name(), kind)) root.NodeRemove(*it);
}

std::string PrepareFacePicture(const std::string& settingsFolder, const std::string& programFolder) {
  namespace fs = std::filesystem;
  const fs::path face = fs::path(settingsFolder) / "face.jpg";
  std::error_code ec;
  if (fs::is_regular_file(face, ec)) return face.string();
  const fs::path shipped = fs::path(programFolder) / "face.jpg";
  if (!fs::is_regular_file(shipped, ec)) return {};
  fs::create_directories(face.parent_path(), ec);
  // Copied beside and renamed, so that a half-copied face never stands in its place.
  TMemoryStream bytes;
  try {
    bytes.LoadFromFile(shipped.string());
    SaveBytesToFileSafely(face.string(), bytes.Memory(), bytes.Bytes().size());
  } catch (const Exception&) {
    return shipped.string();  // a settings folder that cannot take it: the shipped one serves
  }
  return face.string();
}

void SaveStyleFile(const TdtpShape& shape, const std::string& styleFile, const TStyleSaveOptions& options) {
  auto progress = [&](int step) {
    if (options.OnProgress) options.OnProgress(step);
  };
  TNativeXml xml("");
  std::unique_ptr<TBitmap32> rendering;
  {
    PreviewRenderer renderer(StylePageSide);
    TdtpShape& copy = renderer.AddCopy(shape);
    progress(1);
    progress(2);
    if (auto* chain = dynamic_cast<TdtpEffectShape*>(&copy)) RemoveUnsharedEffects(*chain);
    progress(3);
    copy.SetDocRect({15, 15, 115, 115});
    progress(4);
    PrepareCopy(copy, options);
    copy.WriteShapeXml(xml.Root());
    rendering = renderer.Render(StylePreviewSide, StylePreviewSide, StylePreviewMargin,
                                options.Kind == skTextStyle ? dtTransparent : dtPrinter);
  }
  ReduceStyleXml(xml.Root(), options.Kind);

  const std::vector<uint8_t> preview = EncodePreview(rendering.get(), options.Kind);
  progress(5);
  TFileBeside previewFile(StylePreviewName(styleFile, options.Kind));
  previewFile.Write(preview.data(), preview.size());
  progress(6);
  TMemoryStream text;
  xml.SaveToStream(text);
  progress(6);
  const std::vector<uint8_t> packed = ZlibCompress(text.Memory(), text.Bytes().size());
  progress(7);
  TFileBeside style(styleFile);
  style.Write(packed.data(), packed.size());
  progress(8);
  // The style first: a preview without its style would show in the library and apply
  // nothing, a style beside an older preview still applies what it holds.
  style.Commit();
  previewFile.Commit();
  progress(9);
}

}  // namespace orv
