// The outline text kinds: glyph outlines of the document's shared fonts filled as
// polygons. Polygon text lays its lines out and fills them; the transform kinds render
// the whole text once into a polygon in millimetres and bend it (on an arc, on waves,
// into four corners) before it is drawn.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/text/font_renderer.h"
#include "shapes/text_base_shape.h"

namespace orv {

// A 3 x 3 matrix of 16.16 values, row by row.
class TFixedTransform {
public:
  TFixedTransform() { Reset(); }
  void Reset();
  TFixedPoint Transform(TFixedPoint p) const;
  void Translate(TFixed dx, TFixed dy);
  void Rotate(TFixed cx, TFixed cy, double angle);  // radians
  std::array<std::array<TFixed, 3>, 3> Matrix{};

private:
  void Multiply(const std::array<std::array<TFixed, 3>, 3>& left);
};

class TdtpPolygonText : public TdtpTextBaseShape {
public:
  TdtpPolygonText();
  std::string ClassName() const override { return "TdtpPolygonText"; }

  TdtpFont* Font() const { return FFont; }
  bool HasFont();
  // The contours the transformed kinds build on every change (the plain kind builds
  // its own at each paint and keeps none).
  const TArrayOfArrayOfFixedPoint& GlyphPolygon() const { return FGlyphPolygon; }
  virtual void SetupRenderer(TdtpFontRenderer& renderer);
  double GetAscent();

  // EFontError when the text's glyphs have more outline points than a text may draw;
  // the shape keeps its text then.
  void SetText(const std::u16string& v) override;
  void Loaded() override;
  void Removing() override;
  void SetDocument(TdtpDocument* document) override;
  void Relayout() override;
  float GetLineHeight() const override;
  void MeasureText(int from, int count, float& height, float& width) override;
  std::vector<float> MeasureSpanChars(const TdtpTextSpan& span, float pixelsPerMm) override;
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override;

protected:
  void UpdateFont();
  // Fills (and outlines) polygon onto bitmap in the shape's colours; k pixels per mm.
  // Fills (and outlines) the glyph contours, each point mapped through transform first
  // when one is given.
  void DrawGlyphs(TBitmap32& bitmap, const TArrayOfArrayOfFixedPoint& polygon, double k,
                  const TFixedTransform* transform = nullptr) const;

  TdtpFont* FFont = nullptr;
  TArrayOfArrayOfFixedPoint FGlyphPolygon;
};

class TdtpPolygonMemo : public TdtpPolygonText {
public:
  TdtpPolygonMemo();
  std::string ClassName() const override { return "TdtpPolygonMemo"; }
  float GetLineHeight() const override;
};

class TdtpTransFormText : public TdtpPolygonText {
public:
  TdtpTransFormText();
  std::string ClassName() const override { return "TdtpTransFormText"; }

  uint8_t TransformMethod() const { return FTransformMethod; }
  void SetTransformMethod(uint8_t v);
  bool SubdividePoints() const { return FSubdividePoints; }
  bool FitToTransformed() const { return FFitToTransformed; }
  double TextWidth() const { return FTextWidth; }
  double TextHeight() const { return FTextHeight; }
  const TdtpGlyphPlacementList& Placements() const { return FPlacements; }

  // Width and height of the text in 16.16 mm; nothing in the base.
  virtual void TransformText(TFixed /*width*/, TFixed /*height*/) {}
  virtual void BuildTextPolygon();

  void SetupRenderer(TdtpFontRenderer& renderer) override;
  void PrepareFont() override { BuildTextPolygon(); }
  void Loaded() override;
  float GetLineHeight() const override;
  void MeasureText(int from, int count, float& height, float& width) override;
  std::vector<float> MeasureSpanChars(const TdtpTextSpan& span, float pixelsPerMm) override;
  const TPropertyTable<TdtpShape>& Properties() const override;
  static const TPropertyTable<TdtpShape>& ClassProperties();
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override;

protected:
  uint8_t FTransformMethod = 0;
  bool FSubdividePoints = false;
  bool FFitToTransformed = false;
  double FTextWidth = 0, FTextHeight = 0;
  TdtpGlyphPlacementList FPlacements;
};

class TdtpCurvedText : public TdtpTransFormText {
public:
  TdtpCurvedText();
  std::string ClassName() const override { return "TdtpCurvedText"; }
  float CurveAngle() const { return FCurveAngle; }
  void SetCurveAngle(float v);
  // The arc's radius in mm for a text of width mm (0 for a straight text).
  double Radius(double width) const;
  void TransformText(TFixed width, TFixed height) override;
  const TPropertyTable<TdtpShape>& Properties() const override;
  static const TPropertyTable<TdtpShape>& ClassProperties();
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

private:
  float FCurveAngle = 0;
};

class TdtpWavyText;

class TWaveTransform {
public:
  explicit TWaveTransform(TdtpWavyText* owner) : FOwner(owner) {}
  float WaveLength() const { return FWaveLength; }
  float WaveShift() const { return FWaveShift; }
  float Amplitude() const { return FAmplitude; }
  void SetWaveLength(float v);
  void SetWaveShift(float v);
  void SetAmplitude(float v);
  bool Active() const { return FWaveLength > 0 && FAmplitude != 0; }
  void ReadXml(TXmlNode node);
  void WriteXml(TXmlNode node) const;

private:
  TdtpWavyText* FOwner;
  float FWaveLength = 0, FWaveShift = 0, FAmplitude = 0;
};

class TdtpWavyText : public TdtpTransFormText {
public:
  TdtpWavyText();
  std::string ClassName() const override { return "TdtpWavyText"; }
  TWaveTransform& WaveX() { return FWaveX; }
  TWaveTransform& WaveY() { return FWaveY; }
  void TransformText(TFixed width, TFixed height) override;
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

private:
  TWaveTransform FWaveY{this}, FWaveX{this};
};

}  // namespace orv
