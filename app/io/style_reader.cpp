#include "app/io/style_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "effects/effect_registry.h"
#include "effects/effect_shape.h"
#include "effects/recorded_ops_effect.h"
#include "effects/transparent_effect.h"
#include "engine/document.h"
#include "engine/io/xml_factory.h"
#include "engine/page.h"
#include "engine/shape_registry.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/zlib_stream.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

// A plain file is a byte-order mark and then its first element; these are the two that
// the program's own writers put first (an effect, or a shape's class name).
bool IsPlainXml(const uint8_t* data, size_t size) {
  if (size < 9) return false;
  const std::string_view head(reinterpret_cast<const char*>(data) + 3, 6);
  return head == "<Effec" || head == "<Class";
}

std::string StreamText(TStream& stream) {
  std::string text(static_cast<size_t>(stream.Size()), '\0');
  stream.Seek(0, soBeginning);
  if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  return text;
}

}  // namespace

std::string SiblingFileName(const std::string& fileName, const std::string& extension) {
  return fileName.substr(0, fileName.size() < 4 ? 0 : fileName.size() - 4) + extension;
}

std::unique_ptr<TNativeXml> ReadStyleXml(const uint8_t* data, size_t size, const std::string& rootName) {
  std::string text;
  if (IsPlainXml(data, size)) {
    text.assign(reinterpret_cast<const char*>(data), size);
  } else {
    auto inflated = ZlibInflate(data, size, StyleFileCap);
    text = StreamText(*inflated);
  }
  auto xml = std::make_unique<TNativeXml>();
  xml->ReadFromString(text);
  if (xml->Root().Name().empty()) xml->Root().SetName(rootName);

  // Written back without its declaration, which would stand inside the wrapper and
  // make the text no XML.
  xml->WriteDeclaration = false;
  xml->XmlFormat = xfPreserve;
  const std::string written = xml->WriteToString();
  auto wrapped = std::make_unique<TNativeXml>();
  wrapped->ReadFromString("<" + rootName + ">" + written + "</" + rootName + ">");
  // One element of the expected name at the top: the document as it was read. Anything
  // else (another root, several elements, a root among others) is the wrapped one.
  const std::vector<TXmlNode> top = wrapped->Root().Children();
  if (top.size() == 1 && top[0].Name() == rootName) {
    xml->WriteDeclaration = true;
    xml->XmlFormat = xfReadable;
    return xml;
  }
  return wrapped;
}

std::unique_ptr<TNativeXml> ReadStyleFile(const std::string& fileName, const std::string& rootName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error)) return nullptr;
  TFileStream file(fileName, fmOpenRead);
  const int64_t size = file.Size();
  if (size > StyleFileCap)
    throw EReadError("File \"" + fileName + "\" is larger than " + std::to_string(StyleFileCap) + " bytes");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0) file.ReadBuffer(bytes.data(), size);
  return ReadStyleXml(bytes.data(), bytes.size(), rootName);
}

void AddEffectsFromXml(TXmlNode node, TdtpEffectShape& shape) {
  for (TXmlNode element : node.NodesByName("Effect")) {
    TdtpEffectPtr created = CreateEffectOfClass(element.ReadString("ClassName", ""));
    TdtpEffect* effect = created.get();
    if (shape.AddEffect(std::move(created)) < 0) continue;
    effect->ReadEffectXml(element);
    effect->Prepare();
  }
  shape.UpdateShape();
}

namespace {

// The effects of node read once on a shape of a document of their own, which records
// nothing: what fails there raises before the real shape is touched.
void TryEffects(TXmlNode node) {
  TdtpDocument scratch;
  scratch.DisableUndo();
  auto owned = std::make_unique<TdtpEffectShape>();
  TdtpEffectShape* shape = owned.get();
  shape->SetDocBounds(0, 0, 10, 10);
  scratch.CurrentPage()->AddShape(std::move(owned));
  AddEffectsFromXml(node, *shape);
}

bool KeptByStyle(const TdtpEffect& effect) {
  return EffectClassOf<TdtpImageEnEffect>()->Includes(effect) || EffectClassOf<TdtpTransparentEffect>()->Includes(effect);
}

}  // namespace

void ApplyEffectStyle(TXmlNode root, TdtpEffectShape& target) {
  TryEffects(root);
  // The picture's own edits and its transparency belong to the photo, not to its look:
  // each stays at its place, whatever stands between them.
  for (int i = target.EffectCount() - 1; i >= 0; --i)
    if (!KeptByStyle(*target.GetEffects(i))) target.DeleteEffect(i);
  AddEffectsFromXml(root, target);
  target.UpdateShapeTree();
}

void ApplyTextEffect(TXmlNode root, TdtpEffectShape& target) {
  TryEffects(root);
  for (int i = target.EffectCount() - 1; i >= 0; --i) target.DeleteEffect(i);
  if (auto* text = dynamic_cast<TdtpTextBaseShape*>(&target)) {
    text->SetFontOutlineWidth(static_cast<float>(root.ReadFloat("FontOutlineWidth", text->FontOutlineWidth())));
    text->SetFontOutlineColor(static_cast<TColor>(root.ReadColor("FontOutlineColor", 0)));
    text->SetFontUseOutline(root.ReadBool("FontUseOutline", text->FontUseOutline()));
    text->SetFontColor(static_cast<TColor>(root.NodeByName("Font").ReadColor("Color", 0)));
  }
  AddEffectsFromXml(root, target);
}

std::unique_ptr<TdtpShape> ReadObjectShape(TXmlNode root) {
  std::unique_ptr<TdtpShape> shape = CreateShapeOfClass(root.ReadString("ClassName", ""));
  shape->ReadShapeXml(root);
  shape->Loaded();
  return shape;
}

// ---- writing ---------------------------------------------------------------------------

std::vector<uint8_t> ObjectFileBytes(TdtpShape& shape) {
  auto xml = CreateXmlDocument("");
  const int storage = shape.GetResourceStorage();
  TScopeExit storageBack([&shape, storage] { shape.SetResourceStorage(storage); });
  shape.SetResourceStorage(rsEmbedded);
  shape.WriteShapeXml(xml->Root());
  storageBack.Close();
  TMemoryStream text;
  xml->SaveToStream(text);
  return ZlibCompress(static_cast<const uint8_t*>(text.Memory()), static_cast<size_t>(text.Size()));
}

std::unique_ptr<TBitmap32> ObjectPreview(TdtpShape& shape) {
  const float w = shape.DocWidth(), h = shape.DocHeight();
  if (!(w > 0) || !(h > 0)) return nullptr;
  // The rendering stretches the shape's rectangle over the bitmap it is given: that
  // bitmap takes the shape's proportions, and the square centres it.
  const int32_t width = w >= h ? ObjectPreviewSize : std::max(1, static_cast<int32_t>(std::lround(ObjectPreviewSize * w / h)));
  const int32_t height = h >= w ? ObjectPreviewSize : std::max(1, static_cast<int32_t>(std::lround(ObjectPreviewSize * h / w)));
  std::unique_ptr<TBitmap32> rendered = shape.RenderToBitmap(width, height, ObjectPreviewMargin, dtScreen);
  if (!rendered) return nullptr;
  const int32_t side = ObjectPreviewSize + 2 * ObjectPreviewMargin;
  auto preview = std::make_unique<TBitmap32>(side, side);
  preview->Clear(clWhite32);
  preview->Draw((side - rendered->Width()) / 2, (side - rendered->Height()) / 2, *rendered);
  return preview;
}

void WriteObjectFiles(TdtpShape& shape, const std::string& fileName, const std::function<void(int step)>& progress) {
  auto report = [&progress](int step) {
    if (progress) progress(step);
  };
  std::unique_ptr<TBitmap32> preview = ObjectPreview(shape);
  report(5);
  if (preview) {
    const std::vector<uint8_t> jpeg = EncodeImage(*preview, ifJpeg);
    SaveBytesToFileSafely(SiblingFileName(fileName, ".jpg"), jpeg.data(), jpeg.size());
  }
  report(6);
  const std::vector<uint8_t> bytes = ObjectFileBytes(shape);
  report(7);
  SaveBytesToFileSafely(fileName, bytes.data(), bytes.size());
  report(8);
  report(9);
}

}  // namespace orv
