/*
 * Plays scripted input into TdtpLineEdit and checks the resulting text, caret and selection, all
 * counted in UTF-16 units. Moving and deleting go in as key-downs, typing and the clipboard
 * commands as characters, and each step starts from the state the one before it left. Most
 * clipboard tests attach a fake clipboard to the editor itself; the last registers a process-wide
 * one and has to take it back.
 */
#include "engine/edit/line_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/strings.h"
#include "tests/support/fake_host.h"

namespace orv {

namespace {

// One input event: a key down (with its shift state) or a typed character.
struct Step {
  // Picks the entry point in Feed: KeyPress when true, otherwise KeyDown, and Code is then a
  // virtual-key code instead of a UTF-16 unit.
  bool IsChar;
  uint16_t Code;
  // Read for key-downs only; KeyPress is given no modifier state, so Chr leaves it empty.
  TShiftState Shift;
};
Step Down(uint16_t vk, TShiftState shift = {}) { return {false, vk, shift}; }
Step Chr(char16_t ch) { return {true, ch, {}}; }
// Ctrl with a letter arrives as the letter's place in the alphabet, C being 3, V 22 and X 24, so
// these commands go through KeyPress.
constexpr char16_t CtrlC = 3, CtrlV = 22, CtrlX = 24;

void Feed(TdtpLineEdit& e, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.IsChar) {
      // The editor gets a local copy, so the const script stays as written whatever happens to the
      // argument.
      char16_t ch = s.Code;
      e.KeyPress(ch);
    } else {
      uint16_t key = s.Code;
      e.KeyDown(key, s.Shift);
    }
  }
}

// Spells out CR and LF so that a failed comparison shows which line break is wrong. Units are
// converted one at a time, which suits the ASCII texts of the table; a surrogate pair would be
// split.
std::string Show(const std::u16string& s) {
  std::string r;
  for (char16_t c : s) r += c == u'\r' ? std::string("\\r") : c == u'\n' ? std::string("\\n") : Utf16ToUtf8(std::u16string(1, c));
  return r;
}

// Caret and selection are separate values here. SelStart still counts when SelLength is 0:
// dropping a selection of 1..3 leaves SelStart at 1, and the table checks that.
struct State {
  std::u16string Text;
  int32_t Caret, SelStart, SelLength;
};

// Starts from a text with the caret after it, or at a given place with a selection.
TdtpLineEdit Make(const State& s) {
  TdtpLineEdit e;
  // Comes first because SetText moves the caret behind the new text and would undo an earlier
  // SetCaretPos.
  e.SetText(s.Text);
  // Out-of-range places are kept as given until an input the editor handles. On "abc" the values
  // 7, 9, 4 survive F1, Tab and Escape, while a typed character clamps them to 3, 3, 0.
  e.SetCaretPos(s.Caret);
  e.SetSelStart(s.SelStart);
  e.SetSelLength(s.SelLength);
  return e;
}

}  // namespace

TEST(LineEdit, KeySequences) {
  struct Case {
    const char* Name;
    State Start;
    std::vector<Step> Steps;
    State End;
  } cases[] = {
      {"typing", {u"", 0, 0, 0}, {Chr('a'), Chr('b'), Chr('c')}, {u"abc", 3, 0, 0}},
      {"typing replaces the selection", {u"hello", 5, 1, 3}, {Chr('X')}, {u"hXo", 2, 1, 0}},
      {"left, home, right, end", {u"abc", 3, 0, 0}, {Down(VK_LEFT), Down(VK_HOME), Down(VK_RIGHT)}, {u"abc", 1, 0, 0}},
      {"end", {u"abc", 0, 0, 0}, {Down(VK_END)}, {u"abc", 3, 0, 0}},
      {"up and down step like left and right", {u"abc", 1, 0, 0}, {Down(VK_DOWN), Down(VK_DOWN), Down(VK_UP)}, {u"abc", 2, 0, 0}},
      {"left at the start stays", {u"abc", 0, 0, 0}, {Down(VK_LEFT)}, {u"abc", 0, 0, 0}},
      {"right at the end stays", {u"abc", 3, 0, 0}, {Down(VK_RIGHT)}, {u"abc", 3, 0, 0}},
      {"shift+left twice from the end", {u"abc", 3, 0, 0}, {Down(VK_LEFT, ssShift), Down(VK_LEFT, ssShift)}, {u"abc", 1, 1, 2}},
      {"then shift+right shrinks from the caret's end",
       {u"abc", 3, 0, 0}, {Down(VK_LEFT, ssShift), Down(VK_LEFT, ssShift), Down(VK_RIGHT, ssShift)}, {u"abc", 2, 2, 1}},
      {"shift+home selects back to the start", {u"abcd", 4, 0, 0}, {Down(VK_HOME, ssShift)}, {u"abcd", 0, 0, 4}},
      {"shift+end from inside", {u"abcd", 1, 0, 0}, {Down(VK_END, ssShift)}, {u"abcd", 4, 1, 3}},
      {"the selection crosses its anchor",
       {u"abcd", 1, 0, 0},
       {Down(VK_RIGHT, ssShift), Down(VK_RIGHT, ssShift), Down(VK_LEFT, ssShift), Down(VK_LEFT, ssShift), Down(VK_LEFT, ssShift)},
       {u"abcd", 0, 0, 1}},
      {"shift+end from the selection start flips it", {u"abcd", 1, 1, 1}, {Down(VK_END, ssShift)}, {u"abcd", 4, 2, 2}},
      {"an arrow without shift drops the selection", {u"abcd", 3, 1, 2}, {Down(VK_LEFT)}, {u"abcd", 2, 1, 0}},
      // From the first position there is nothing to the left to select.
      {"shift+left at the start selects nothing", {u"abc", 0, 0, 0}, {Down(VK_LEFT, ssShift)}, {u"abc", 0, 0, 0}},
      {"shift+right at the end selects nothing", {u"abc", 3, 0, 0}, {Down(VK_RIGHT, ssShift)}, {u"abc", 3, 3, 0}},
      {"backspace", {u"abc", 3, 0, 0}, {Down(VK_BACK)}, {u"ab", 2, 0, 0}},
      {"backspace at the start", {u"abc", 0, 0, 0}, {Down(VK_BACK)}, {u"abc", 0, 0, 0}},
      {"delete", {u"abc", 1, 0, 0}, {Down(VK_DELETE)}, {u"ac", 1, 0, 0}},
      {"delete at the end", {u"abc", 3, 0, 0}, {Down(VK_DELETE)}, {u"abc", 3, 0, 0}},
      {"backspace with a selection", {u"abcdef", 4, 1, 3}, {Down(VK_BACK)}, {u"aef", 1, 1, 0}},
      {"delete with a selection", {u"abcdef", 1, 1, 3}, {Down(VK_DELETE)}, {u"aef", 1, 1, 0}},
      {"enter breaks the line with CR LF", {u"ab", 1, 0, 0}, {Down(VK_RETURN)}, {u"a\r\nb", 3, 0, 0}},
      {"enter replaces the selection", {u"abcd", 3, 1, 2}, {Down(VK_RETURN)}, {u"a\r\nd", 3, 1, 0}},
      {"backspace after CR LF removes both", {u"a\r\nb", 3, 0, 0}, {Down(VK_BACK)}, {u"ab", 1, 0, 0}},
      {"backspace after a lone CR", {u"a\r", 2, 0, 0}, {Down(VK_BACK)}, {u"a", 1, 0, 0}},
      // The character after a lone CR goes alone; the CR is text of its own.
      {"backspace after a character that follows a lone CR", {u"a\rx", 3, 0, 0}, {Down(VK_BACK)}, {u"a\r", 2, 0, 0}},
      {"backspace after the second of two CRs", {u"a\r\r", 3, 0, 0}, {Down(VK_BACK)}, {u"a\r", 2, 0, 0}},
      {"a lone LF goes alone", {u"a\n", 2, 0, 0}, {Down(VK_BACK)}, {u"a", 1, 0, 0}},
      {"other keys change nothing", {u"abc", 7, 9, 4}, {Down(VK_F1), Down(VK_TAB), Down(VK_ESCAPE)}, {u"abc", 7, 9, 4}},
      {"control characters insert nothing but clamp", {u"abc", 7, 9, 4}, {Chr(1), Chr(8), Chr(13)}, {u"abc", 3, 3, 0}},
      {"typing after an out-of-range caret goes at the end", {u"abc", 9, 0, 0}, {Chr('d')}, {u"abcd", 4, 0, 0}},
      {"backspace after an out-of-range caret", {u"abc", 9, 0, 0}, {Down(VK_BACK)}, {u"ab", 2, 0, 0}},
      {"a selection past the end is cut to the text", {u"abc", 0, 1, 10}, {Down(VK_DELETE)}, {u"a", 1, 1, 0}},
  };
  for (const Case& c : cases) {
    // A fresh editor for each row, so rows can be added or reordered freely; only the steps within
    // a row build on each other.
    TdtpLineEdit e = Make(c.Start);
    Feed(e, c.Steps);
    EXPECT_EQ(Show(e.Text()), Show(c.End.Text)) << c.Name;
    EXPECT_EQ(e.CaretPos(), c.End.Caret) << c.Name;
    EXPECT_EQ(e.SelStart(), c.End.SelStart) << c.Name;
    EXPECT_EQ(e.SelLength(), c.End.SelLength) << c.Name;
  }
}

TEST(LineEdit, MaxLengthCutsAfterTheNextKey) {
  TdtpLineEdit e;
  e.SetText(u"abcd");
  e.SetMaxLength(3);
  EXPECT_EQ(e.Text(), u"abcd");  // not before a key
  // Home does two jobs: as a key it triggers the cut to three characters, and it puts the caret at
  // 0 so the letters below go in front.
  uint16_t key = VK_HOME;
  e.KeyDown(key, {});
  EXPECT_EQ(e.Text(), u"abc");
  // Insert first, cut afterwards: x gives "xabc" and then "xab", y gives "xyab" and then "xya", z
  // gives "xyza" and then "xyz".
  for (char16_t ch : std::u16string(u"xyz")) e.KeyPress(ch);
  EXPECT_EQ(e.Text(), u"xyz");  // each typed letter pushes the last one out
  EXPECT_EQ(e.CaretPos(), 3);
}

TEST(LineEdit, ChangeEvents) {
  TdtpLineEdit e;
  // Runs on through the whole test, so a call added in the middle shifts every later expected
  // count.
  int changes = 0;
  e.OnChange = [&](TdtpLineEdit* sender) {
    EXPECT_EQ(sender, &e);
    ++changes;
  };
  e.SetText(u"abc");
  e.SetText(u"abc");  // the same text still reports
  EXPECT_EQ(changes, 2);
  e.SetCaretPos(3);   // unchanged: quiet
  e.SetCaretPos(1);
  EXPECT_EQ(changes, 3);
  e.ClearSelection();  // nothing selected: quiet
  EXPECT_EQ(changes, 3);
  // SelectAll and the ClearSelection after it together make up the two reports from 3 to 5.
  e.SelectAll();
  EXPECT_EQ(e.SelLength(), 3);
  EXPECT_EQ(e.CaretPos(), 3);
  e.ClearSelection();
  EXPECT_EQ(e.SelStart(), 0);
  EXPECT_EQ(changes, 5);
  Feed(e, {Down(VK_F5), Down(VK_LEFT), Chr(2)});  // other key: quiet; caret key and any character: one each
  EXPECT_EQ(changes, 7);
}

TEST(LineEdit, CaretMovementOfTheOwner) {
  TdtpLineEdit e;
  e.SetText(u"0123456789abcdef");
  e.SetCaretPos(2);
  std::vector<uint16_t> asked;
  // The handler gets the caret before the move, and its result replaces the built-in step: Down
  // from 2 goes to 12, where the editor alone would go to 3. Shift still selects from the old
  // caret, giving start 2 and length 10.
  e.OnGetCaretPos = [&](TdtpLineEdit*, int32_t pos, uint16_t key) {
    asked.push_back(key);
    return key == VK_DOWN ? pos + 10 : pos;
  };
  Feed(e, {Down(VK_DOWN, ssShift)});
  EXPECT_EQ(e.CaretPos(), 12);
  EXPECT_EQ(e.SelStart(), 2);
  EXPECT_EQ(e.SelLength(), 10);
  // 12 + 10 asks for 22 in a text of 16 units.
  Feed(e, {Down(VK_DOWN)});  // a position past the text ends at its end
  EXPECT_EQ(e.CaretPos(), 16);
  // One question per key press, with or without Shift.
  EXPECT_EQ(asked, (std::vector<uint16_t>{VK_DOWN, VK_DOWN}));
}

TEST(LineEdit, ClipboardCommands) {
  test::FakeClipboard clip;
  // The editor holds a pointer to clip, which is declared first and so outlives every editor made
  // here.
  auto make = [&](const std::u16string& text, int32_t caret, int32_t selStart, int32_t selLength) {
    TdtpLineEdit e = Make({text, caret, selStart, selLength});
    e.SetClipboard(&clip);
    return e;
  };
  {  // copy leaves the text as it is
    clip.SetText("old");
    TdtpLineEdit e = make(u"abcd", 3, 1, 2);
    Feed(e, {Chr(CtrlC)});
    EXPECT_EQ(clip.GetText(), "bc");
    EXPECT_EQ(e.Text(), u"abcd");
    EXPECT_EQ(e.SelLength(), 2);
  }
  {  // copy without a selection leaves the clipboard alone
    clip.SetText("keep");
    // GetText alone would miss a clear followed by writing the same text back, so the number of
    // clears is compared as well.
    const int clears = clip.ClearCount;
    TdtpLineEdit e = make(u"abcd", 3, 0, 0);
    Feed(e, {Chr(CtrlC)});
    EXPECT_EQ(clip.GetText(), "keep");
    EXPECT_EQ(clip.ClearCount, clears);
  }
  // Cut leaves the caret at the start of the cut text, whichever end it was at.
  for (int32_t caret : {1, 3}) {
    // The selection is 1..3, so the caret is tried at both of its ends.
    TdtpLineEdit e = make(u"abcd", caret, 1, 2);
    Feed(e, {Chr(CtrlX)});
    EXPECT_EQ(clip.GetText(), "bc");
    EXPECT_EQ(e.Text(), u"ad");
    EXPECT_EQ(e.CaretPos(), 1) << caret;
    EXPECT_EQ(e.SelLength(), 0);
  }
  {  // cut without a selection: caret and clipboard stay
    clip.SetText("keep");
    // SelStart is 1 but the length is 0: a start alone is no selection, and the caret must not
    // jump to it.
    TdtpLineEdit e = make(u"abcd", 3, 1, 0);
    Feed(e, {Chr(CtrlX)});
    EXPECT_EQ(clip.GetText(), "keep");
    EXPECT_EQ(e.CaretPos(), 3);
    EXPECT_EQ(e.Text(), u"abcd");
  }
  {  // paste at the caret, then over a selection
    clip.SetText("XY");
    TdtpLineEdit e = make(u"abcd", 1, 0, 0);
    Feed(e, {Chr(CtrlV)});
    EXPECT_EQ(e.Text(), u"aXYbcd");
    EXPECT_EQ(e.CaretPos(), 3);
    // The caret is at 3, outside the new selection 0..2. Paste replaces "aX" and puts the caret
    // behind the inserted text, at 0 + 2.
    e.SetSelStart(0);
    e.SetSelLength(2);
    Feed(e, {Chr(CtrlV)});
    EXPECT_EQ(e.Text(), u"XYYbcd");
    EXPECT_EQ(e.CaretPos(), 2);
  }
  {  // an empty clipboard pastes nothing and keeps the selection
    clip.Clear();
    TdtpLineEdit e = make(u"abcd", 3, 1, 2);
    Feed(e, {Chr(CtrlV)});
    EXPECT_EQ(e.Text(), u"abcd");
    EXPECT_EQ(e.SelLength(), 2);
  }
  {  // the clipboard holds UTF-8; the editor counts UTF-16 units
    // The emoji is a surrogate pair, so the text has 5 units and the selection of 4 covers all but
    // the x. In UTF-8 those characters take 2 + 3 + 4 bytes.
    TdtpLineEdit e = make(u"x\u00e9\u20ac\U0001F600", 5, 1, 4);
    Feed(e, {Chr(CtrlC)});
    EXPECT_EQ(clip.GetText(), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    // End drops the selection, so the paste adds its 4 units to the 5 already there; over the
    // selection the size would stay 5.
    Feed(e, {Down(VK_END), Chr(CtrlV)});
    EXPECT_EQ(e.Text().size(), 9u);
  }
}

TEST(LineEdit, CharCaseAppliesToInsertedText) {
  test::FakeClipboard clip;
  clip.SetText("grün tea");
  TdtpLineEdit e;
  e.SetClipboard(&clip);
  e.SetText(u"ab");
  // 1 turns inserted text to upper case and 2 to lower case, letters beyond ASCII included. Pasted
  // and typed text are treated alike.
  e.SetCharCase(1);
  Feed(e, {Chr(CtrlV), Chr(u'q')});
  EXPECT_EQ(e.Text(), u"abGRÜN TEAQ");  // what was there before keeps its case
  e.SetCharCase(2);
  Feed(e, {Chr(u'\u00c4'), Chr(u'Z')});
  EXPECT_EQ(e.Text(), u"abGRÜN TEAQäz");
}

TEST(LineEdit, UsesTheProcessClipboardByDefault) {
  TMemoryClipboard clip;
  // The editor gets no clipboard of its own here, so Ctrl+C has to find this one.
  SetClipboard(&clip);
  TdtpLineEdit e;
  e.SetText(u"abc");
  e.SelectAll();
  Feed(e, {Chr(CtrlC)});
  // Unregistered before clip goes out of scope, or the process would keep a pointer to a dead
  // object for later tests.
  SetClipboard(nullptr);
  EXPECT_EQ(clip.GetText(), "abc");
}

}  // namespace orv
