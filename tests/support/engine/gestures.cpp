/*
 * Turns bytes into user input, so that equal bytes replay an equal session. Play runs one Gesture
 * after another, and every choice in them takes its byte through Next, which shares the read
 * position in FPos. AtRest checks the document after each gesture, and at the end everything is
 * undone and the document's text compared with the one taken at the start. Adding, removing or
 * reordering calls of Next changes what a given input plays.
 */
#include "tests/support/engine/gestures.h"

#include <random>

#include "engine/edit/key_nudge.h"
#include "engine/page.h"
#include "tests/support/engine/edit_shapes.h"
#include "tests/support/engine/xml_text.h"

namespace orv::test {

TGestureScene::TGestureScene() : FDoc(std::make_unique<TdtpDocument>()) {
  RegisterTestEditShape();
  FHost = std::make_unique<FakeControlHost>(*FDoc, 480, 360);
  FDoc->SetScreenDpm(1.5f);
  FDoc->AdjustScrollRange();
  InstallKeyNudge(*FDoc);
  const float rects[][4] = {{20, 20, 60, 40}, {70, 50, 50, 70}, {30, 130, 120, 30}, {150, 200, 40, 40}};
  for (const auto& r : rects) FDoc->ShapeAdd(MakeEditShape(r[0], r[1], r[2], r[3]));
  FDoc->GetShapes(1)->SetDocAngle(30);
  FDoc->GetShapes(3)->SetName("BackGr");
  // The scene itself is not undoable, so undoing everything in Play stops here and not at an empty
  // page.
  FDoc->ClearUndo();
  FHost->Focus();
}

TGestureScene::~TGestureScene() {
  // The host was built on the document, so it has to go first.
  FHost.reset();
  FDoc.reset();
}

uint32_t TGestureScene::Next(uint32_t n) {
  // A single possible answer uses up no byte. Otherwise one byte is taken modulo n: byte 13 with n
  // = 8 gives 5. Once the bytes are spent, all choices are 0 and the current gesture still runs to
  // its end.
  if (n <= 1 || FPos >= FSize) return 0;
  return FData[FPos++] % n;
}

TPoint TGestureScene::Point() {
  // Mostly on the shapes (their corners and middles, where handles are), sometimes anywhere.
  const int count = FDoc->ShapeCount();
  if (count > 0 && Next(4) != 0) {
    TdtpShape* s = FDoc->GetShapes(static_cast<int>(Next(count)));
    const float fx[] = {0, 0.5f, 1}, fy[] = {0, 0.5f, 1};
    // Braces evaluate their values from left to right, so the byte for x is always taken before
    // the one for y; as plain function arguments the order could differ between compilers.
    const TFloatPoint p = s->LocalToScreen({s->DocWidth() * fx[Next(3)], s->DocHeight() * fy[Next(3)]});
    // Up to 3 pixels off in each direction, to hit handles near their edges too.
    return {RoundPixel(p.X) + static_cast<int32_t>(Next(7)) - 3, RoundPixel(p.Y) + static_cast<int32_t>(Next(7)) - 3};
  }
  return {static_cast<int32_t>(Next(560)) - 40, static_cast<int32_t>(Next(440)) - 40};
}

TShiftState TGestureScene::Modifiers() {
  // Three bits pick the keys and the fourth is ignored: 3 is Shift with Ctrl, while 0 and 8 both
  // mean none.
  const uint32_t m = Next(16);
  TShiftState s;
  if (m & 1) s |= ssShift;
  if (m & 2) s |= ssCtrl;
  if (m & 4) s |= ssAlt;
  return s;
}

void TGestureScene::Gesture() {
  FakeControlHost& host = *FHost;
  TdtpDocument& doc = *FDoc;
  // Presses with moves, and keys, have two of the eight values each, as do the mode and option
  // switches together.
  switch (Next(8)) {
    case 0:
    case 1: {  // press, moves, and one of the ways a gesture ends
      const TMouseButton button = Next(4) == 0 ? (Next(2) ? mbRight : mbMiddle) : mbLeft;
      TPoint p = Point();
      host.Press(p.X, p.Y, button, Modifiers());
      const int moves = static_cast<int>(Next(6));
      // Drawn apart from the modifiers of the press, so keys may change between press and drag.
      const TShiftState held = Modifiers();
      for (int i = 0; i < moves; ++i) {
        // One value in three jumps to a new point; the others step by -20 to 20 pixels from the
        // last one.
        p = Next(3) == 0 ? Point() : TPoint{p.X + static_cast<int32_t>(Next(41)) - 20, p.Y + static_cast<int32_t>(Next(41)) - 20};
        host.Move(p.X, p.Y, Next(4) == 0 ? Modifiers() : held);
      }
      // Values 0 to 4 interrupt the gesture while the button is down; 5 to 7 let it end with the
      // release.
      switch (Next(8)) {
        case 0: host.LoseCapture(); break;
        case 1: host.Blur(); host.Focus(); break;
        case 2: doc.SetMode(vmBrowse); doc.SetMode(vmEdit); break;
        case 3: host.Key(VK_ESCAPE); break;
        case 4: doc.SetReadOnly(true); doc.SetReadOnly(false); doc.SetMode(vmEdit); break;
        default: break;
      }
      // Sent after an interruption as well, so the document also meets a release whose gesture is
      // already over.
      host.Release(p.X, p.Y, button, held);
      break;
    }
    case 2: {
      const TPoint p = Point();
      host.DoubleClick(p.X, p.Y, Modifiers());
      break;
    }
    case 3:
    case 4: {
      const uint16_t keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_ESCAPE, VK_RETURN, VK_F2, VK_F5, VK_DELETE, VK_A};
      // The bound must match the length of keys.
      const uint16_t key = keys[Next(10)];
      const TShiftState mods = Modifiers();
      const int repeats = static_cast<int>(Next(4));
      // One to four key-downs before a single key-up, like a key that repeats while held.
      for (int i = 0; i <= repeats; ++i) host.KeyDown(key, mods);
      if (Next(6) == 0) {
        const TPoint p = Point();
        host.Click(p.X, p.Y);  // a press while the key is held
      }
      host.KeyUp(key, mods);
      break;
    }
    case 5: {
      const TPoint p = Point();
      host.Click(p.X, p.Y, mbLeft, Modifiers());
      break;
    }
    case 6:
      // The mode lasts into the following gestures; Play goes back to vmEdit before undoing.
      doc.SetMode(Next(2) ? vmBrowse : vmEdit);
      break;
    default:
      if (Next(2)) doc.SetMultiSelectMethod(Next(2) ? msmCtrl : msmSimple);
      else doc.SetSnapToGrid(!doc.SnapToGrid());
      break;
  }
  // Whatever is still held comes up.
  for (TMouseButton b : {mbLeft, mbRight, mbMiddle})
    if (host.Buttons.Contains(ButtonShift(b))) host.Release(host.Pointer.X, host.Pointer.Y, b);
}

std::string TGestureScene::AtRest() const {
  if (FDoc->UpdateCount() != 0) return "an update bracket is left open";
  if (FDoc->UndoGroupCount() != 0) return "an undo group is left open";
  // Editing counts as rest because the test shape stays in it until Esc or Enter arrives.
  if (FDoc->MouseState() != msIdle && FDoc->MouseState() != msEditing) return "mouse state " + std::to_string(FDoc->MouseState());
  if (!FHost->MarksEmpty()) return "marks are left on the overlay";
  return {};
}

std::string TGestureScene::Play(const uint8_t* data, size_t size, int maxGestures) {
  FData = data;
  FSize = size;
  FPos = 0;
  const std::string start = DocumentXml(*FDoc);
  // Each gesture takes at least one byte while any are left, so the loop ends even with a large
  // maxGestures.
  for (int i = 0; i < maxGestures && FPos < FSize; ++i) {
    Gesture();
    const std::string fault = AtRest();
    if (!fault.empty()) return "after gesture " + std::to_string(i) + ": " + fault;
  }
  // An edit still open is accepted first, so that undoing starts from a finished state.
  if (FDoc->MouseState() == msEditing) FDoc->DoEditClose(true);
  FDoc->SetMode(vmEdit);
  // Read before the loop below empties the undo list.
  UndoSteps = FDoc->UndoCount();
  while (FDoc->UndoCount() > 0) FDoc->Undo();
  FDoc->ClearSelection();
  if (DocumentXml(*FDoc) != start) return "undoing everything does not give the start back";
  return {};
}

std::vector<uint8_t> SeededBytes(uint32_t seed, size_t count) {
  // The standard fixes the output of mt19937, so a seed gives the same bytes with every library;
  // each draw supplies its low eight bits.
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(count);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

}  // namespace orv::test
