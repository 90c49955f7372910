// Any bytes as a whole document container: the container, its "Index.xml", every page
// shown once (read on demand), the images of photo shapes decoded, then the document
// saved again. Images naming an external file are skipped, so that the run never reads
// the host's files.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/bitmap_resource.h"
#include "engine/document.h"
#include "engine/shape_registry.h"

using namespace orv;

namespace {

class FuzzPhotoShape : public TdtpShape {
public:
  std::string ClassName() const override { return "TestPhotoShape"; }
  void SetDocument(TdtpDocument* document) override {
    TdtpShape::SetDocument(document);
    Image.SetDocument(document);
  }
  void WriteShapeXml(TXmlNode node) override {
    TdtpShape::WriteShapeXml(node);
    Image.WriteResourceXml(node.NodeNew("Image"));
  }
  void ReadShapeXml(TXmlNode node) override {
    TdtpShape::ReadShapeXml(node);
    TXmlNode image = node.NodeByName("Image");
    if (image.IsNull() || image.ReadString("Storage", "") == "External") return;
    Image.ReadResourceXml(image);
  }
  TdtpBitmapResource Image;
};

void DecodeImages(TdtpShape* shape) {
  if (auto* photo = dynamic_cast<FuzzPhotoShape*>(shape)) {
    TdtpBitmapAccess bitmap = photo->Image.Bitmap();
    if (bitmap && bitmap->Width() > 0) (void)bitmap->Pixel(0, 0);
  }
  for (int i = 0; i < shape->GetShapeCount(); ++i) DecodeImages(shape->GetShapes(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterShapeClass("TdtpGroupShape", [] { return std::make_unique<TdtpShape>(); });
    RegisterShapeClass<FuzzPhotoShape>();
    return true;
  }();
  (void)registered;

  TdtpDocument doc;
  TMemoryStream in(std::vector<uint8_t>(data, data + size));
  try {
    doc.LoadFromStream(in);
  } catch (const Exception&) {
  }
  for (int i = 0; i < doc.PageCount(); ++i) {
    try {
      doc.SetCurrentPageIndex(i);
      if (TdtpPage* page = doc.CurrentPage()) DecodeImages(page);
    } catch (const Exception&) {
    }
  }
  try {
    TMemoryStream out;
    doc.SaveToStream(out);
  } catch (const Exception&) {
  }
  return 0;
}
