// In-place editing of text shapes scripted on the fake host: the frame around the edited
// text, the keys that end or cancel the editing and the undo steps they leave, caret
// positions under clicks and drags (also on lines broken at a hyphen or a lone LF),
// the blinking caret, the selection's rectangles, a text removed while it is edited,
// and a seeded random run of keys and mouse on a memo and a single-line text.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/edit/line_edit.h"
#include "engine/page.h"
#include "platform/rtl/exception.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/system_text.h"
#include "shapes/outline_text.h"
#include "shapes/shape_kinds.h"
#include "shapes/text_frame.h"
#include "shapes/text_shape.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/fake_host.h"
#include "tests/support/golden.h"
#include "tests/support/test_fonts.h"

namespace orv {
namespace {

using test::FakeControlHost;

// A canvas that keeps the lines and polygons drawn on it (and draws them too).
class TRecordingCanvas : public TCanvas {
public:
  explicit TRecordingCanvas(TBitmap32& target) : TCanvas(target) {}
  // Each record copies the pen as it stood at the call, so a later change of style or colour does
  // not alter lines already kept.
  struct TLine { TPoint From, To; TPenStyle Style; TPenMode Mode; int32_t Width; TColor Color; };
  void LineTo(int32_t x, int32_t y) override {
    // PenPos() is read before the base call, which moves the pen to the line's end; read
    // afterwards, From would equal To.
    Lines.push_back({PenPos(), {x, y}, Pen().Style(), Pen().Mode(), Pen().Width(), Pen().Color()});
    TCanvas::LineTo(x, y);
  }
  void Polygon(const std::vector<TPoint>& points) override {
    // The points are kept as passed, in canvas pixels, so tests can compare them directly with
    // what At() returns.
    Polygons.push_back(points);
    TCanvas::Polygon(points);
  }
  std::vector<TLine> Lines;
  std::vector<std::vector<TPoint>> Polygons;
};

// A document on a fake host, set up anew for each test. The host is built from the document, so
// doc must stay declared before it; members are destroyed in reverse order, which takes the host
// down first.
struct TextEditing : ::testing::Test {
  TdtpDocument doc;
  FakeControlHost host{doc, 900, 600};
  test::FakeClipboard clipboard;

  void SetUp() override {
    test::UseTestFonts();
    ASSERT_TRUE(InstallSystemTextRenderer());  // the raster kinds draw through it
    RegisterShapeKinds();
    SetClipboard(&clipboard);
    doc.SetScreenDpm(4);
    doc.AdjustScrollRange();
    host.Focus();
  }
  void TearDown() override {
    // The clipboard is a member of this fixture and the registration outlives it, so the pointer
    // is taken back before the member is destroyed.
    SetClipboard(nullptr);
    SetTextRenderer(nullptr);
  }

  // Returns a borrowed pointer, taken before the move because the document owns the shape from
  // then on. The undo list is emptied after the set-up calls, so the counts a test checks hold
  // only its own changes, and the full paint comes last to show the final font, text and place.
  template <class T> T* Add(const std::u16string& text, float left = 20, float top = 20) {
    auto created = std::make_unique<T>();
    T* shape = created.get();
    doc.ShapeAdd(std::move(created));
    shape->SetFontName("Arial");
    shape->SetFontHeight(10);
    shape->SetText(text);
    shape->MoveTo(left, top);
    doc.ClearUndo();
    host.PaintAll();
    return shape;
  }
  // Rounds a point in the shape's own coordinates to a screen pixel. Clicks and expected corners
  // both go through here, so they share the same rounding.
  TPoint At(const TdtpShape* s, float lx, float ly) const { return RoundPoint(s->LocalToScreen({lx, ly})); }
  TPoint Centre(const TdtpShape* s) const { return At(s, s->DocWidth() / 2, s->DocHeight() / 2); }
  // A double click on the text where the document finds it (a cached text is hit only
  // on its ink).
  void Edit(TdtpTextBaseShape* s) {
    // Tries the pixels of the box row by row, with the right and bottom edges left out, and
    // double-clicks the first one that the document resolves to this shape. The kind it reports is
    // not used.
    const TRect box = s->GetScreenRect();
    uint8_t kind = 0;
    for (int32_t y = box.Top; y < box.Bottom; ++y)
      for (int32_t x = box.Left; x < box.Right; ++x)
        if (doc.HitTestForDblClick({x, y}, kind) == s) {
          host.DoubleClick(x, y);
          // A fatal assertion in a helper returns from the helper only; the calling test runs on
          // after a failure here.
          ASSERT_EQ(doc.EditedShape(), s);
          return;
        }
    FAIL() << "no point of the text's box hits it";
  }
  // The caret put at a caret position by a click on its place on the line.
  void ClickAt(TdtpTextBaseShape* s, int index) {
    // The index runs from 0 to the text's length inclusive, since there is one position more than
    // there are characters; it is not checked. Half a line height is added so that the click falls
    // in the middle of the line and not on the border to the one above.
    const TFloatPoint c = s->CharPositions()[size_t(index)];
    const TPoint p = At(s, c.X, c.Y + s->GetLineHeight() / 2);
    host.Click(p.X, p.Y);
  }
};

// ---- the frame ----------------------------------------------------------------------------

TEST_F(TextEditing, FrameOfATurnedTextJoinsItsCornersOneMillimetreOut) {
  auto* text = Add<TdtpPolygonText>(u"Frame");
  text->SetDocAngle(30);
  doc.SetHandleEdgeColor(0x0000C0);
  TdtpBorderPainter painter;
  painter.TextShape = text;
  painter.Build();
  TBitmap32 target(900, 600);
  TRecordingCanvas canvas(target);
  painter.Paint(canvas);
  const float w = text->DocWidth(), h = text->DocHeight();
  // In the order top left, bottom left, bottom right, top right, each one unit outside the text.
  // Line i runs from corner i to corner i + 1, and the modulo below closes the last line back to
  // corner 0.
  const TFloatPoint corners[4] = {{-1, -1}, {-1, h + 1}, {w + 1, h + 1}, {w + 1, -1}};
  ASSERT_EQ(canvas.Lines.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const auto& line = canvas.Lines[size_t(i)];
    EXPECT_EQ(line.From, At(text, corners[i].X, corners[i].Y)) << i;
    EXPECT_EQ(line.To, At(text, corners[(i + 1) % 4].X, corners[(i + 1) % 4].Y)) << i;
    EXPECT_EQ(line.Style, psDot);
    EXPECT_EQ(line.Mode, pmCopy);
    EXPECT_EQ(line.Width, 1);
    EXPECT_EQ(line.Color, 0x0000C0);
  }
  // Turned, the frame's sides are not axis-parallel.
  EXPECT_NE(canvas.Lines[0].From.X, canvas.Lines[0].To.X);

  // A painter whose corners were cut draws what it can and asks nothing of the rest.
  painter.SetCornerCount(2);
  // With two corners left the valid indexes are 0 and 1; an index past the end or below zero gives
  // null instead of raising.
  EXPECT_EQ(painter.GetCorners(2), nullptr);
  EXPECT_EQ(painter.GetBorders(-1), nullptr);
  canvas.Lines.clear();
  painter.Paint(canvas);
  // Only the side from corner 0 to corner 1 still has both its ends; the other three need corner 2
  // or 3.
  EXPECT_EQ(canvas.Lines.size(), 1u);
}

TEST_F(TextEditing, FrameWithoutATextShapeRaises) {
  TdtpBorderPainter painter;
  TBitmap32 target(8, 8);
  TCanvas canvas(target);
  // The unary plus turns each captureless lambda into a plain function pointer. Without it the two
  // would have different types and the braced list could not be looped over.
  for (auto call : {+[](TdtpBorderPainter& p, TCanvas&) { p.Build(); },
                    +[](TdtpBorderPainter& p, TCanvas& c) { p.Paint(c); }}) {
    try {
      call(painter, canvas);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "TextShape object must be assigned");
    }
  }
  // Asking for the colour does not raise without a text shape; it reads as 0.
  EXPECT_EQ(painter.GetColor(), 0);
}

TEST_F(TextEditing, EditBorderRaisesSmallMarginsToTwoAndTakesExactlyTwoBack) {
  auto* text = Add<TdtpPolygonText>(u"Margins");
  // Off first, so that the following call is a real change and not a repeat of the present state.
  text->SetPaintEditBorder(false);
  text->SetPaintEditBorder(true);
  EXPECT_FLOAT_EQ(text->StoredCurbLeft(), 0.1f);  // no painter yet: nothing changes
  Edit(text);
  host.PaintPending();
  ASSERT_NE(text->BorderPainter(), nullptr);
  EXPECT_FLOAT_EQ(text->StoredCurbLeft(), 2);
  // Switching on lifts a margin below 2 to 2 (0 and 1.9 both become 2) and leaves 2.5 alone.
  // Switching off takes 2 away only from a margin of exactly 2, so 2.5 stays 2.5. What was there
  // before is not remembered: 1.9 raised to 2 would come back as 0.
  struct Step { bool on; float before, after; } steps[] = {
      {false, 2, 0}, {true, 0, 2}, {false, 2, 0}, {true, 2.5f, 2.5f}, {false, 2.5f, 2.5f}, {true, 1.9f, 2}};
  for (const auto& s : steps) {
    // The opposite state is set first to make the switch under test a change. The margin is stored
    // after that, because this first switch may adjust it too.
    text->SetPaintEditBorder(!s.on);
    text->SetStoredCurb(s.before);
    text->SetPaintEditBorder(s.on);
    EXPECT_FLOAT_EQ(text->StoredCurbLeft(), s.after) << s.on << " " << s.before;
  }
  // The document passes its setting on to the texts of its page.
  doc.SetPaintEditBorder(false);
  EXPECT_FALSE(text->PaintEditBorder());
}

// ---- keys, clicks and drags -------------------------------------------------------------------

TEST_F(TextEditing, DoubleClickSelectsAllAndTheFirstDragAfterItIsIgnored) {
  auto* text = Add<TdtpPolygonText>(u"Select");
  const TPoint p = Centre(text);
  host.Click(p.X, p.Y);
  // Pressed without a release: the button stays down, so the moves below are drags belonging to
  // this same press.
  host.Press(p.X, p.Y, mbLeft, ssDouble);
  ASSERT_EQ(doc.EditedShape(), text);
  EXPECT_FALSE(doc.AllowKeyInput());
  EXPECT_EQ(text->SelStart(), 0);
  EXPECT_EQ(text->SelLength(), 6);
  const TPoint left = At(text, 0.2f, text->DocHeight() / 2);
  host.Move(left.X, left.Y);
  EXPECT_EQ(text->SelLength(), 6);  // the double click's own press moving on
  // The flag is used up by that one move, so the next move counts as a drag.
  EXPECT_FALSE(text->SkipNextDrag());
  // The next one drags the end of the select-all, where the caret is.
  const TPoint middle = At(text, text->CharPositions()[3].X, text->DocHeight() / 2);
  // The index is asked of the shape instead of taken to be 3, as rounding to a pixel may land on a
  // neighbour. The two checks after it keep it strictly inside the text, so the selection expected
  // below is neither empty nor the whole.
  const int i = text->CharIndexAt(middle.X, middle.Y);
  ASSERT_GT(i, 0);
  ASSERT_LT(i, 6);
  host.Move(middle.X, middle.Y);
  EXPECT_EQ(text->SelStart(), 0);
  EXPECT_EQ(text->SelLength(), i);
  EXPECT_EQ(text->CaretIndex(), i);
  host.Release(middle.X, middle.Y);
  EXPECT_EQ(host.ShownCursor, crIBeam);
  // Another double click while editing selects everything again.
  host.DoubleClick(p.X, p.Y);
  EXPECT_EQ(text->SelLength(), 6);
}

TEST_F(TextEditing, EscapeRestoresTheTextAndUndoStepsBackThroughEachChange) {
  auto* text = Add<TdtpPolygonText>(u"x");
  Edit(text);
  // The double click selected everything, so the first key replaces "x" and the second adds to it:
  // "x", "a", "ab".
  host.Type(u"ab");
  EXPECT_EQ(text->Text(), u"ab");
  host.Key(VK_ESCAPE);
  EXPECT_EQ(text->Text(), u"x");
  EXPECT_EQ(doc.EditedShape(), nullptr);
  EXPECT_TRUE(doc.AllowKeyInput());
  EXPECT_EQ(text->LineEditor(), nullptr);
  EXPECT_FALSE(host.TimerRunning(TdtpDocument::EditTimerId));
  // One record for each typed character and one for Escape putting "x" back. That is why the first
  // Undo below brings "ab" back before the typing itself is undone.
  ASSERT_EQ(doc.UndoCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(doc.GetUndos(i)->PropName, "Text");
  for (const std::u16string expected : {u"ab", u"a", u"x"}) {
    doc.Undo();
    EXPECT_EQ(text->Text(), expected);
  }
}

TEST_F(TextEditing, KeysThatEndTheEditingKeepTheTextAndEnterBreaksAMemoLine) {
  // The editing starts with "q" selected, so typing replaces it with "ab". VK_CANCEL is the one
  // key here that restores the old text, and Enter in a memo the one that leaves the editing open.
  struct Case { uint16_t key; bool memo; bool ends; std::u16string text; } cases[] = {
      {VK_TAB, false, true, u"ab"},    {VK_RETURN, false, true, u"ab"}, {VK_F2, false, true, u"ab"},
      {VK_EXECUTE, false, true, u"ab"}, {VK_CANCEL, false, true, u"q"},  {VK_RETURN, true, false, u"ab\r\n"},
      {VK_TAB, true, true, u"ab"},
  };
  // Each case on the outline kinds and on the raster ones.
  for (int raster = 0; raster < 2; ++raster)
  for (const auto& c : cases) {
    // The casts give the branches of the conditional a common base type; pointers to two sibling
    // classes have none of their own.
    TdtpTextBaseShape* text =
        c.memo ? (raster ? static_cast<TdtpTextBaseShape*>(Add<TdtpMemoShape>(u"q")) : Add<TdtpPolygonMemo>(u"q"))
               : (raster ? static_cast<TdtpTextBaseShape*>(Add<TdtpTextShape>(u"q")) : Add<TdtpPolygonText>(u"q"));
    Edit(text);
    host.Type(u"ab");
    host.Key(c.key);
    EXPECT_EQ(doc.EditedShape() == nullptr, c.ends) << c.key << " " << c.memo;
    EXPECT_EQ(text->Text(), c.text) << c.key << " " << c.memo;
    // "ab" plus CR and LF makes four characters, which puts the caret at 4 on a new, empty second
    // line. Escape then closes the editing so that the next case starts without one.
    if (!c.ends) {
      EXPECT_EQ(text->SpanCount(), 2);
      EXPECT_EQ(text->CaretIndex(), 4);
      host.Key(VK_ESCAPE);
    }
  }
}

TEST_F(TextEditing, ClicksBesideBelowAndOutsideTheText) {
  auto* memo = Add<TdtpPolygonMemo>(u"first line\r\nab");
  Edit(memo);
  const float line = memo->GetLineHeight();
  // Beyond the box (in the margin the frame takes): the end of that line.
  host.PaintPending();
  // One and a half line heights down is the middle of the second line. The first line holds 0 to
  // 9, CR and LF are 10 and 11, and "ab" ends at 14.
  const TPoint beyond = At(memo, memo->DocWidth() + 0.5f, line * 1.5f);
  host.Click(beyond.X, beyond.Y);
  EXPECT_EQ(memo->CaretIndex(), 14);
  EXPECT_EQ(memo->SelLength(), 0);
  const TPoint firstEnd = At(memo, memo->DocWidth() + 0.5f, line * 0.5f);
  host.Click(firstEnd.X, firstEnd.Y);
  // The end of the first line is before its CR, not after the line break.
  EXPECT_EQ(memo->CaretIndex(), 10);
  // Below the last line, still inside the margin: the caret stays.
  const TPoint below = At(memo, 1, memo->DocHeight() + 1);
  host.Click(below.X, below.Y);
  EXPECT_EQ(doc.EditedShape(), memo);
  EXPECT_EQ(memo->CaretIndex(), 10);
  // Outside: the editing ends and the text stays.
  const TPoint outside = At(memo, memo->DocWidth() + 20, line);
  host.Click(outside.X, outside.Y);
  EXPECT_EQ(doc.EditedShape(), nullptr);
  EXPECT_EQ(memo->Text(), u"first line\r\nab");
  // Moving the caret and leaving the editing with the text unchanged record no undo step.
  EXPECT_EQ(doc.UndoCount(), 0);
}

TEST_F(TextEditing, ClickLandsOnTheCharacterOfLinesBrokenAtAHyphenOrALoneLineFeed) {
  // A wrapped memo breaks "well-known words" into "well", "-known" and "words"; the
  // second line starts at the hyphen, not one after it.
  auto* wrapped = Add<TdtpPolygonMemo>(u"well-known words");
  wrapped->SetWordWrap(true);
  TdtpFontRenderer renderer(wrapped->Font());
  wrapped->SetupRenderer(renderer);
  double known = 0, whole = 0, height = 0;
  renderer.MeasureString(u"-known", known, height);
  renderer.MeasureString(u"well-known", whole, height);
  // Halfway between the two widths: "-known" fits on a line but "well-known" does not, which
  // forces the break at the hyphen whatever the font's exact measures are.
  wrapped->SetDocWidth(float(known + whole) / 2);
  ASSERT_EQ(wrapped->SpanCount(), 3);
  // CharPos counts from one while caret indexes count from zero: the hyphen is character 5 at
  // index 4, and the "w" of "words" is character 12 at index 11.
  ASSERT_EQ(wrapped->GetSpans(1)->CharPos, 5);
  ASSERT_EQ(wrapped->GetSpans(2)->CharPos, 12);
  auto* lf = Add<TdtpPolygonMemo>(u"a\nb", 20, 120);
  struct Case { TdtpTextBaseShape* shape; int line; int index; } cases[] = {
      {wrapped, 1, 4}, {wrapped, 2, 11}, {lf, 1, 2}, {lf, 0, 0},
  };
  for (const auto& c : cases) {
    Edit(c.shape);
    const TdtpTextSpan* span = c.shape->GetSpans(c.line);
    // A little to the right of the line's start, so that rounding does not put the click left of
    // the first character.
    const TPoint p = At(c.shape, span->Left + 0.1f, span->Top + c.shape->GetLineHeight() / 2);
    EXPECT_EQ(c.shape->CharIndexAt(p.X, p.Y), c.index) << c.line;
    host.Click(p.X, p.Y);
    EXPECT_EQ(c.shape->CaretIndex(), c.index) << c.line;
    // Tab ends the editing and keeps the text, leaving the document free for the next shape.
    host.Key(VK_TAB);
  }
}

TEST_F(TextEditing, CaretKeysOfAMemoFollowItsLines) {
  // Caret places are 0 to 2 on the first line, 4 to 6 on the second and 8 on the empty last one; 3
  // and 7 lie between CR and LF.
  auto* memo = Add<TdtpPolygonMemo>(u"ab\r\nab\r\n");
  Edit(memo);
  ClickAt(memo, 1);
  // Starts at 1. Down keeps the column (1 to 5), then falls to 8 on the empty line; Up from there
  // gives 4, not 5, so the earlier column is not remembered. Left and Right step over CR and LF
  // together, as in 6 to 8 and 4 to 2. At either end of the text the caret stays.
  struct Step { uint16_t key; int caret; } steps[] = {
      {VK_UP, 1},   {VK_DOWN, 5}, {VK_DOWN, 8}, {VK_DOWN, 8}, {VK_UP, 4}, {VK_HOME, 4}, {VK_END, 6},
      {VK_RIGHT, 8}, {VK_LEFT, 6}, {VK_LEFT, 5}, {VK_HOME, 4}, {VK_LEFT, 2}, {VK_HOME, 0}, {VK_LEFT, 0},
  };
  for (const auto& s : steps) {
    host.Key(s.key);
    EXPECT_EQ(memo->CaretIndex(), s.caret) << s.key;
  }
  // Shift extends the selection over the line break.
  host.Key(VK_DOWN, ssShift);
  EXPECT_EQ(memo->SelStart(), 0);
  // From 0 to the start of the second line: "ab" and both characters of the line break.
  EXPECT_EQ(memo->SelLength(), 4);
}

// ---- caret and selection on the screen -----------------------------------------------------

TEST_F(TextEditing, CaretBlinksEvery400MsAndRepaintsOnlyItsRectangle) {
  auto* text = Add<TdtpPolygonText>(u"Blink");
  Edit(text);
  EXPECT_EQ(host.TimerInterval(TdtpDocument::EditTimerId), 400u);
  host.PaintPending();
  const TRect caret = text->CaretRect();
  ASSERT_FALSE(caret.IsEmpty());
  TBitmap32 hidden;
  // A copy of the picture while the caret is hidden, against which both blinks below are compared.
  hidden.Assign(host.Surface());
  // Drops the repaints asked for so far, so that the single rectangle expected below can only come
  // from the blink.
  host.ClearRecords();
  host.Advance(399);
  EXPECT_TRUE(host.Invalidated.empty());
  EXPECT_FALSE(text->CaretVisible());
  host.Advance(1);
  EXPECT_TRUE(text->CaretVisible());
  ASSERT_EQ(host.Invalidated.size(), 1u);
  EXPECT_EQ(host.Invalidated[0], caret);
  host.PaintPending();
  // A repaint of part of the page may round its pixels a little differently.
  auto differs = [&](int32_t x, int32_t y) {
    // Compares the three low bytes of the pixels, each within 8; the top byte, the alpha, is
    // ignored.
    const TColor32 a = host.Surface().Pixel(x, y), b = hidden.Pixel(x, y);
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return true;
    return false;
  };
  int changed = 0;
  for (int32_t y = 0; y < hidden.Height(); ++y)
    for (int32_t x = 0; x < hidden.Width(); ++x)
      if (differs(x, y)) {
        ++changed;
        EXPECT_TRUE(x >= caret.Left && x < caret.Right && y >= caret.Top && y < caret.Bottom) << x << "," << y;
      }
  // Without this a caret that is never drawn would pass, as the loop above only checks pixels that
  // changed.
  EXPECT_GT(changed, 0);
  host.Advance(400);
  EXPECT_FALSE(text->CaretVisible());
  host.PaintPending();
  for (int32_t y = caret.Top; y < caret.Bottom; ++y)
    for (int32_t x = caret.Left; x < caret.Right; ++x) ASSERT_FALSE(differs(x, y)) << x << "," << y;
  host.Key(VK_TAB);
  EXPECT_FALSE(host.TimerRunning(TdtpDocument::EditTimerId));
}

TEST_F(TextEditing, SelectionAcrossALineBreakPaintsOneRectanglePerLine) {
  auto* memo = Add<TdtpPolygonMemo>(u"abc\r\nde");
  Edit(memo);
  ClickAt(memo, 1);
  host.Key(VK_DOWN, ssShift);
  // Shift+Down takes the caret from 1 to 6, the same column on the second line, and Shift+Right to
  // 7. The six characters selected include CR and LF.
  host.Key(VK_RIGHT, ssShift);
  ASSERT_EQ(memo->SelStart(), 1);
  ASSERT_EQ(memo->SelLength(), 6);
  TBitmap32 target(900, 600);
  TRecordingCanvas canvas(target);
  memo->PaintHandles(canvas);
  ASSERT_EQ(canvas.Polygons.size(), 2u);
  const auto& x = memo->CharPositions();
  // Corner 0 of each polygon is its top left and corner 2 its bottom right. The first covers "bc",
  // from 1 to 3, the second "de", from 5 to 7; the line break between them gets no rectangle.
  EXPECT_EQ(canvas.Polygons[0][0], At(memo, x[1].X, x[1].Y));
  EXPECT_EQ(canvas.Polygons[0][2], At(memo, x[3].X, x[3].Y + memo->GetLineHeight()));
  EXPECT_EQ(canvas.Polygons[1][0], At(memo, x[5].X, x[5].Y));
  EXPECT_EQ(canvas.Polygons[1][2], At(memo, x[7].X, x[7].Y + memo->GetLineHeight()));
  EXPECT_EQ(canvas.Pen().Style(), psClear);
  EXPECT_EQ(canvas.Brush().Style(), bsDiagCross);
}

TEST_F(TextEditing, GoldenOverlayOfCaretSelectionAndFrame) {
  doc.SetScreenDpm(11.81f);
  doc.AdjustScrollRange();
  auto* memo = Add<TdtpPolygonMemo>(u"Caret\r\nand frame", 4, 4);
  memo->SetFontHeight(6);
  host.PaintAll();
  Edit(memo);
  ClickAt(memo, 2);
  host.Key(VK_DOWN, ssShift);
  host.Key(VK_RIGHT, ssShift);
  // The caret starts hidden, so one interval of 400 ms makes it visible for the picture.
  host.Advance(400);
  ASSERT_TRUE(memo->CaretVisible());
  host.PaintAll();
  const TRect box = memo->GetScreenRect();
  // Four pixels are added on each side to take in the frame around the text, then cut to the
  // client area so that no pixel outside the surface is read.
  const TRect r = IntersectOf({box.Left - 4, box.Top - 4, box.Right + 4, box.Bottom + 4}, doc.ClientRect());
  TBitmap32 crop(r.Width(), r.Height());
  for (int32_t y = 0; y < r.Height(); ++y)
    for (int32_t x = 0; x < r.Width(); ++x) crop.ScanLine(y)[x] = host.Surface().Pixel(r.Left + x, r.Top + y);
  const auto result = test::CompareWithGolden(crop, "shapes/text_edit_overlay", 2);
  EXPECT_TRUE(result.Matches) << result.Message;
}

// ---- a text removed while it is edited --------------------------------------------------------

TEST_F(TextEditing, RemovingTheEditedTextEndsItsEditingFirst) {
  // Three ways out: undoing everything back past the shape's creation, clearing the whole
  // document, and clearing the page only. The same checks must hold after each.
  for (int way = 0; way < 3; ++way) {
    // Leaves only this round's records, so the undo loop does not run into those of the round
    // before.
    doc.ClearUndo();
    auto created = std::make_unique<TdtpPolygonMemo>();
    TdtpPolygonMemo* memo = created.get();
    doc.ShapeAdd(std::move(created));  // recorded: Undo takes it out again
    memo->SetFontName("Arial");
    memo->SetText(u"gone");
    Edit(memo);
    host.Type(u"x");
    // Makes sure the editing is really on, or the checks after the removal would prove nothing.
    ASSERT_FALSE(doc.AllowKeyInput());
    if (way == 0) {
      while (doc.UndoCount() > 0) doc.Undo();
    } else if (way == 1) {
      doc.Clear();
      doc.SetPageCount(1);
    } else {
      doc.CurrentPage()->Clear();
    }
    EXPECT_EQ(doc.ShapeCount(), 0) << way;
    EXPECT_EQ(doc.EditedShape(), nullptr) << way;
    EXPECT_EQ(doc.MouseState(), msIdle) << way;
    EXPECT_TRUE(doc.AllowKeyInput()) << way;
    EXPECT_FALSE(host.TimerRunning(TdtpDocument::EditTimerId)) << way;
    // Nothing reaches the freed shape (the sanitizer builds watch this).
    host.Advance(1000);
    host.Key(VK_A);
    host.Type(u"y");
    host.Click(400, 300);
    host.PaintAll();
  }
}

// ---- a random run ---------------------------------------------------------------------------

TEST_F(TextEditing, RandomKeysClicksAndDragsKeepCaretAndSelectionInsideTheText) {
  // A fixed seed makes a failure repeatable. The standard fixes this generator's sequence, and the
  // plain remainders used below avoid the library's distributions, whose results may differ from
  // one library to another.
  std::mt19937 random(20);
  for (int kind = 0; kind < 3; ++kind) {
    TdtpTextBaseShape* text =
        kind == 0   ? static_cast<TdtpTextBaseShape*>(Add<TdtpMemoShape>(u"one\r\ntwo lines"))
        : kind == 1 ? static_cast<TdtpTextBaseShape*>(Add<TdtpPolygonMemo>(u"one\r\ntwo lines", 20, 80))
                    : static_cast<TdtpTextBaseShape*>(Add<TdtpTextShape>(u"single", 20, 150));
    // The state of the shape's cache is no part of what undo gives back.
    auto xml = [&] { return std::regex_replace(test::DocumentXml(doc), std::regex("<CacheDPM>[^<]*</CacheDPM>"), ""); };
    const std::string before = xml();
    Edit(text);
    // The text Escape must bring back at the end, however much the run has changed it.
    const std::u16string saved = text->SavedText();
    const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_BACK, VK_DELETE, VK_RETURN, VK_SPACE};
    const char16_t chars[] = {u'a', u'W', u'-', u' ', u'\u00e9', 3, 22, 24};
    for (int step = 0; step < 2000; ++step) {
      // Taken anew at each step, because typing, deleting and line breaks can change the text's
      // size.
      const TRect outer = text->GetScreenRect();
      // Drawn in by two pixels so that clicks and drags stay inside the text; a click outside
      // would end the editing and fail the check further down.
      const TRect box{outer.Left + 2, outer.Top + 2, outer.Right - 2, outer.Bottom - 2};
      auto inside = [&] {
        // At least 1, as a remainder by zero is undefined when the box has shrunk to nothing.
        return TPoint{box.Left + int32_t(random() % uint32_t(std::max(box.Width(), 1))),
                      box.Top + int32_t(random() % uint32_t(std::max(box.Height(), 1)))};
      };
      switch (random() % 6) {
        case 0: {
          const uint16_t key = keys[random() % std::size(keys)];
          // Skipped where Enter would end the editing. The break leaves only the switch, so time
          // still advances and the checks still run for this step.
          if (key == VK_RETURN && text->EnterEndsEditing()) break;
          host.Key(key, random() % 2 ? ssShift : TShiftState{});
          break;
        }
        case 1:
        case 2: host.Char(chars[random() % std::size(chars)]); break;
        case 3: {
          const TPoint p = inside();
          host.Click(p.X, p.Y);
          break;
        }
        case 4: host.Drag(inside(), inside(), 3); break;
        default: {
          const TPoint p = inside();
          host.DoubleClick(p.X, p.Y);
          break;
        }
      }
      // 130 does not divide the caret's 400 ms, so its blinks fall between varying actions.
      host.Advance(130);
      // Painting only now and then lets the changes of many steps gather before they are drawn.
      if (step % 50 == 0) host.PaintPending();
      ASSERT_EQ(doc.EditedShape(), text) << step;
      const int length = static_cast<int>(text->Text().size());
      ASSERT_GE(text->CaretIndex(), 0) << step;
      // The length itself is allowed: the caret may stand behind the last character.
      ASSERT_LE(text->CaretIndex(), length) << step;
      ASSERT_GE(text->SelStart(), 0) << step;
      ASSERT_GE(text->SelLength(), 0) << step;
      ASSERT_LE(text->SelStart() + text->SelLength(), length) << step;
      ASSERT_EQ(text->CharPositions().size(), size_t(length) + 1) << step;
      // The line editor and the shape each give the text, and the two must agree after every step.
      ASSERT_EQ(text->LineEditor()->Text(), text->Text()) << step;
    }
    EXPECT_GT(doc.UndoCount(), 200) << kind;  // the run did change the text, step by step
    host.Key(VK_ESCAPE);
    // One Escape undoes the whole run's effect on the text, not just the last change.
    EXPECT_EQ(text->Text(), saved);
    while (doc.UndoCount() > 0) doc.Undo();
    // Add emptied the undo list for this kind, so undoing all of it must lead back exactly to the
    // document as it was before the editing began.
    EXPECT_EQ(xml(), before) << kind;
  }
}

}  // namespace
}  // namespace orv
