// Effect classes of the tests' own, one for each role the chain gives an effect: one
// that paints a rectangle (with a property of each kind and margins), a picture frame,
// a mask, one that reads its Source, one that raises, and one holding a picture in the
// document storage. Every value read from XML is held in range, so the fuzzers can
// use them too.
#pragma once

#include <string>
#include <vector>

#include "effects/effect.h"
#include "effects/effect_shape.h"
#include "engine/document.h"

namespace orv::test {

// Fills the rectangle X1..X2, Y1..Y2 (fractions of the target's width and height) of
// whatever bitmap it is applied to with Color, storing the colour as it is (no blend).
// Blur widens the margins by itself in mm on every side; new effects start from the
// last Blur set.
class TestPaintEffect : public TdtpEffect {
public:
  TestPaintEffect();
  std::string ClassName() const override { return "TestPaintEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  void Prepare() override { ++PrepareCount; }
  void ExpandMargins(float& left, float& top, float& right, float& bottom) const override;
  void SetValueByName(const std::string& name, const std::string& value) override;
  void ReadEffectXml(TXmlNode node) override;
  void WriteEffectXml(TXmlNode node) override;

  TColor32 Color() const { return FColor; }
  void SetColor(TColor32 v) { SetProperty(FColor, v, "Color", spUndo); }
  float Blur() const { return FBlur; }
  void SetBlur(float v) { SetProperty(FBlur, v, "Blur", spUndo | spWidens, &StartBlur); }
  int32_t Steps() const { return FSteps; }
  void SetSteps(int32_t v) { SetProperty(FSteps, v, "Steps", 0); }  // recorded nowhere
  void SetRect(float x1, float y1, float x2, float y2);

  static inline float StartBlur = 0;
  float X1 = 0, Y1 = 0, X2 = 1, Y2 = 1;
  int ApplyCount = 0;
  int PrepareCount = 0;
  const TBitmap32* LastTarget = nullptr;

private:
  TColor32 FColor = 0xFF00C000;
  float FBlur = 0;
  int32_t FSteps = 0;
};

// A picture frame: a border of Width pixels in Color.
class TestFrameEffect : public TestPaintEffect {
public:
  std::string ClassName() const override { return "TestFrameEffect"; }
  bool IsPictureFrame() const override { return FillMethod == 1; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  void ReadEffectXml(TXmlNode node) override;
  void WriteEffectXml(TXmlNode node) override;

  int32_t Width = 2;
  int32_t FillMethod = 1;  // 1 picture frame; 0 a drawn one, which is no layer's start
};

// A mask: the left half of its target becomes transparent.
class TestMaskEffect : public TestPaintEffect {
public:
  std::string ClassName() const override { return "TestMaskEffect"; }
  bool IsMask() const override { return true; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
};

// Copies what its Source names over its target; nothing when that is nothing.
class TestSourceEffect : public TdtpEffect {
public:
  std::string ClassName() const override { return "TestSourceEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  bool Found = false;
};

class TestThrowingEffect : public TdtpEffect {
public:
  std::string ClassName() const override { return "TestThrowingEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
};

// Holds a picture in the document storage by name, written as its "ArchiveName".
class TestPictureEffect : public TdtpEffect {
public:
  std::string ClassName() const override { return "TestPictureEffect"; }
  void GetArchiveNames(std::vector<std::string>& names) const override;
  void ReadEffectXml(TXmlNode node) override;
  void WriteEffectXml(TXmlNode node) override;
  std::string ArchiveName;
};

// Registers the classes above (visible, orders 50 to 55) and the effect shape; once.
void RegisterTestEffects();

// A document (with its one page) holding one effect shape of 40 x 30 mm at (10, 10), undo
// recording from a clean start.
struct TEffectDocument {
  TEffectDocument();
  // A new effect of T in the shape's chain, enabled.
  template <class T> T* Add() {
    auto e = std::make_unique<T>();
    T* p = e.get();
    Shape->AddEffect(std::move(e));
    return p;
  }
  std::string Xml();  // the whole document as text

  TdtpDocument Doc;
  TdtpEffectShape* Shape = nullptr;
};

// A stream of the document storage as text, and text written as one.
std::string StreamText(TsdStorage& storage, const std::string& name);
void WriteStreamText(TsdStorage& storage, const std::string& name, const std::string& text);

// The shape rendered alone, 2 pixels a millimetre, without margins.
std::unique_ptr<TBitmap32> RenderShape(TdtpShape& shape);

}  // namespace orv::test
