#include "shapes/text_base_shape.h"

#include <algorithm>

#include "engine/document.h"
#include "engine/edit/line_edit.h"
#include "engine/text/font_manager.h"
#include "engine/shape_properties.h"
#include "engine/undo.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/strings.h"
#include "platform/xml/xml.h"
#include "shapes/text_frame.h"

namespace orv {

namespace {

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }
// Blanks and control characters that a broken line loses at its end.
bool IsTrimmed(char16_t c) { return c <= u' '; }

}  // namespace

// ---- lines --------------------------------------------------------------------------

std::u16string TdtpTextSpan::Text() const {
  if (!FOwner || CharCount <= 0 || CharPos < 1) return {};
  const std::u16string& t = FOwner->Text();
  if (size_t(CharPos - 1) >= t.size()) return {};
  return t.substr(size_t(CharPos - 1), size_t(CharCount));
}

void TdtpTextSpan::WriteXml(TXmlNode node) const {
  node.WriteInteger("CharPos", CharPos);
  node.WriteInteger("CharCount", CharCount);
  node.WriteFloat("Width", Width);
  node.WriteFloat("Height", Height);
}

void TdtpTextSpan::ReadXml(TXmlNode node) {
  CharPos = node.ReadInteger("CharPos", 0);
  CharCount = node.ReadInteger("CharCount", 0);
  Width = static_cast<float>(node.ReadFloat("Width", 0));
  Height = static_cast<float>(node.ReadFloat("Height", 0));
}

TdtpTextBaseShape::TdtpTextBaseShape() {
  InsertCursor = -37;
  FFontOutlineWidth = 0;
  SetFontOutlineWidth(0.15f);
  SetBHandleEdgeColor(FFontColor);
}

TdtpTextBaseShape::~TdtpTextBaseShape() = default;

TdtpTextSpan* TdtpTextBaseShape::GetSpans(int index) const {
  return index >= 0 && index < SpanCount() ? FSpans[size_t(index)].get() : nullptr;
}

TdtpTextSpan* TdtpTextBaseShape::AddSpan() {
  FSpans.push_back(std::make_unique<TdtpTextSpan>(this));
  return FSpans.back().get();
}

int TdtpTextBaseShape::NextLineLength(const std::u16string& text, int& pos) {
  const int length = static_cast<int>(text.size());
  if (pos > length) return !text.empty() && pos >= 2 && pos - 2 < length && IsBreak(text[size_t(pos - 2)]) ? -2 : -1;
  int count = 0;
  while (pos <= length && !IsBreak(text[size_t(pos - 1)])) {
    ++pos;
    ++count;
  }
  if (pos <= length && text[size_t(pos - 1)] == u'\r') ++pos;
  else if (pos <= length && text[size_t(pos - 1)] == u'\n') {
    ++pos;
    return count;
  }
  if (pos <= length && text[size_t(pos - 1)] == u'\n') ++pos;
  return count;
}

void TdtpTextBaseShape::BuildSpans() {
  PrepareFont();
  FSpans.clear();
  auto add = [this](int pos, int count) {
    TdtpTextSpan* span = AddSpan();
    span->CharPos = pos;
    span->CharCount = count;
    float h = 0, w = 0;
    MeasureText(pos, count, h, w);
    span->SetSize(h, w);
  };
  const int length = static_cast<int>(FText.size());
  if (!FMultiLine) {
    add(1, length);
    return;
  }
  int pos = 1;
  for (;;) {
    const int start = pos;
    const int count = NextLineLength(FText, pos);
    if (count == -1) break;
    if (count == -2) {
      add(length + 1, 0);
      break;
    }
    if (!FWordWrap || count == 0) {
      add(start, count);
      continue;
    }
    WrapLine(start, start + count, add);
  }
}

// Word wrap of one source line, 1-based [start, end). The rule: a line's candidate is
// the rest of the source line, cut back while it does not fit at the last space or
// hyphen (past its first character), else by one character, losing trailing blanks and
// control characters, and always keeping one character so that a narrow box cannot
// stall the breaking. Trying the candidates one by one measures the rest of the line
// again for each, which is cubic in a long unbroken line. Widths grow with length, so
// the longest prefix that fits is found by measuring doubling lengths and halving, and
// the rule's answer follows from it and the positions of the breaks: the candidates
// above the last break are the breaks' own cut points, below it every length.
void TdtpTextBaseShape::WrapLine(int start, int end, const std::function<void(int, int)>& add) {
  const auto at = [this](int p) { return FText[size_t(p - 1)]; };
  // For each position p of the line (absolute, 1-based; index p - start): the last space
  // or hyphen at or before p, the last character at or before p that a cut keeps, and
  // the first such character at or after p (0, 0 and end where there is none).
  const size_t n = size_t(end - start);
  std::vector<int32_t> lastBreak(n), lastKept(n), nextKept(n);
  for (int p = start; p < end; ++p) {
    const size_t i = size_t(p - start);
    lastBreak[i] = at(p) == u' ' || at(p) == u'-' ? p : i > 0 ? lastBreak[i - 1] : 0;
    lastKept[i] = !IsTrimmed(at(p)) ? p : i > 0 ? lastKept[i - 1] : 0;
  }
  for (int p = end - 1; p >= start; --p) {
    const size_t i = size_t(p - start);
    nextKept[i] = !IsTrimmed(at(p)) ? p : p + 1 < end ? nextKept[i + 1] : end;
  }
  const auto fits = [this](int from, int len) {
    if (len <= 1) return true;
    float h = 0, w = 0;
    MeasureText(from, len, h, w);
    return w < DocWidth();
  };
  int from = start;
  while (from < end) {
    const int rest = end - from;
    // The cut up to and including position p keeps this many characters from `from`.
    const auto keptUpTo = [&](int p) {
      const int k = p >= from ? lastKept[size_t(p - start)] : 0;
      return k >= from ? k - from + 1 : 0;
    };
    // The longest length that fits (one character always does).
    int good = 1, bad = rest + 1;
    for (int64_t step = 2;; step *= 2) {
      const int len = int(std::min<int64_t>(step, rest));
      if (len <= good) break;
      if (!fits(from, len)) {
        bad = len;
        break;
      }
      good = len;
    }
    while (bad - good > 1) {
      const int mid = good + (bad - good) / 2;
      (fits(from, mid) ? good : bad) = mid;
    }
    int len = rest;
    if (good < rest) {
      // A cut at a break b (past the first character) keeps what stands before b less its
      // trailing blanks; that fits exactly while b is at most the first kept character
      // after the fitting length. The rule takes the last such break; without one it
      // ends up taking every length in turn, so the fitting length itself, trimmed.
      const int firstOver = nextKept[size_t(from + good - start)];
      const int b = lastBreak[size_t(std::min(firstOver, end - 1) - start)];
      len = b > from ? keptUpTo(b - 1) : keptUpTo(from + good - 1);
      if (len == 0) len = 1;
    }
    add(from, len);
    from += len;
    while (from < end && (at(from) == u' ' || IsBreak(at(from)))) ++from;
  }
}

void TdtpTextBaseShape::GetTextExtent(float& width, float& height) const {
  width = height = 0;
  if (FMultiLine) {
    for (const auto& span : FSpans) width = std::max(width, span->Width);
    height = static_cast<float>(FSpans.size()) * GetLineHeight();
    if (FLineHeight < 1) height += 1 - FLineHeight;
  } else if (!FSpans.empty()) {
    width = FSpans[0]->Width;
    height = GetLineHeight();
  }
}

void TdtpTextBaseShape::AlignSpans() {
  for (auto& span : FSpans)
    span->Left = FAlignment == 1 ? DocWidth() - span->Width : FAlignment == 2 ? (DocWidth() - span->Width) / 2 : 0;
  float w, h;
  GetTextExtent(w, h);
  float y = FVertAlign == 1 ? (DocHeight() - h) / 2 : FVertAlign == 2 ? DocHeight() - h : 0;
  const float step = GetLineHeight();
  for (auto& span : FSpans) {
    span->Top = y;
    y += step;
  }
  if (IsEditing()) ComputeCharPositions();
}

void TdtpTextBaseShape::UpdateLayout() {
  BuildSpans();
  if (FAutoSize) {
    FFitting = true;
    DisableUndo();
    TScopeExit done([this] {
      EnableUndo();
      FFitting = false;
    });
    float w, h;
    GetTextExtent(w, h);
    if (w == 0 && h == 0) MeasureText(1, 0, h, w);
    if (FMultiLine && FWordWrap) w = DocWidth();
    const float left = FAlignment == 1 ? DocLeft() + DocWidth() - w : FAlignment == 2 ? DocLeft() + (DocWidth() - w) / 2 : DocLeft();
    const float top = FVertAlign == 1 ? DocTop() + (DocHeight() - h) / 2 : FVertAlign == 2 ? DocTop() + DocHeight() - h : DocTop();
    SetDocBounds(left, top, w, h);
  }
  AlignSpans();
}

void TdtpTextBaseShape::Relayout() {
  Invalidate();
  UpdateLayout();
  UpdateShapeTree();
  Changed();
}

void TdtpTextBaseShape::DoSetSize(float width, float height) {
  if (FFitting || DocHeight() == 0) {
    TdtpEffectShape::DoSetSize(width, height);
    return;
  }
  if (FScaleFontOnResize && FAutoSize) {
    SetFontHeight(GetFontHeight() * height / DocHeight());
    if (!FMultiLine) return;
  }
  TdtpEffectShape::DoSetSize(width, height);
  if (FMultiLine) UpdateLayout();
  else AlignSpans();
}

// ---- properties -------------------------------------------------------------------------

void TdtpTextBaseShape::SetText(const std::u16string& v) {
  if (v == FText) return;
  AddPropertyUndo(ckPropertyValue, "Text", Utf16ToUtf8(FText));
  FText = v;
  SetPlaceHolderVisible(FText.empty());
  Relayout();
  // After the layout, so that a caret moved by the refresh finds the new lines.
  RefreshLineEditor();
}

void TdtpTextBaseShape::SetFontName(const std::string& v) {
  if (v == FFontName) return;
  AddPropertyUndo(ckPropertyValue, "FontName", FFontName);
  FFontName = v;
  Relayout();
}

void TdtpTextBaseShape::SetFontHeight(float v) {
  if (v == FFontHeight) return;
  AddRowUndo(&FFontHeight);
  FFontHeight = v;
  Relayout();
}

void TdtpTextBaseShape::SetFontStyle(uint8_t v) {
  if (v == FFontStyle) return;
  AddFontStyleUndo(ckPropertyValue, "FontStyle", FFontStyle);
  FFontStyle = v;
  Relayout();
}

void TdtpTextBaseShape::SetFontColor(TColor v) {
  if (v == FFontColor) return;
  AddRowUndo(&FFontColor);
  FFontColor = v;
  UpdateShape();
  Changed();
}

void TdtpTextBaseShape::SetFontUseOutline(bool v) {
  if (v == FFontUseOutline) return;
  AddRowUndo(&FFontUseOutline);
  FFontUseOutline = v;
  SetBHandleEdgeColor(v ? FFontOutlineColor : FFontColor);
  UpdateShape();
  Changed();
}

void TdtpTextBaseShape::SetFontOutlineColor(TColor v) {
  if (v == FFontOutlineColor) return;
  AddRowUndo(&FFontOutlineColor);
  FFontOutlineColor = v;
  SetBHandleEdgeColor(FFontUseOutline ? v : FFontColor);
  UpdateShape();
  Changed();
}

void TdtpTextBaseShape::SetFontOutlineWidth(float v) {
  SetStoredCurb(std::max(v / 2, 0.1f));
  if (v == FFontOutlineWidth) return;
  AddRowUndo(&FFontOutlineWidth);
  FFontOutlineWidth = v;
  SetStoredCurb(std::max(v / 2, 0.1f));
  UpdateShape();
  Changed();
}

void TdtpTextBaseShape::SetAlignment(uint8_t v) {
  if (v == FAlignment) return;
  AddRowUndo(&FAlignment);
  FAlignment = v;
  AlignSpans();
  UpdateShapeTree();
}

void TdtpTextBaseShape::SetVertAlign(uint8_t v) {
  if (v == FVertAlign) return;
  AddRowUndo(&FVertAlign);
  FVertAlign = v;
  AlignSpans();
  UpdateShapeTree();
  Changed();
}

void TdtpTextBaseShape::SetAutoSize(bool v) {
  if (v == FAutoSize) return;
  if (!v && FWordWrap) return;  // a wrapped text always follows its lines
  AddRowUndo(&FAutoSize);
  Invalidate();
  FAutoSize = v;
  if (v) Relayout();
}

void TdtpTextBaseShape::SetWordWrap(bool v) {
  if (v == FWordWrap) return;
  AddRowUndo(&FWordWrap);
  FWordWrap = v;
  if (v) {
    SetPreserveAspect(false);
    FScaleFontOnResize = false;
    SetAutoSize(true);
  }
  Relayout();
  Changed();
}

void TdtpTextBaseShape::SetCharacterSpacing(float v) {
  if (v == FCharacterSpacing) return;
  AddRowUndo(&FCharacterSpacing);
  FCharacterSpacing = v;
  Relayout();
}

void TdtpTextBaseShape::SetWordSpacing(float v) {
  if (v == FWordSpacing) return;
  AddRowUndo(&FWordSpacing);
  FWordSpacing = v;
  Relayout();
}

void TdtpTextBaseShape::SetUseKerning(bool v) {
  if (v == FUseKerning) return;
  AddRowUndo(&FUseKerning);
  FUseKerning = v;
  Relayout();
}

void TdtpTextBaseShape::SetLineHeight(float v) {
  if (v == FLineHeight) return;
  AddFloatUndo(ckPropertyValue, "LineHeight", FLineHeight);
  FLineHeight = v;
  Relayout();
}

void TdtpTextBaseShape::SetPreserveAspect(bool v) {
  if (v && FWordWrap) return;
  TdtpEffectShape::SetPreserveAspect(v);
}

void TdtpTextBaseShape::SetSelected(bool v) {
  const bool was = Selected();
  TdtpEffectShape::SetSelected(v);
  if (!was) return;
  // An emptied text goes once the current event is over; by id, so that nothing is
  // touched when the shape is freed meanwhile.
  if (!v && FText.empty() && FDocument) FDocument->PostDeleteShape(this);
}

// The text, the font's name, its style and the line height (a row set by no name)
// replay from their own text forms.
void TdtpTextBaseShape::SetValueByName(const std::string& name, const std::string& value) {
  TdtpEffectShape::SetValueByName(name, value);
  if (SameText(name, "Text")) SetText(Utf8ToUtf16(value));
  else if (SameText(name, "FontName")) SetFontName(value);
  else if (SameText(name, "FontStyle")) SetFontStyle(TextToFontStyles(value));
  else if (SameText(name, "LineHeight")) SetLineHeight(TextToFloat(value));
}

const TShapeTable& TdtpTextBaseShape::Properties() const { return ClassProperties(); }

const TShapeTable& TdtpTextBaseShape::ClassProperties() {
  using R = TShapeRows;
  using P = TdtpTextBaseShape;
  static const TShapeRow rows[] = {
      // A text, in UTF-8 in the file.
      [] {
        TShapeRow row{"Text", pkInt, [](const TdtpShape&) { return TPropertyValue(0); },
                      [](TdtpShape&, TPropertyValue) {}};
        row.Flags = pfNoSet;
        row.ReadXml = [](const TShapeRow& r, TdtpShape& s, TXmlNode node) {
          static_cast<P&>(s).FText = Utf8ToUtf16(node.ReadString(r.Name, ""));
        };
        row.WriteXml = [](const TShapeRow& r, const TdtpShape& s, TXmlNode node) {
          node.WriteString(r.Name, Utf16ToUtf8(static_cast<const P&>(s).FText));
        };
        return row;
      }(),
      SetBy<&P::SetFontHeight>(R::Field<&P::FFontHeight>("FontHeight", pkFloat, 0, pfUndo)),
      SetBy<&P::SetAutoSize>(R::Field<&P::FAutoSize>("AutoSize", pkBool, 0, pfUndo)),
      SetBy<&P::SetAlignment>(R::Field<&P::FAlignment>("Alignment", pkInt, 0, pfUndo)),
      SetBy<&P::SetWordWrap>(R::Field<&P::FWordWrap>("WordWrap", pkBool, 0, pfUndo)),
      SetBy<&P::SetVertAlign>(R::Field<&P::FVertAlign>("VertAlign", pkInt, 0, pfUndo)),
      // Read through its setter, which also sets the margins the outline needs.
      [] {
        TShapeRow row = SetBy<&P::SetFontOutlineWidth>(
            R::Field<&P::FFontOutlineWidth>("FontOutlineWidth", pkFloat, 0, pfUndo));
        row.ReadXml = [](const TShapeRow& r, TdtpShape& s, TXmlNode node) {
          static_cast<P&>(s).SetFontOutlineWidth(static_cast<float>(ReadPropertyXml(r, node, r.XmlDefault)));
        };
        return row;
      }(),
      SetBy<&P::SetFontOutlineColor>(WindowsColourRow<&P::FFontOutlineColor>("FontOutlineColor", 0, pfUndo)),
      SetBy<&P::SetFontUseOutline>(R::Field<&P::FFontUseOutline>("FontUseOutline", pkBool, 0, pfUndo)),
      // The font's name, colour and style under one element; without it the font is
      // black Arial.
      [] {
        TShapeRow row{"Font", pkInt, [](const TdtpShape&) { return TPropertyValue(0); },
                      [](TdtpShape&, TPropertyValue) {}};
        row.Flags = pfNoSet;
        row.ReadXml = [](const TShapeRow& r, TdtpShape& shape, TXmlNode node) {
          P& s = static_cast<P&>(shape);
          if (TXmlNode font = node.NodeByName(r.Name)) {
            s.FFontName = font.ReadString("Name", "");
            s.FFontColor = static_cast<TColor>(font.ReadColor("Color", 0));
            s.FFontStyle = ReadFontStyleXml(font);
          } else {
            s.FFontName = "Arial";
            s.FFontColor = 0;
            s.FFontStyle = 0;
          }
        };
        row.WriteXml = [](const TShapeRow& r, const TdtpShape& shape, TXmlNode node) {
          const P& s = static_cast<const P&>(shape);
          TXmlNode font = node.NodeNew(r.Name);
          font.WriteString("Name", s.FFontName);
          font.WriteColor("Color", ColorToRGB(s.FFontColor));
          WriteFontStyleXml(font, s.FFontStyle);
        };
        return row;
      }(),
      // Stored under "Font" above.
      SetBy<&P::SetFontColor>(R::Field<&P::FFontColor>("FontColor", pkColour, 0, pfUndo | pfNoXml)),
      SetBy<&P::SetCharacterSpacing>(R::Field<&P::FCharacterSpacing>("CharacterSpacing", pkFloat, 0, pfUndo)),
      SetBy<&P::SetWordSpacing>(R::Field<&P::FWordSpacing>("WordSpacing", pkFloat, 0, pfUndo)),
      SetBy<&P::SetUseKerning>(R::Field<&P::FUseKerning>("UseKerning", pkBool, 0, pfUndo)),
      // A height of 0 means single lines (the reader makes it 1), which is what an
      // absent one reads.
      SetBy<&P::SetLineHeight>(R::Field<&P::FLineHeight>("LineHeight", pkFloat, 1, pfNoSet)),
  };
  static const TShapeTable table{"TdtpTextBaseShape", &TdtpShape::ClassProperties(), rows};
  return table;
}

// ---- XML ----------------------------------------------------------------------------------

void TdtpTextBaseShape::WriteShapeXml(TXmlNode node) {
  TdtpEffectShape::WriteShapeXml(node);
  if (!node) return;
  WriteOwnRows(ClassProperties(), *this, node);
  for (const auto& span : FSpans) span->WriteXml(node.NodeNew("Span"));
}

void TdtpTextBaseShape::ReadShapeXml(TXmlNode node) {
  TdtpEffectShape::ReadShapeXml(node);
  if (!node) return;
  ReadOwnRows(ClassProperties(), *this, node);
  SetBHandleEdgeColor(FFontUseOutline ? FFontOutlineColor : FFontColor);
  if (FLineHeight == 0) FLineHeight = 1;
  FSpans.clear();
  for (TXmlNode element : node.NodesByName("Span")) AddSpan()->ReadXml(element);
  if (!FSpans.empty()) AlignSpans();
  else UpdateLayout();
  Relayout();
}

}  // namespace orv
