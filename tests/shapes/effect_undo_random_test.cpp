// Random edits of effect chains on shapes and groups (effects inserted, deleted,
// reordered, switched, re-sourced and changed; shapes grouped, ungrouped, deleted;
// lines placed, their ends dragged and the lines turned; freehand shapes drawn), then
// undo of all: the document and its scratch pictures must come back byte for
// byte, and redo of all must give the edited ones.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/io/storage.h"
#include "shapes/freehand_shape.h"
#include "shapes/group_shape.h"
#include "shapes/line_shape.h"
#include "shapes/shape_kinds.h"
#include "tests/support/effects/effects.h"
#include "platform/rtl/numtext.h"
#include "tests/support/engine/xml_text.h"

namespace orv {
namespace {

class RandomEffectEditor {
public:

  // With vector shapes on, lines and freehand drawings join the edits.
  RandomEffectEditor(TdtpDocument& doc, uint32_t seed, bool vector) : FDoc(doc), FRng(seed), FVector(vector) {}

  void Edit() {
    using Step = void (RandomEffectEditor::*)();
    static const Step steps[] = {
      &RandomEffectEditor::Insert,  &RandomEffectEditor::Insert,   &RandomEffectEditor::Delete,
      &RandomEffectEditor::Exchange, &RandomEffectEditor::Enable,  &RandomEffectEditor::Source,
      &RandomEffectEditor::Property, &RandomEffectEditor::Property, &RandomEffectEditor::Slider,
      &RandomEffectEditor::Group,   &RandomEffectEditor::Ungroup,  &RandomEffectEditor::DeleteShape,
      &RandomEffectEditor::AddShape, &RandomEffectEditor::Bracket,
      &RandomEffectEditor::AddLine, &RandomEffectEditor::DragLine, &RandomEffectEditor::DragLine,
      &RandomEffectEditor::TurnLine, &RandomEffectEditor::Draw,
    };
    constexpr size_t kVectorSteps = 5;  // the last ones
    (this->*steps[Pick(std::size(steps) - (FVector ? 0 : kVectorSteps))])();
  }

  // Every stream of the storage with its bytes, by name.
  static std::string Streams(TdtpDocument& doc) {
    TsdStorage& s = *doc.Storage();
    std::set<std::string> names;
    for (int i = 0; i < s.StreamCount(); ++i) names.insert(s.StreamNames(i));
    std::string out;
    for (const std::string& name : names) {
      TMemoryStream m;
      s.ReadStream(name, m);
      out += name + "=" + std::string(reinterpret_cast<const char*>(m.Memory()), size_t(m.Size())) + ";";
    }
    return out;
  }

  void AddShape() {
    auto s = std::make_unique<TdtpEffectShape>();
    s->SetDocBounds(Value(0, 150), Value(0, 200), Value(5, 60), Value(5, 60));
    s->SetName("e" + std::to_string(FNext++));
    FDoc.ShapeInsert(static_cast<int>(Pick(size_t(FDoc.ShapeCount()) + 1)), std::move(s));
  }

private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(FRng); }
  float Value(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(FRng); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(FRng); }

  std::vector<TdtpEffectShape*> Shapes() {
    std::vector<TdtpEffectShape*> out;
    std::function<void(TdtpShape*)> walk = [&](TdtpShape* s) {
      for (int i = 0; i < s->GetShapeCount(); ++i) {
        if (auto* e = dynamic_cast<TdtpEffectShape*>(s->GetShapes(i))) out.push_back(e);
        walk(s->GetShapes(i));
      }
    };
    walk(FDoc.CurrentPage());
    return out;
  }
  TdtpEffectShape* AnyShape() {
    auto all = Shapes();
    return all.empty() ? nullptr : all[Pick(all.size())];
  }
  TdtpEffect* AnyEffect() {
    TdtpEffectShape* s = AnyShape();
    return s && s->EffectCount() > 0 ? s->GetEffects(static_cast<int>(Pick(size_t(s->EffectCount())))) : nullptr;
  }
  void SelectSome() {
    FDoc.ClearSelection();
    for (int i = 0; i < FDoc.ShapeCount(); ++i)
      if (Chance(0.4)) FDoc.GetShapes(i)->SetSelected(true);
  }

  TdtpEffectPtr NewEffect() {
    switch (Pick(5)) {
      case 0: {
        auto e = std::make_unique<test::TestPictureEffect>();
        e->ArchiveName = FDoc.Storage()->GetTempStreamName(".png");
        test::WriteStreamText(*FDoc.Storage(), e->ArchiveName, "picture " + std::to_string(FNext++));
        return e;
      }
      case 1: return std::make_unique<test::TestFrameEffect>();
      case 2: return std::make_unique<test::TestMaskEffect>();
      case 3: return std::make_unique<test::TestSourceEffect>();
      default: return std::make_unique<test::TestPaintEffect>();
    }
  }

  void Insert() {
    TdtpEffectShape* s = AnyShape();
    if (!s) return;
    if (Chance(0.5)) s->AddEffect(NewEffect());
    else s->InsertEffect(static_cast<int>(Pick(size_t(s->EffectCount()) + 1)), NewEffect());
  }
  void Delete() {
    if (TdtpEffect* e = AnyEffect()) e->Shape()->RemoveEffect(e);
  }
  void Exchange() {
    TdtpEffectShape* s = AnyShape();
    if (s && s->EffectCount() >= 2)
      s->ExchangeEffects(static_cast<int>(Pick(size_t(s->EffectCount()))), static_cast<int>(Pick(size_t(s->EffectCount()))));
  }
  void Enable() {
    if (TdtpEffect* e = AnyEffect()) e->SetEnabled(!e->Enabled());
  }
  void Source() {
    if (TdtpEffect* e = AnyEffect()) e->SetSource(static_cast<int32_t>(Pick(6)) - 2);
  }
  void Property() {
    auto* e = dynamic_cast<test::TestPaintEffect*>(AnyEffect());
    if (!e) return;
    if (Chance(0.5)) e->SetBlur(Value(0, 5));
    else e->SetColor(static_cast<TColor32>(FRng()));
  }
  void Slider() {
    auto* e = dynamic_cast<test::TestPaintEffect*>(AnyEffect());
    if (!e) return;
    for (int i = 0; i < 4; ++i) {
      e->MergeNextUndo();
      e->SetBlur(Value(0, 5));
    }
  }
  void Group() {
    SelectSome();
    FDoc.GroupSelection();
  }
  void Ungroup() {
    SelectSome();
    FDoc.UngroupSelection();
  }
  void DeleteShape() {
    if (Chance(0.5)) {
      SelectSome();
      FDoc.DeleteSelection();
    } else if (TdtpEffectShape* s = AnyShape()) {
      s->Parent()->DeleteShape(s->GetIndex());
    }
  }
  TdtpLineShape* AnyLine() {
    std::vector<TdtpLineShape*> lines;
    for (TdtpEffectShape* s : Shapes())
      if (auto* l = dynamic_cast<TdtpLineShape*>(s)) lines.push_back(l);
    return lines.empty() ? nullptr : lines[Pick(lines.size())];
  }
  void AddLine() {
    auto line = std::make_unique<TdtpLineShape>();
    line->SetRectConstrained({Value(0, 150), Value(0, 200), Value(0, 150), Value(0, 200)});
    line->GetArrows(1)->SetStyle(static_cast<uint8_t>(Pick(7)));
    line->SetName("l" + std::to_string(FNext++));
    FDoc.ShapeInsert(static_cast<int>(Pick(size_t(FDoc.ShapeCount()) + 1)), std::move(line));
  }
  // An end dragged anywhere, across the other end as often as not (no group: the
  // line's own change is one step).
  void DragLine() {
    if (TdtpLineShape* l = AnyLine()) l->SetPoints(static_cast<int>(Pick(2)), {Value(0, 150), Value(0, 200)});
  }
  // A turn as the document's rotation handle applies it, in its drag group.
  void TurnLine() {
    TdtpLineShape* l = AnyLine();
    if (!l) return;
    FDoc.BeginUndo();
    if (Chance(0.5)) l->RotateAroundCenter(Value(-180, 180));
    else l->SetDocAngle(Value(-180, 180));
    FDoc.EndUndo();
  }
  // A freehand shape placed and drawn in a few strokes, then kept or thrown away.
  void Draw() {
    auto created = std::make_unique<TdtpFreehandShape>();
    TdtpFreehandShape* f = created.get();
    created->SetDocBounds(Value(0, 150), Value(0, 200), 10, 10);
    created->SetName("f" + std::to_string(FNext++));
    FDoc.ShapeInsert(static_cast<int>(Pick(size_t(FDoc.ShapeCount()) + 1)), std::move(created));
    FDoc.SetEditedShape(f);
    f->BeginEdit();
    for (size_t stroke = Pick(3); stroke-- > 0;) {
      f->NewContour();
      for (size_t i = Pick(8); i-- > 0;) f->AddCapturedPoint({Value(-20, 30), Value(-20, 30)});
    }
    if (Chance(0.3)) f->SetIsClosed(true);
    FDoc.DoEditClose(Chance(0.8));
  }
  void Bracket() {
    FDoc.BeginUndo();
    for (int i = 0; i < 3; ++i) Chance(0.5) ? Insert() : Property();
    Delete();
    FDoc.EndUndo();
  }

  TdtpDocument& FDoc;
  std::mt19937 FRng;
  bool FVector = false;
  int FNext = 0;
};

// Numbers within two micrometres count as equal: a shape read back from its own XML (a
// redone insertion, a regrouping) has its six-digit numbers, and a line or a drawing
// derives its rectangle and margins from its points, which six digits hold to a
// micrometre on a page. A line undone mirrored or a lost stroke is millimetres off.
bool SameXmlNumbersClose(const std::string& a, const std::string& b) {
  auto isNum = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == '>' && b[j] == '>' && i + 1 < a.size() && j + 1 < b.size() && isNum(a[i + 1]) && isNum(b[j + 1])) {
      size_t ei = i + 1, ej = j + 1;
      while (ei < a.size() && a[ei] != '<') ++ei;
      while (ej < b.size() && b[ej] != '<') ++ej;
      const std::string ta = a.substr(i + 1, ei - i - 1), tb = b.substr(j + 1, ej - j - 1);
      const auto va = TryStrToFloat(ta), vb = TryStrToFloat(tb);
      if (va && vb) {
        if (std::fabs(*va - *vb) > 2e-3 + 1e-5 * std::max(std::fabs(*va), std::fabs(*vb))) return false;
      } else if (ta != tb) {
        return false;
      }
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return false;
    ++i;
    ++j;
  }
  return i == a.size() && j == b.size();
}

void UndoAllAndRedoAll(bool vector) {
  RegisterShapeKinds();
  test::RegisterTestEffects();
  auto same = [vector](const std::string& a, const std::string& b) { return vector ? SameXmlNumbersClose(a, b) : a == b; };
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    TdtpDocument doc;
    RandomEffectEditor editor(doc, seed, vector);
    for (int i = 0; i < 6; ++i) editor.AddShape();
    for (int i = 0; i < 10; ++i) editor.Edit();  // a document to start from
    doc.ClearUndo();
    const std::string start = test::DocumentXml(doc), startStreams = RandomEffectEditor::Streams(doc);

    for (int i = 0; i < 300; ++i) ASSERT_NO_THROW(editor.Edit()) << "seed " << seed << " edit " << i;
    const std::string edited = test::DocumentXml(doc), editedStreams = RandomEffectEditor::Streams(doc);
    ASSERT_NE(edited, start);

    int steps = 0;
    while (doc.UndoCount() > 0 && steps++ < 10000) ASSERT_NO_THROW(doc.Undo()) << "seed " << seed;
    EXPECT_TRUE(same(test::DocumentXml(doc), start)) << "seed " << seed << ": undo all";
    EXPECT_TRUE(RandomEffectEditor::Streams(doc) == startStreams) << "seed " << seed << ": pictures after undo";
    while (doc.RedoCount() > 0 && steps++ < 20000) ASSERT_NO_THROW(doc.Redo()) << "seed " << seed;
    EXPECT_TRUE(same(test::DocumentXml(doc), edited)) << "seed " << seed << ": redo all";
    EXPECT_TRUE(RandomEffectEditor::Streams(doc) == editedStreams) << "seed " << seed << ": pictures after redo";
  }
  test::TestPaintEffect::StartBlur = 0;
}

TEST(EffectUndoRandom, UndoAllRestoresTheDocumentAndRedoAllTheEdits) { UndoAllAndRedoAll(false); }

TEST(EffectUndoRandom, WithLinesDraggedAndTurnedAndDrawingsMade) { UndoAllAndRedoAll(true); }

}  // namespace
}  // namespace orv
