// Random edits of every kind the shapes record, then undo of all of them: the
// document must come back byte for byte, and redo of all must give the edited one.
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/engine/xml_text.h"

namespace orv {
namespace {

// Makes one random edit per Edit call, drawn from its own seeded generator. A step that finds no
// fitting shape returns without a change. Shape pointers are looked up afresh in each step,
// because an earlier delete may have ended them.
class RandomEditor {
public:
  RandomEditor(TdtpDocument& doc, uint32_t seed) : FDoc(doc), FRng(seed) {}

  void Edit() {
    using Step = void (RandomEditor::*)();
    // Alpha and Rotate stand twice, so each comes up in 2 of 18 draws and the others in 1 of 18.
    static const Step steps[] = {
      &RandomEditor::Alpha,   &RandomEditor::Alpha,   &RandomEditor::Move,     &RandomEditor::Resize,
      &RandomEditor::Rotate,  &RandomEditor::Rotate,  &RandomEditor::Add,      &RandomEditor::AddChild,
      &RandomEditor::Delete,  &RandomEditor::Group,   &RandomEditor::Ungroup,  &RandomEditor::Reorder,
      &RandomEditor::Exchange, &RandomEditor::Bracket, &RandomEditor::Slider,  &RandomEditor::Constrained,
      &RandomEditor::MoveBetweenParents, &RandomEditor::SwitchPage,
    };
    (this->*steps[Pick(std::size(steps))])();
  }

private:
  // The distribution includes both ends, hence n - 1. n must be at least 1: for 0 the subtraction
  // wraps round to the largest size_t and the result is no valid index.
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(FRng); }
  float Value(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(FRng); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(FRng); }

  // Every shape below the pages, any depth.
  std::vector<TdtpShape*> Shapes() {
    std::vector<TdtpShape*> out;
    std::function<void(TdtpShape*)> walk = [&](TdtpShape* s) {
      for (int i = 0; i < s->GetShapeCount(); ++i) {
        out.push_back(s->GetShapes(i));
        walk(s->GetShapes(i));
      }
    };
    for (int p = 0; p < FDoc.PageCount(); ++p) walk(FDoc.GetPages(p));
    return out;
  }
  TdtpShape* AnyShape() {
    auto all = Shapes();
    return all.empty() ? nullptr : all[Pick(all.size())];
  }
  TdtpShape* AnyParent() {
    auto all = Shapes();
    const size_t pages = static_cast<size_t>(FDoc.PageCount());
    // The pages take the first indexes and the shapes follow: with 1 page and 3 shapes, 0 is the
    // page and 1 to 3 are all[0] to all[2].
    const size_t i = Pick(all.size() + pages);
    return i < pages ? static_cast<TdtpShape*>(FDoc.GetPages(static_cast<int>(i))) : all[i - pages];
  }
  std::unique_ptr<TdtpShape> NewShape() {
    // C++ leaves the order in which these arguments are evaluated open, so the same seed may build
    // another document with another compiler.
    auto s = test::MakeShape(Value(-20, 150), Value(-20, 200), Value(1, 80), Value(1, 80), "s" + std::to_string(FNext++));
    const uint16_t anchors[] = {DefaultAnchors, anLeftLock | anRightLock, anRightLock | anSizeXProp,
                                anPosXProp | anPosYProp | anSizeYProp, anTopLock | anBottomLock, 0};
    s->SetAnchors(anchors[Pick(std::size(anchors))]);
    if (Chance(0.3)) s->SetDocAngle(Value(0, 360));
    return s;
  }
  void SelectSome() {
    FDoc.ClearSelection();
    for (int i = 0; i < FDoc.ShapeCount(); ++i)
      if (Chance(0.4)) FDoc.GetShapes(i)->SetSelected(true);
  }

  void Alpha() { if (TdtpShape* s = AnyShape()) s->SetMasterAlpha(static_cast<int>(Pick(256))); }
  void Move() { if (TdtpShape* s = AnyShape()) s->MoveTo(Value(-50, 200), Value(-50, 250)); }
  void Resize() { if (TdtpShape* s = AnyShape()) s->ResizeTo(Value(0.5f, 120), Value(0.5f, 120)); }
  void Rotate() {
    if (TdtpShape* s = AnyShape()) Chance(0.5) ? s->SetDocAngle(Value(-400, 400)) : s->RotateAroundCenter(Value(0, 360));
  }
  void Constrained() {
    if (TdtpShape* s = AnyShape()) s->SetRectConstrained({Value(0, 100), Value(0, 100), Value(0, 100), Value(0, 100)});
  }
  // An insert index may equal the count, hence the added 1: with 3 shapes Pick(4) gives 0 to 3,
  // and 3 puts the new shape last.
  void Add() {
    if (Chance(0.5))
      FDoc.ShapeAdd(NewShape());
    else
      FDoc.ShapeInsert(static_cast<int>(Pick(static_cast<size_t>(FDoc.ShapeCount()) + 1)), NewShape());
  }
  void AddChild() {
    TdtpShape* parent = AnyParent();
    if (Chance(0.5))
      parent->AddShape(NewShape());
    else
      parent->InsertShape(static_cast<int>(Pick(static_cast<size_t>(parent->GetShapeCount()) + 1)), NewShape());
  }
  void Delete() {
    if (Chance(0.5)) {
      SelectSome();
      FDoc.DeleteSelection();
    } else if (TdtpShape* s = AnyShape()) {
      s->Parent()->DeleteShape(s->GetIndex());
    }
  }
  void Group() {
    SelectSome();
    FDoc.GroupSelection();
    if (TdtpShape* g = FDoc.FocusedShape(); g && Chance(0.5)) g->ResizeTo(Value(5, 150), Value(5, 150));  // lays out
  }
  void Ungroup() {
    SelectSome();
    FDoc.UngroupSelection();
  }
  void Reorder() {
    SelectSome();
    Chance(0.5) ? FDoc.MoveForward() : FDoc.MoveBackward();
  }
  void Exchange() {
    TdtpShape* parent = AnyParent();
    const size_t n = static_cast<size_t>(parent->GetShapeCount());
    if (n >= 2) parent->ExchangeShapes(static_cast<int>(Pick(n)), static_cast<int>(Pick(n)));
  }
  void MoveBetweenParents() {
    TdtpShape* s = AnyShape();
    TdtpShape* target = AnyParent();
    if (!s || target == s) return;
    // Climbs from the target to the root. Meeting s on the way means the target lies inside s, and
    // the move would make the shape its own ancestor.
    for (TdtpShape* p = target; p; p = p->Parent())
      if (p == s) return;  // not into itself
    TdtpShape* from = s->Parent();
    // Taking out and putting in are two changes; the bracket makes them one undo step, so no undo
    // stops while the shape has no parent.
    FDoc.BeginUndo();
    target->InsertShape(0, from->ExtractShape(s));
    FDoc.EndUndo();
  }
  void Bracket() {
    FDoc.BeginUndo();
    const size_t n = 2 + Pick(4);
    for (size_t i = 0; i < n; ++i) {
      switch (Pick(4)) {
        case 0: Alpha(); break;
        case 1: Move(); break;
        case 2: AddChild(); break;
        default: Resize(); break;
      }
    }
    FDoc.EndUndo();
  }
  void Slider() {
    TdtpShape* s = AnyShape();
    if (!s) return;
    for (int i = 0; i < 5; ++i) {
      // Asked for again before each value, since storing a command clears a pending merge: if the
      // first value is stored, the next needs a new request to fold into it.
      s->MergeNextUndo();
      s->SetMasterAlpha(static_cast<int>(Pick(256)));
    }
  }
  void SwitchPage() { FDoc.SetCurrentPageIndex(static_cast<int>(Pick(static_cast<size_t>(FDoc.PageCount())))); }

  TdtpDocument& FDoc;
  std::mt19937 FRng;
  int FNext = 0;
};

TEST(UndoRandom, UndoAllRestoresTheDocumentAndRedoAllTheEdits) {
  test::RegisterTestGroup();
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    TdtpDocument doc;
    // The normal view puts every page it shows at (0, 0): the page origins are no part
    // of what undo restores.
    doc.SetViewStyle(vsNormal);
    doc.PageAdd(nullptr);
    RandomEditor editor(doc, seed);
    for (int i = 0; i < 12; ++i) editor.Edit();  // a document to start from
    // Drops the history of the first 12 edits, so that undoing everything ends at this document
    // and not at the empty one.
    doc.ClearUndo();
    const std::string start = test::DocumentXml(doc);

    // The records of these edits must fit under TdtpUndoLists::MaxUndoSize; past it the oldest are
    // dropped and undo could not get back to the start.
    for (int i = 0; i < 300; ++i) ASSERT_NO_THROW(editor.Edit()) << "seed " << seed << " edit " << i;
    const std::string edited = test::DocumentXml(doc);
    ASSERT_NE(edited, start);

    // Shared by both loops as a guard against a list that never empties. A whole group costs one
    // step.
    int steps = 0;
    while (doc.UndoCount() > 0 && steps++ < 10000) ASSERT_NO_THROW(doc.Undo()) << "seed " << seed;
    // Compared inside EXPECT_TRUE so that a failure does not print two whole documents.
    EXPECT_TRUE(test::DocumentXml(doc) == start) << "seed " << seed << ": undo all";
    while (doc.RedoCount() > 0 && steps++ < 20000) ASSERT_NO_THROW(doc.Redo()) << "seed " << seed;
    EXPECT_TRUE(test::DocumentXml(doc) == edited) << "seed " << seed << ": redo all";
  }
}

}  // namespace
}  // namespace orv
