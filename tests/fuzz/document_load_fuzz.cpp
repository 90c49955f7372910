// Any bytes as a whole document container: the container, its "Index.xml", every page
// shown once (read on demand), the images of photo shapes decoded, then the document
// saved again. Inputs of odd length are read from memory, the others from where they
// lie inside a larger file, as a project file holds its document. Images naming an external file are skipped, so that the run never reads
// the host's files.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/shape_registry.h"
#include "shapes/shape_kinds.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/support/effects/effects.h"
#include "tests/support/engine/shapes.h"

namespace orv::fuzz {
namespace {

void DecodeImages(TdtpShape* shape) {
  if (auto* photo = dynamic_cast<test::TestPhotoShape*>(shape)) {
    TdtpBitmapAccess bitmap = photo->Image.Bitmap();
    if (bitmap && bitmap->Width() > 0) (void)bitmap->Pixel(0, 0);
  }
  for (int i = 0; i < shape->GetShapeCount(); ++i) DecodeImages(shape->GetShapes(i));
}

}  // namespace

void FuzzDocumentLoad(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterShapeKinds();  // groups and effect shapes with their chains
    test::RegisterTestEffects();
    RegisterShapeClass<test::TestPhotoShape>();
    return true;
  }();
  (void)registered;

  TdtpDocument doc;
  if (size % 2 == 1) {
    TMemoryStream in(std::vector<uint8_t>(data, data + size));
    Try([&] { doc.LoadFromStream(in); });
  } else {
    // Bytes on both sides that a read past either end of the window would take in.
    std::vector<uint8_t> around(size + 64, 0xA5);
    std::copy(data, data + size, around.begin() + 32);
    const std::string& file = WriteFuzzFile(".stor", around.data(), around.size());
    Try([&] { doc.LoadFromFile(file, 32, int64_t(size)); });
  }
  for (int i = 0; i < doc.PageCount(); ++i) {
    Try([&] {
      doc.SetCurrentPageIndex(i);
      if (TdtpPage* page = doc.CurrentPage()) DecodeImages(page);
    });
  }
  Try([&] {
    TMemoryStream out;
    doc.SaveToStream(out);
  });
}

}  // namespace orv::fuzz
