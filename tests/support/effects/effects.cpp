/*
 * Implements effects whose results a test can predict and count, plus a small document to run them
 * in. Apply changes the bitmap directly and, in the painting, frame and mask effects, notes the
 * call and its target. The XML readers and writers call their base class first and use the same
 * element names in both directions. RegisterTestEffects has to run before a document relies on
 * these classes, which TEffectDocument sees to in its constructor.
 */
#include "tests/support/effects/effects.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "effects/effect_registry.h"
#include "engine/io/storage.h"
#include "engine/shape.h"
#include "tests/support/engine/xml_text.h"
#include "platform/rtl/exception.h"

namespace orv::test {

namespace {

// Clamps to 0..1: 1.7 gives 1 and -0.2 gives 0. NaN fails both comparisons and so also ends as 0.
float Fraction(double v) { return v >= 0 && v <= 1 ? static_cast<float>(v) : v > 1 ? 1.0f : 0.0f; }

}  // namespace

// StartBlur is shared by the whole process, so a Blur set in one test can show up in effects
// created by a later one.
TestPaintEffect::TestPaintEffect() : FBlur(StartBlur) {}

void TestPaintEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  ++ApplyCount;
  // Only the address is kept, for comparing; the bitmap itself may be gone by the time a test
  // looks.
  LastTarget = &bitmap;
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // All edges are rounded down alike, so rectangles meeting at one fraction share an edge: 0.5 of
  // a width of 101 is 50 for both.
  const TRect r{static_cast<int32_t>(std::floor(X1 * w)), static_cast<int32_t>(std::floor(Y1 * h)),
                static_cast<int32_t>(std::floor(X2 * w)), static_cast<int32_t>(std::floor(Y2 * h))};
  bitmap.FillRect(r, FColor);
}

// Takes the larger value instead of adding, so several effects in a chain need only the widest
// margin: with Blur 5, an incoming 3 becomes 5 and an incoming 8 stays.
void TestPaintEffect::ExpandMargins(float& left, float& top, float& right, float& bottom) const {
  left = std::max(left, FBlur);
  top = std::max(top, FBlur);
  right = std::max(right, FBlur);
  bottom = std::max(bottom, FBlur);
}

void TestPaintEffect::SetValueByName(const std::string& name, const std::string& value) {
  if (name == "Blur") SetBlur(TdtpShape::TextToFloat(value));
  else if (name == "Color") SetColor(static_cast<TColor32>(StrToInt(value)));
  else TdtpEffect::SetValueByName(name, value);
}

// Sets all four edges before the single Changed call; assigning X1 to Y2 directly gives no such
// notice.
void TestPaintEffect::SetRect(float x1, float y1, float x2, float y2) {
  X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
  Changed();
}

void TestPaintEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  // The fields are assigned without SetProperty, so loading does not touch StartBlur. A missing
  // Color becomes 0, not the colour a new effect starts with.
  FColor = node.ReadColor("Color", 0);
  // Margins from a file stay small, so that a fuzzer's caches do.
  const double blur = node.ReadFloat("Blur", 0);
  // Out of range means no blur, not the nearest limit: 20 is kept, 25 and NaN become 0.
  FBlur = blur >= 0 && blur <= 20 ? static_cast<float>(blur) : 0;
  FSteps = node.ReadInteger("Steps", 0);
  X1 = Fraction(node.ReadFloat("X1", 0));
  Y1 = Fraction(node.ReadFloat("Y1", 0));
  // The far edges default to 1, so an element without a rectangle covers the whole target.
  X2 = Fraction(node.ReadFloat("X2", 1));
  Y2 = Fraction(node.ReadFloat("Y2", 1));
}

void TestPaintEffect::WriteEffectXml(TXmlNode node) {
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  node.WriteHex("Color", FColor, 8);
  node.WriteFloat("Blur", FBlur);
  node.WriteInteger("Steps", FSteps);
  node.WriteFloat("X1", X1);
  node.WriteFloat("Y1", Y1);
  node.WriteFloat("X2", X2);
  node.WriteFloat("Y2", Y2);
}

void TestFrameEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  ++ApplyCount;
  LastTarget = &bitmap;
  // Bounded by the longer side, so a huge Width simply fills everything: 100 x 20 pixels with
  // Width 1000 gives b = 100.
  const int32_t w = bitmap.Width(), h = bitmap.Height(), b = std::clamp(Width, 0, std::max(w, h));
  // The strips overlap in the corners, which does not show because the colour is stored without
  // blending.
  bitmap.FillRect({0, 0, w, b}, Color());
  bitmap.FillRect({0, h - b, w, h}, Color());
  bitmap.FillRect({0, 0, b, h}, Color());
  bitmap.FillRect({w - b, 0, w, h}, Color());
}

void TestFrameEffect::ReadEffectXml(TXmlNode node) {
  TestPaintEffect::ReadEffectXml(node);
  if (!node) return;
  Width = std::clamp(node.ReadInteger("Width", 2), 0, 1000);
  // Any number is kept, but only 1 makes IsPictureFrame true.
  FillMethod = node.ReadInteger("FillMethod", 1);
}

void TestFrameEffect::WriteEffectXml(TXmlNode node) {
  TestPaintEffect::WriteEffectXml(node);
  if (!node) return;
  node.WriteInteger("Width", Width);
  node.WriteInteger("FillMethod", FillMethod);
}

void TestMaskEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  ++ApplyCount;
  LastTarget = &bitmap;
  // Clears the alpha byte and leaves the colour bits. Half the width is rounded down, so a width
  // of 5 changes columns 0 and 1.
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int32_t x = 0; x < bitmap.Width() / 2; ++x) bitmap.SetPixel(x, y, bitmap.Pixel(x, y) & 0x00FFFFFF);
}

void TestSourceEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  const TBitmap32* source = SourceBitmap(bitmap);
  // Found tells whether a source was there at all; it is true even if the size check below
  // prevents the copy.
  Found = source != nullptr;
  // Equal sizes are required so that Assign never changes the dimensions of the target.
  if (source && source != &bitmap && source->Width() == bitmap.Width() && source->Height() == bitmap.Height())
    bitmap.Assign(*source);
}

// Raises before touching the bitmap, so the target keeps what was in it.
void TestThrowingEffect::Apply(TBitmap32&, TDeviceContext&) { throw EInvalidOperation("The test effect raises"); }

void TestPictureEffect::GetArchiveNames(std::vector<std::string>& names) const {
  // An empty name stands for no picture and is not reported.
  if (!ArchiveName.empty()) names.push_back(ArchiveName);
}

void TestPictureEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  ArchiveName = node.NodeByName("Picture").ReadString("ArchiveName", "");
}

void TestPictureEffect::WriteEffectXml(TXmlNode node) {
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  node.NodeNew("Picture").WriteString("ArchiveName", ArchiveName);
}

void RegisterTestEffects() {
  static std::once_flag once;
  // Every fixture may call this, from several threads too: the first call registers and the others
  // wait for it to finish.
  std::call_once(once, [] {
    RegisterEffectKinds();
    RegisterEffectClass<TestPaintEffect>(true, 50);
    RegisterEffectClass<TestFrameEffect>(true, 51);
    RegisterEffectClass<TestMaskEffect>(true, 52);
    RegisterEffectClass<TestSourceEffect>(true, 53);
    RegisterEffectClass<TestThrowingEffect>(true, 54);
    RegisterEffectClass<TestPictureEffect>(true, 55);
  });
}

TEffectDocument::TEffectDocument() {
  RegisterTestEffects();
  auto shape = std::make_unique<TdtpEffectShape>();
  // Taken before the move below; the document owns the shape, so the pointer is valid only while
  // the shape stays there.
  Shape = shape.get();
  Shape->SetDocBounds(10, 10, 40, 30);
  Doc.ShapeAdd(std::move(shape));
  // Adding the shape must not count as an undo step of the test.
  Doc.ClearUndo();
}

std::string TEffectDocument::Xml() { return DocumentXml(Doc); }

std::string StreamText(TsdStorage& storage, const std::string& name) {
  TMemoryStream s;
  storage.ReadStream(name, s);
  // The length is passed along, so zero bytes inside the stream survive.
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

void WriteStreamText(TsdStorage& storage, const std::string& name, const std::string& text) {
  TMemoryStream s(std::vector<uint8_t>(text.begin(), text.end()));
  storage.WriteStream(name, s);
}

std::unique_ptr<TBitmap32> RenderShape(TdtpShape& shape) {
  // A shape of 40 x 30 mm gives 80 x 60 pixels.
  return shape.RenderToBitmap(static_cast<int32_t>(std::lround(shape.DocWidth() * 2)),
                              static_cast<int32_t>(std::lround(shape.DocHeight() * 2)), 0, dtScreen);
}

}  // namespace orv::test
