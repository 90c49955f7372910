// What the vector shape tests share: a figure built at a resolution, a shape rendered
// onto white at a resolution, paints that meet on threads, and shapes read from and
// written to XML text.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/device_context.h"
#include "engine/raster/transform.h"
#include "platform/gfx/bitmap32.h"
#include "platform/xml/xml.h"
#include "shapes/polygon_shape.h"
#include "tests/support/compare.h"

namespace orv::test {

// The contours and the render polygon as a paint at dpm dots per mm builds them.
inline void BuildAt(TdtpPolygonShape& shape, float dpm) {
  TdtpTransform m;
  m.Scale(dpm, dpm);
  shape.BuildRenderPolygon(m);
}

// The local rectangle rect (mm) of the shape on white at dpm dots per mm.
inline std::unique_ptr<TBitmap32> RenderLocal(TdtpShape& shape, float dpm, const TFloatRect& rect) {
  auto bitmap = std::make_unique<TBitmap32>(static_cast<int32_t>(std::lround(rect.Width() * dpm)),
                                            static_cast<int32_t>(std::lround(rect.Height() * dpm)));
  bitmap->Clear(clWhite32);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = dpm;
  shape.Render(*bitmap, rect, device, true);
  return bitmap;
}

// The shape's own paint of its rectangle (with a margin of 2 mm) at dpm dots per mm.
inline std::unique_ptr<TBitmap32> PaintAt(TdtpShape& shape, float dpm) {
  auto bitmap = std::make_unique<TBitmap32>(static_cast<int32_t>(std::lround((shape.DocWidth() + 4) * dpm)),
                                            static_cast<int32_t>(std::lround((shape.DocHeight() + 4) * dpm)));
  bitmap->Clear(clWhite32);
  TDeviceContext device;
  device.Dpm = device.OutputDpm = dpm;
  TdtpTransform m;
  m.Scale(dpm, dpm);
  m.Translate(2 * dpm, 2 * dpm);
  device.PaintTransform = m;
  shape.Paint(*bitmap, device);
  return bitmap;
}

// The shape painted at each resolution, first all at once on threads of their own
// (the screen and an export meeting), then each alone: true when every pair is the
// same.
inline bool PaintsAtOnceAsAlone(TdtpShape& shape, const std::vector<float>& dpms) {
  std::vector<std::unique_ptr<TBitmap32>> atOnce(dpms.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < dpms.size(); ++i) threads.emplace_back([&, i] { atOnce[i] = PaintAt(shape, dpms[i]); });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < dpms.size(); ++i)
    if (!SamePixels(*atOnce[i], *PaintAt(shape, dpms[i]))) return false;
  return true;
}

// The shape's element as written, kept with its document.
struct TWrittenShape {
  explicit TWrittenShape(TdtpShape& shape) : Xml("Shape") { shape.WriteShapeXml(Xml.Root()); }
  double ReadFloat(const std::string& name, double def) const { return Xml.Root().ReadFloat(name, def); }
  TNativeXml Xml;
};
inline TWrittenShape ShapeElement(TdtpShape& shape) { return TWrittenShape(shape); }

inline void ReadShapeXmlText(TdtpShape& shape, const std::string& text) {
  TNativeXml xml;
  xml.ReadFromString(text);
  shape.ReadShapeXml(xml.Root());
}

}  // namespace orv::test
