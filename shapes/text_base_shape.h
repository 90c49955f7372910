// The base of every text shape: the text and its typographic properties, the breaking
// of the text into laid-out lines, their alignment, the box that follows the text, XML
// and undo. Measuring and drawing belong to the kinds built on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_shape.h"

namespace orv {

class TdtpTextBaseShape;
class TdtpLineEdit;
class TdtpBorderPainter;

// One laid-out line: CharCount characters of the owner's text from 1-based CharPos.
class TdtpTextSpan {
public:
  explicit TdtpTextSpan(TdtpTextBaseShape* owner) : FOwner(owner) {}
  virtual ~TdtpTextSpan() = default;

  int32_t CharCount = 0;
  int32_t CharPos = 1;
  float Top = 0, Left = 0, Height = 0, Width = 0;

  TdtpTextBaseShape* Owner() const { return FOwner; }
  std::u16string Text() const;
  void SetSize(float height, float width) {
    Height = height;
    Width = width;
  }
  virtual void WriteXml(TXmlNode node) const;
  virtual void ReadXml(TXmlNode node);

private:
  TdtpTextBaseShape* FOwner;
};

class TdtpTextBaseShape : public TdtpEffectShape {
public:
  TdtpTextBaseShape();
  ~TdtpTextBaseShape() override;

  std::string ClassName() const override { return "TdtpTextBaseShape"; }
  bool IsTextShape() const override { return true; }

  // ---- lines ----------------------------------------------------------------
  int SpanCount() const { return static_cast<int>(FSpans.size()); }
  TdtpTextSpan* GetSpans(int index) const;  // nullptr out of range
  virtual TdtpTextSpan* AddSpan();
  void GetTextExtent(float& width, float& height) const;
  void AlignSpans();
  // Breaks the text into lines and, with AutoSize, fits the box to them.
  void UpdateLayout();

  // ---- measuring, supplied by the kinds ---------------------------------------
  virtual void PrepareFont() {}
  virtual float GetLineHeight() const { return GetFontHeight() * FLineHeight; }
  // Height and width in mm of count characters of the text from 1-based from.
  virtual void MeasureText(int from, int count, float& height, float& width) = 0;
  virtual void Relayout();
  // Prepares the measuring font at pixelsPerMm for caret positions (nothing here).
  virtual void PrepareFontAtScale(float /*pixelsPerMm*/) {}
  // The x in mm, from the line's Left, of the caret before each of the line's characters
  // and after its last: CharCount + 1 values, for the caret positions CharPos - 1 ..
  // CharPos - 1 + CharCount. Empty here: those positions stay at 0.
  virtual std::vector<float> MeasureSpanChars(const TdtpTextSpan& /*span*/, float /*pixelsPerMm*/) { return {}; }

  // ---- in-place editing (text_edit.cpp) ----------------------------------------------
  // For each caret position 0 .. length of Text: x and the line's Top in local mm, and
  // the index of its line (-1 where a position belongs to no line: skipped blanks and
  // line breaks).
  virtual void ComputeCharPositions();
  const std::vector<TFloatPoint>& CharPositions() const { return FCharPositions; }
  const std::vector<int32_t>& CharSpans() const { return FCharSpans; }
  // The caret position under a client pixel while editing; -1 below every line or when
  // not editing.
  int CharIndexAt(int32_t x, int32_t y) const;
  // Enter ends the editing of a single-line text; a memo takes it as a line break.
  virtual bool EnterEndsEditing() const { return !FMultiLine; }
  bool CaretVisible() const { return FCaretVisible; }
  int CaretIndex() const { return FCaretIndex; }
  int SelStart() const { return FSelStart; }
  int SelLength() const { return FSelLength; }
  const std::u16string& SavedText() const { return FSavedText; }
  bool SkipNextDrag() const { return FSkipNextDrag; }
  TdtpLineEdit* LineEditor() const { return FLineEdit.get(); }
  bool PaintEditBorder() const { return FPaintEditBorder; }
  void SetPaintEditBorder(bool v) override;
  TdtpBorderPainter* BorderPainter() const { return FBorderPainter.get(); }
  void EnsureBorderPainter();
  // The caret timer's tick: the caret shows or hides.
  void CaretTimerTick();
  void EditTimerTick() override { CaretTimerTick(); }
  // The caret's client rectangle (empty without a caret position).
  TRect CaretRect() const;

  void BeginEdit() override;
  void EndEdit(bool accept) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseDblClick(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void PaintHandles(TCanvas& canvas) override;
  void SetDocument(TdtpDocument* document) override;

  // ---- properties ---------------------------------------------------------------
  const std::u16string& Text() const { return FText; }
  virtual void SetText(const std::u16string& v);
  virtual std::string GetFontName() const { return FFontName; }
  virtual void SetFontName(const std::string& v);
  virtual float GetFontHeight() const { return FFontHeight; }
  virtual void SetFontHeight(float v);
  virtual uint8_t GetFontStyle() const { return FFontStyle; }
  virtual void SetFontStyle(uint8_t v);
  virtual TColor GetFontColor() const { return FFontColor; }
  virtual void SetFontColor(TColor v);
  void SetBold(bool v) { SetFontStyle(v ? (FFontStyle | 1) : (FFontStyle & ~1)); }
  float GetFontSizePt() const { return FFontHeight * 72.0f / 25.4f; }
  void SetFontSizePt(float pt) { SetFontHeight(pt * 25.4f / 72.0f); }
  bool FontUseOutline() const { return FFontUseOutline; }
  void SetFontUseOutline(bool v);
  TColor FontOutlineColor() const { return FFontOutlineColor; }
  void SetFontOutlineColor(TColor v);
  float FontOutlineWidth() const { return FFontOutlineWidth; }
  void SetFontOutlineWidth(float v);
  uint8_t Alignment() const { return FAlignment; }
  void SetAlignment(uint8_t v);
  uint8_t VertAlign() const { return FVertAlign; }
  void SetVertAlign(uint8_t v);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  float CharacterSpacing() const { return FCharacterSpacing; }
  void SetCharacterSpacing(float v);
  float WordSpacing() const { return FWordSpacing; }
  void SetWordSpacing(float v);
  bool UseKerning() const { return FUseKerning; }
  void SetUseKerning(bool v);
  float LineHeight() const { return FLineHeight; }
  virtual void SetLineHeight(float v);
  bool MultiLine() const { return FMultiLine; }
  bool ScaleFontOnResize() const { return FScaleFontOnResize; }
  void SetScaleFontOnResize(bool v) { FScaleFontOnResize = v; }
  bool Fitting() const { return FFitting; }

  // ---- shape hooks -----------------------------------------------------------------
  TFloatPoint GetPasteOffset() const override { return {0, GetLineHeight()}; }
  void SetPreserveAspect(bool v) override;
  void SetSelected(bool v) override;
  const TPropertyTable<TdtpShape>& Properties() const override;
  static const TPropertyTable<TdtpShape>& ClassProperties();
  void SetValueByName(const std::string& propName, const std::string& valueText) override;
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

  // One line of text from 1-based pos: its length, moving pos past it and its break;
  // -2 for the empty line after a final break, -1 past the end.
  static int NextLineLength(const std::u16string& text, int& pos);

protected:
  void DoSetSize(float width, float height) override;
  void BuildSpans();
  // Breaks the source line [start, end) (1-based) into lines that fit the box, handing
  // each line's position and length to add.
  void WrapLine(int start, int end, const std::function<void(int pos, int count)>& add);
  void SetMultiLine(bool v) { FMultiLine = v; }
  // In-place editing: the line editor's change event, the caret drawn (its rectangle
  // repainted), the selection's rectangles, the caret positions of Up and Down.
  void EditorChanged();
  void DrawCaret();
  void PaintSelection(TCanvas& canvas) const;
  void PaintCaret(TCanvas& canvas) const;
  int32_t GetLineCaretPos(int32_t pos, uint16_t key) const;
  void SetSelStart(int v);
  void SetSelLength(int v);
  void SetCaretIndex(int v);
  // A caret position's x and its line (0 and -1 outside the text).
  float CharX(int index) const;
  int SpanOfChar(int index) const;
  // The editor gets the text, its change event held back, and keeps its caret.
  void RefreshLineEditor();
  // Inside the box with its margins, where the frame is: a click between two words
  // or beside a short line stays in the editing.
  bool EditHitTest(TPoint p) const;
  // The four screen corners of a local rectangle, x mirrored as the caret is.
  std::vector<TPoint> ScreenQuad(float x0, float y0, float x1, float y1) const;

  std::vector<std::unique_ptr<TdtpTextSpan>> FSpans;
  bool FAutoSize = true;
  bool FFitting = false;
  std::string FFontName = "Arial";
  float FFontHeight = 12;
  uint8_t FFontStyle = 0;
  TColor FFontColor = 0;
  TColor FFontOutlineColor = 255;
  float FFontOutlineWidth = 0.15f;
  std::u16string FText;
  uint8_t FAlignment = 0, FVertAlign = 0;
  bool FUseKerning = false;
  float FWordSpacing = 0, FCharacterSpacing = 0;
  bool FFontUseOutline = false;
  bool FScaleFontOnResize = true;
  bool FMultiLine = false, FWordWrap = false;
  float FLineHeight = 1;

  // In-place editing state; the caret timer and the line editor live only while editing.
  bool FCaretVisible = false;
  int FCaretIndex = -1;
  bool FCaretTimer = false;
  std::unique_ptr<TdtpLineEdit> FLineEdit;
  std::u16string FSavedText;
  int FSelStart = 0, FSelLength = 0;
  std::vector<TFloatPoint> FCharPositions;
  std::vector<int32_t> FCharSpans;
  bool FPaintEditBorder = true;
  std::unique_ptr<TdtpBorderPainter> FBorderPainter;
  float FCurbBeforeFrame = -1;  // the margins the frame raised, put back when editing ends
  bool FSkipNextDrag = false;
};

}  // namespace orv
