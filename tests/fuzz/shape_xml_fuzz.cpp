// Any bytes as one "Shape" element of a stored document: the shape is created by its
// class name through the registry, read, drawn at a screen and a print resolution (in
// place and as a thumbnail), hit-tested on screen and written back. Sizes, counts and
// styles from the file (a star of any arms, an ellipse of any size, lines of any
// width, texts of any size and script) must never crash, hang or allocate without bound.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/document.h"
#include "engine/shape_registry.h"
#include "platform/ui/system_text.h"
#include "platform/xml/xml.h"
#include "shapes/shape_kinds.h"
#include "tests/fuzz/fuzz.h"

namespace orv::fuzz {

void FuzzShapeXml(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterShapeKinds();
    // Raster text through the system's fonts, so that its shaping and fitting see the
    // file's texts and sizes too.
    InstallSystemTextRenderer();
    return true;
  }();
  (void)registered;
  // A stored shape element is rarely larger; more only makes one input slow.
  constexpr size_t kMaxInput = 64 * 1024;
  if (size > kMaxInput) return;

  TNativeXml xml;
  bool parsed = false;
  Try([&] {
    xml.ReadFromString(std::string(reinterpret_cast<const char*>(data), size));
    parsed = true;
  });
  if (!parsed || !xml.Root() || xml.Root().Name() != "Shape") return;

  TdtpDocument doc;
  doc.SetScreenDpm(2);
  std::unique_ptr<TdtpShape> created = CreateShapeOfClass(xml.Root().ReadString("ClassName", ""));
  TdtpShape* shape = created.get();
  doc.ShapeAdd(std::move(created));
  Try([&] { shape->ReadShapeXml(xml.Root()); });

  for (float dpm : {2.0f, 23.62f}) {
    TBitmap32 bitmap(40, 32);
    bitmap.Clear(clWhite32);
    TDeviceContext device;
    device.Dpm = device.OutputDpm = dpm;
    const TFloatRect rect{shape->DocLeft(), shape->DocTop(), shape->DocLeft() + 40 / dpm, shape->DocTop() + 32 / dpm};
    Try([&] { shape->Render(bitmap, rect, device, false); });
  }
  Try([&] { (void)shape->RenderToBitmap(24, 16, 2, dtScreen); });
  Try([&] {
    // Over the shape's screen rectangle, which a huge shape stretches to the ends of
    // the integer range.
    const TRect r = shape->GetScreenRect();
    for (int k = 0; k < 9; ++k) {
      const int64_t x = r.Left + (int64_t(r.Right) - r.Left) * (k % 3) / 2;
      const int64_t y = r.Top + (int64_t(r.Bottom) - r.Top) * (k / 3) / 2;
      (void)shape->HitTest({static_cast<int32_t>(x), static_cast<int32_t>(y)});
    }
  });
  TNativeXml out("Shape");
  Try([&] { shape->WriteShapeXml(out.Root()); });
}

}  // namespace orv::fuzz
