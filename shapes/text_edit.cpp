// In-place editing of every text kind: the document hands the edited text shape its keys
// and mouse; a line editor changes the text (each change one recorded "Text" step), the
// caret blinks on the edit timer and is drawn, with the selection and the dotted frame,
// over the back buffer after the page, in the document's handle pass.
#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "engine/edit/line_edit.h"
#include "platform/ui/canvas.h"
#include "shapes/text_base_shape.h"
#include "shapes/text_frame.h"

namespace orv {

namespace {

// Each tick flips the caret once, so a full blink, shown and hidden, takes two ticks or 800 ms.
constexpr uint32_t CaretInterval = 400;  // ms
constexpr int32_t CaretPenWidth = 2;

// Caret columns are compared in whole millimetres, halves up.
int RoundHalfUp(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

}  // namespace

// ---- caret positions --------------------------------------------------------------------

void TdtpTextBaseShape::ComputeCharPositions() {
  // A caret can also stand after the last character, so "abc" has four positions, 0 to 3.
  const size_t count = FText.size() + 1;
  FCharPositions.assign(count, TFloatPoint{0, 0});
  FCharSpans.assign(count, -1);
  // The arrays are sized before this return, so position 0 of an empty text exists, at x 0 and on
  // no line.
  if (FText.empty() || !FDocument) return;
  const float s = FDocument->ScreenDpm();
  PrepareFontAtScale(s);
  for (size_t i = 0; i < FSpans.size(); ++i) {
    const TdtpTextSpan& span = *FSpans[i];
    // Both ends count as caret positions: CharPos 5 with CharCount 3 covers 4 to 7.
    const int64_t first = int64_t(span.CharPos) - 1, last = first + span.CharCount;
    // A line that does not lie in the text (read from a damaged file, not yet laid out
    // again) has no caret positions.
    if (first < 0 || span.CharCount < 0 || last >= int64_t(count)) continue;
    const std::vector<float> x = MeasureSpanChars(span, s);
    // Where a line starts right at the end of the one before, as after a break at a hyphen, the
    // two share a position. The later line overwrites it, so the caret there belongs to the start
    // of the lower line.
    for (int64_t k = first; k <= last; ++k) {
      const size_t at = size_t(k - first);
      FCharPositions[size_t(k)].X = (at < x.size() ? x[at] : 0) + span.Left;
      FCharPositions[size_t(k)].Y = span.Top;
      FCharSpans[size_t(k)] = static_cast<int32_t>(i);
    }
  }
}

float TdtpTextBaseShape::CharX(int index) const {
  return index >= 0 && size_t(index) < FCharPositions.size() ? FCharPositions[size_t(index)].X : 0;
}

int TdtpTextBaseShape::SpanOfChar(int index) const {
  return index >= 0 && size_t(index) < FCharSpans.size() ? FCharSpans[size_t(index)] : -1;
}

// Takes the first line whose bottom lies below the point, so a click above the text falls on the
// first line, then walks the caret columns that ComputeCharPositions stored.
int TdtpTextBaseShape::CharIndexAt(int32_t x, int32_t y) const {
  if (!IsEditing()) return -1;
  TFloatPoint p = ScreenToLocal({float(x), float(y)});
  // The caret positions run along the unmirrored text; a mirrored one shows them
  // from the right.
  if (FMirrored) p.X = DocWidth() - p.X;
  const float lineHeight = GetLineHeight();
  for (size_t i = 0; i < FSpans.size(); ++i) {
    const TdtpTextSpan& span = *FSpans[i];
    if (p.Y >= span.Top + lineHeight) continue;  // below this line
    // Each line starts from its own first position: a line broken at a hyphen, a lone
    // LF or two blanks does not start where counting the break would put it.
    const int first = FMultiLine ? std::max(span.CharPos - 1, 0) : 0;
    const int last = first + std::max(span.CharCount, 0);
    // Right of the box there is nothing to compare: the caret goes to the end of the line.
    if (p.X > DocWidth()) return last;
    const int target = RoundHalfUp(p.X);
    int c = first;
    // The walk moves by at most one position per character of the line and stays within first and
    // last. With columns 0, 3, 7 and 10 and a target of 7 it goes 0, 1, 2 and then stays at 2.
    for (int k = 0; k < span.CharCount; ++k) {
      const int at = RoundHalfUp(CharX(c));
      if (target < at && c > first) --c;
      else if (at < target && c < last) ++c;
    }
    return c;
  }
  return -1;
}

// Answers the line editor's question of where a key takes the caret. Returning pos unchanged means
// that the key does not move it.
int32_t TdtpTextBaseShape::GetLineCaretPos(int32_t pos, uint16_t key) const {
  const int32_t length = static_cast<int32_t>(FText.size());
  const int line = SpanOfChar(pos);
  switch (key) {
    case VK_END:
    case VK_HOME: {
      const TdtpTextSpan* span = GetSpans(line);
      if (!span) return pos;
      // For a line with CharPos 5 and CharCount 3, End gives 7 and Home gives 4.
      return key == VK_END ? span->CharPos + span->CharCount - 1 : span->CharPos - 1;
    }
    case VK_LEFT: {
      // Positions that belong to no line, such as blanks dropped at a wrap, are stepped over, so
      // that one key press reaches a place where the caret can be drawn.
      int32_t p = pos - 1;
      while (p > 0 && SpanOfChar(p) < 0) --p;
      return std::max(p, 0);
    }
    case VK_RIGHT: {
      int32_t p = pos + 1;
      while (p < length && SpanOfChar(p) < 0) ++p;
      return std::min(p, length);
    }
    case VK_UP:
    case VK_DOWN: {
      // On the first line for Up, on the last for Down, or off every line there is no neighbour,
      // and the caret stays.
      const TdtpTextSpan* span = line < 0 ? nullptr : GetSpans(key == VK_UP ? line - 1 : line + 1);
      if (!span) return pos;
      const float x = CharX(pos);
      int32_t best = pos;
      float bestDistance = 0;
      for (int32_t c = span->CharPos - 1; c <= span->CharPos - 1 + span->CharCount; ++c) {
        if (c < 0 || c > length) continue;
        const float d = std::fabs(CharX(c) - x);
        // While best still equals pos no candidate has been taken, so the first one is accepted
        // whatever its distance. After that only a strictly nearer column wins: with x at 12,
        // columns 10 and 14 tie and the earlier position is kept.
        if (best == pos || d < bestDistance) {
          best = c;
          bestDistance = d;
        }
      }
      return best;
    }
    default:
      return pos;
  }
}

// ---- editing state ------------------------------------------------------------------------

void TdtpTextBaseShape::SetSelStart(int v) {
  if (v == FSelStart) return;
  FSelStart = v;
  RepaintArea();
  Changed();
}

void TdtpTextBaseShape::SetSelLength(int v) {
  if (v == FSelLength) return;
  FSelLength = v;
  RepaintArea();
  Changed();
}

// Moving the caret only repaints; unlike the selection setters it does not call Changed.
void TdtpTextBaseShape::SetCaretIndex(int v) {
  if (v == FCaretIndex) return;
  FCaretIndex = v;
  RepaintArea();
}

// Copies the editor's state into the shape, the text first, because the selection and caret are
// indexes into the new text.
void TdtpTextBaseShape::EditorChanged() {
  if (!FLineEdit) return;
  SetText(FLineEdit->Text());
  // SetText is virtual and may lead to the end of the editing, which frees the editor, so the
  // pointer is tested again.
  if (!FLineEdit) return;
  SetSelStart(FLineEdit->SelStart());
  SetSelLength(FLineEdit->SelLength());
  SetCaretIndex(FLineEdit->CaretPos());
  // PaintSelection draws nothing unless there is one position more than there are characters, so
  // the arrays must follow each change of the text.
  ComputeCharPositions();
}

void TdtpTextBaseShape::RefreshLineEditor() {
  if (!FLineEdit) return;
  auto changed = std::move(FLineEdit->OnChange);
  // A moved-from std::function has no specified content, so it is cleared explicitly. With the
  // handler left in place, setting the text could come back through EditorChanged as a new edit.
  FLineEdit->OnChange = nullptr;
  const int32_t caret = FLineEdit->CaretPos();
  FLineEdit->SetText(FText);
  FLineEdit->OnChange = std::move(changed);
  FLineEdit->SetCaretPos(caret);
}

void TdtpTextBaseShape::SetDocument(TdtpDocument* document) {
  // The base class goes first, as the border setting is read from the document just attached.
  TdtpEffectShape::SetDocument(document);
  if (FDocument) SetPaintEditBorder(FDocument->PaintEditBorder());
}

void TdtpTextBaseShape::SetPaintEditBorder(bool v) {
  if (v == FPaintEditBorder) return;
  FPaintEditBorder = v;
  // Without a painter there is no frame and no margin to adjust; the flag alone is kept for the
  // next paint.
  if (!FBorderPainter) return;
  // The frame lies 1 mm outside the box: the shape's margins cover it, so that the
  // shape's own repaints take it away.
  if (v && StoredCurbLeft() < 2) SetStoredCurb(2);
  else if (!v && StoredCurbLeft() == 2) SetStoredCurb(0);
}

void TdtpTextBaseShape::EnsureBorderPainter() {
  if (!FBorderPainter) {
    FBorderPainter = std::make_unique<TdtpBorderPainter>();
    // The margin must be noted before it is raised, since EndEdit puts this value back.
    FCurbBeforeFrame = StoredCurbLeft();
    if (StoredCurbLeft() < 2) SetStoredCurb(2);
    RepaintArea();
    FBorderPainter->TextShape = this;
  }
  // The frame is rebuilt on every call, not only when the painter is created.
  FBorderPainter->Build();
}

// ---- begin and end --------------------------------------------------------------------------

void TdtpTextBaseShape::BeginEdit() {
  // Kept for EndEdit, which puts this text back when the editing is cancelled.
  FSavedText = FText;
  if (!FDocument) return;
  if (!AllowEdit) {
    FDocument->DoEditClose(false);
    return;
  }
  FDocument->SetAllowKeyInput(false);
  ComputeCharPositions();
  // The timer and the editor are each created only when absent, so a repeated call neither
  // restarts the blinking nor discards the editor's state.
  if (!FCaretTimer) {
    FDocument->StartTimer(TdtpDocument::EditTimerId, CaretInterval);
    FCaretTimer = true;
    FCaretVisible = false;
  }
  if (!FLineEdit) {
    FLineEdit = std::make_unique<TdtpLineEdit>();
    if (FMultiLine)
      FLineEdit->OnGetCaretPos = [this](TdtpLineEdit*, int32_t pos, uint16_t key) { return GetLineCaretPos(pos, key); };
    // The text goes in before OnChange is set, so filling the editor cannot count as an edit.
    FLineEdit->SetText(FText);
    FLineEdit->OnChange = [this](TdtpLineEdit*) { EditorChanged(); };
    FLineEdit->SelectAll();
    // The first drag movement after the start is swallowed by MouseMove, so that it does not spoil
    // the selection of the whole text.
    FSkipNextDrag = true;
  }
  Invalidate();
  FDocument->Repaint();
}

void TdtpTextBaseShape::EndEdit(bool accept) {
  if (!accept) SetText(FSavedText);
  if (FCaretTimer && FDocument) FDocument->StopTimer(TdtpDocument::EditTimerId);
  FCaretTimer = false;
  FCaretVisible = false;
  FLineEdit.reset();
  if (FDocument) FDocument->SetAllowKeyInput(true);
  Invalidate();
  // The frame goes with the editing, and so do the margins it took: they are no part
  // of the text and would otherwise be saved with it.
  if (FBorderPainter) {
    FBorderPainter.reset();
    const float own = StoredCurbLeft();
    // Only 2 and 0 are values the frame code itself stores, on raising and on hiding. A margin of
    // 0.5 raised to 2 returns to 0.5, while any other value found here, such as 3, is left alone.
    if (FCurbBeforeFrame >= 0 && (own == 2 || own == 0)) SetStoredCurb(FCurbBeforeFrame);
    FCurbBeforeFrame = -1;
  }
}

// ---- keys and mouse ---------------------------------------------------------------------------

void TdtpTextBaseShape::KeyDown(uint16_t& key, TShiftState shift) {
  if (!FDocument) return;
  switch (key) {
    case VK_CANCEL:
    case VK_ESCAPE:
      FDocument->DoEditClose(false);
      return;
    case VK_RETURN:
      // In a memo Enter leaves the switch and goes on to the line editor as a line break.
      if (!EnterEndsEditing()) break;
      [[fallthrough]];
    case VK_TAB:
    case VK_EXECUTE:
    case VK_F2:
      FDocument->DoEditClose(true);
      return;
    default:
      break;
  }
  if (FLineEdit) FLineEdit->KeyDown(key, shift);
}

void TdtpTextBaseShape::KeyPress(char16_t& key) {
  if (FLineEdit) FLineEdit->KeyPress(key);
}

void TdtpTextBaseShape::KeyUp(uint16_t& key, TShiftState shift) {
  if (FLineEdit) FLineEdit->KeyUp(key, shift);
}

bool TdtpTextBaseShape::EditHitTest(TPoint p) const { return CreateScreenRegion().Contains(p); }

void TdtpTextBaseShape::MouseDblClick(TMouseButton button, TShiftState, int32_t, int32_t) {
  if (button == mbLeft && IsEditing() && FLineEdit) FLineEdit->SelectAll();
}

void TdtpTextBaseShape::MouseDown(TMouseButton button, TShiftState, int32_t x, int32_t y) {
  if (!IsEditing()) return;
  // A click outside the box accepts the text, where Escape drops it.
  if (!EditHitTest({x, y})) {
    FDocument->DoEditClose(true);
    return;
  }
  if (button != mbLeft || !FLineEdit) return;
  // The handler is held back while text, selection and caret are set one after another; the single
  // EditorChanged at the end then copies the finished state.
  auto changed = std::move(FLineEdit->OnChange);
  FLineEdit->OnChange = nullptr;
  FLineEdit->SetText(FText);
  FLineEdit->ClearSelection();
  int index = CharIndexAt(x, y);
  index = std::min<int>(index, static_cast<int>(FLineEdit->Text().size()));
  FCaretIndex = index;
  // Below every line the index is -1, and the editor's caret is not moved here.
  if (index != -1) FLineEdit->SetCaretPos(index);
  FLineEdit->OnChange = std::move(changed);
  EditorChanged();
}

void TdtpTextBaseShape::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (!IsEditing()) return;
  const bool over = EditHitTest({x, y});
  FDocument->ChangeScreenCursor(over ? crIBeam : crDefault);
  if (!over || !shift.Contains(ssLeft) || !FLineEdit) return;
  if (FSkipNextDrag) {
    FSkipNextDrag = false;
    return;
  }
  const int i = CharIndexAt(x, y);
  if (i < 0) return;  // below the last line: the selection stays
  TdtpLineEdit& editor = *FLineEdit;
  const int32_t caret = editor.CaretPos();
  const int32_t d = i - caret;
  if (editor.SelLength() == 0) editor.SetSelStart(caret);
  int32_t start = editor.SelStart(), length = editor.SelLength();
  // The caret is the moving end of the selection and the other end stays fixed. Dragging from 5 to
  // 8 gives start 8 and length -3, turned below into 5 and 3. Going on to 3, the caret is at the
  // end, the length becomes -2, and the result is start 3 and length 2, still anchored at 5.
  if (caret == start) {
    start += d;
    length -= d;
  } else if (caret == start + length) {
    length += d;
  }
  if (length < 0) {
    start += length;
    length = -length;
  }
  editor.SetSelStart(start);
  editor.SetSelLength(length);
  editor.SetCaretPos(caret + d);
}

// ---- caret, selection, frame ------------------------------------------------------------------

TRect TdtpTextBaseShape::CaretRect() const {
  if (FCaretIndex < 0 || size_t(FCaretIndex) >= FCharPositions.size() || !FDocument) return {};
  const auto quad = ScreenQuad(FCharPositions[size_t(FCaretIndex)].X, FCharPositions[size_t(FCaretIndex)].Y,
                               FCharPositions[size_t(FCaretIndex)].X, FCharPositions[size_t(FCaretIndex)].Y + GetLineHeight());
  TRect r{quad[0].X, quad[0].Y, quad[0].X, quad[0].Y};
  // Right and Bottom lie just past a rectangle, so each corner counts as a whole pixel. Joining
  // all four also covers a caret that the screen transform slants.
  for (const TPoint& p : quad) r = UnionOf(r, TRect{p.X, p.Y, p.X + 1, p.Y + 1});
  // A wide pen spreads around its line.
  return {r.Left - CaretPenWidth, r.Top - CaretPenWidth, r.Right + CaretPenWidth, r.Bottom + CaretPenWidth};
}

void TdtpTextBaseShape::CaretTimerTick() {
  // The tick only flips the flag and invalidates the caret's rectangle; the drawing itself happens
  // in PaintHandles.
  FCaretVisible = !FCaretVisible;
  DrawCaret();
}

void TdtpTextBaseShape::DrawCaret() {
  const TRect r = CaretRect();
  if (!r.IsEmpty() && FDocument && !FDocument->SilentUpdate()) FDocument->InvalidateRect(r);
}

std::vector<TPoint> TdtpTextBaseShape::ScreenQuad(float x0, float y0, float x1, float y1) const {
  if (FMirrored) {
    x0 = DocWidth() - x0;
    x1 = DocWidth() - x1;
  }
  // The corners go round the rectangle, so the polygon does not cross itself, and corners 0 and 3
  // are the top and bottom of the x0 edge, which PaintCaret joins.
  return {RoundPoint(LocalToScreen({x0, y0})), RoundPoint(LocalToScreen({x1, y0})), RoundPoint(LocalToScreen({x1, y1})),
          RoundPoint(LocalToScreen({x0, y1}))};
}

void TdtpTextBaseShape::PaintCaret(TCanvas& canvas) const {
  if (FCaretIndex < 0 || size_t(FCaretIndex) >= FCharPositions.size()) return;
  const TFloatPoint at = FCharPositions[size_t(FCaretIndex)];
  const auto quad = ScreenQuad(at.X, at.Y, at.X, at.Y + GetLineHeight());
  canvas.Pen().SetStyle(psSolid);
  // The pen is combined with the pixels below: navy on white, the inverse of navy on black, so the
  // caret shows on both.
  canvas.Pen().SetMode(pmNotXor);
  canvas.Pen().SetColor(clNavy);
  canvas.Pen().SetWidth(CaretPenWidth);
  canvas.MoveTo(quad[0].X, quad[0].Y);
  canvas.LineTo(quad[3].X, quad[3].Y);
}

void TdtpTextBaseShape::PaintSelection(TCanvas& canvas) const {
  const int length = static_cast<int>(FText.size());
  if (FSelStart < 0 || FSelStart >= length || FSelLength <= 0 || FSelStart + FSelLength > length) return;
  // The loop below reads the entry at b + 1, which can be as high as length, so the arrays must
  // have length + 1 entries.
  if (FCharPositions.size() != size_t(length) + 1) return;
  canvas.Pen().SetStyle(psClear);
  canvas.Brush().SetColor(clGray);
  canvas.Brush().SetStyle(bsDiagCross);
  const float lineHeight = GetLineHeight();
  // Runs of consecutive caret positions on one line; the break between lines is none.
  const int end = FSelStart + FSelLength;
  int a = FSelStart;
  while (a < end) {
    int b = a;
    while (b < end && FCharSpans[size_t(b + 1)] == FCharSpans[size_t(a)]) ++b;
    if (b > a && FCharSpans[size_t(a)] >= 0 && FText[size_t(b - 1)] != u'\r') {
      const float y = FCharPositions[size_t(a)].Y;
      canvas.Polygon(ScreenQuad(FCharPositions[size_t(a)].X, y, FCharPositions[size_t(b)].X, y + lineHeight));
    }
    // When the next position is on another line, b has not moved, and the extra step keeps the
    // loop from standing still.
    a = b > a ? b : a + 1;
  }
}

void TdtpTextBaseShape::PaintHandles(TCanvas& canvas) {
  if (!IsEditing()) {
    TdtpEffectShape::PaintHandles(canvas);
    return;
  }
  if (FPaintEditBorder) {
    // The painter is created by the first paint of the editing, not by BeginEdit, and lives until
    // EndEdit.
    EnsureBorderPainter();
    FBorderPainter->Paint(canvas);
  }
  PaintSelection(canvas);
  if (FCaretVisible) PaintCaret(canvas);
}

}  // namespace orv
