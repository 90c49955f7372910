// The raster text kinds: a text drawn through the canvas's text (the system's fonts),
// fitted line by line into the boxes the 300 dpi measuring gave, and its multi-line
// form, the memo, with a list of lines beside the text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/device_context.h"
#include "shapes/text_base_shape.h"

namespace orv {

class TCanvas;

class TdtpTextShape : public TdtpTextBaseShape {
public:
  // Text is measured at 300 dots per inch, whatever it is painted at.
  static constexpr double MeasureDpm = Dpm300;

  TdtpTextShape();
  std::string ClassName() const override { return "TdtpTextShape"; }

  void PrepareFont() override;
  void MeasureText(int from, int count, float& height, float& width) override;
  void PrepareFontAtScale(float pixelsPerMm) override;
  std::vector<float> MeasureSpanChars(const TdtpTextSpan& span, float pixelsPerMm) override;
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override;

  // Resizes canvas's font, one pixel at a time in effect, until lineText fits the line's
  // box at pixelsPerMm (shrinking) or fills it (growing); returns the line's horizontal
  // offset in mm within its box by the alignment.
  float FitFontToBox(TCanvas& canvas, const std::u16string& lineText, float pixelsPerMm, const TdtpTextSpan& span) const;

protected:
  // The font of the measuring canvas: the shape's face and style at the given height
  // (negative: the em, positive: the cell, in pixels).
  void PrepareMeasuringFont(int32_t height) const;
};

// The memo's lines: a list of strings that gives its text back with a line break after
// every line.
class TdtpMemoLines {
public:
  int Count() const { return static_cast<int>(FLines.size()); }
  const std::u16string& operator[](int index) const { return FLines.at(size_t(index)); }
  // Every line followed by CR LF.
  std::u16string Text() const;
  // Lines end at CR, LF or CR LF; a final break adds no empty line.
  void SetText(const std::u16string& text);
  void Add(const std::u16string& line);
  void Insert(int index, const std::u16string& line);  // index clamped to 0 .. Count
  void Delete(int index);                              // out of range: nothing
  void SetStrings(int index, const std::u16string& line);  // out of range: nothing
  void Clear();

  std::function<void()> OnChange;

private:
  void Changed() {
    if (OnChange) OnChange();
  }
  std::vector<std::u16string> FLines;
};

class TdtpMemoShape : public TdtpTextShape {
public:
  TdtpMemoShape();
  std::string ClassName() const override { return "TdtpMemoShape"; }

  TdtpMemoLines& Lines() { return FLines; }
  const TdtpMemoLines& Lines() const { return FLines; }

  void SetText(const std::u16string& v) override;
  void ReadShapeXml(TXmlNode node) override;

private:
  void LinesFrom(const std::u16string& text);  // without raising the lines' change
  TdtpMemoLines FLines;
};

}  // namespace orv
