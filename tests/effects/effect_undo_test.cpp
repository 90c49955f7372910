// Undo and redo of the effect chain: insertion, deletion with the effect's pictures,
// reordering and property changes, each replayed through the record the last one
// filed.
#include <gtest/gtest.h>

#include "effects/effect_blob.h"
#include "effects/effect_shape.h"
#include "engine/io/storage.h"
#include "engine/undo.h"
#include "tests/support/effects/effects.h"

namespace orv {
namespace {

// A chain of paint, frame and mask effects at 0, 1 and 2, with values changed from their defaults
// so that a lost one shows in the XML. Clearing the undo list comes last, so that each test counts
// only its own records.
struct ThreeEffects : test::TEffectDocument {
  ThreeEffects() {
    Add<test::TestPaintEffect>()->SetColor(0xFF010203);
    auto* frame = Add<test::TestFrameEffect>();
    frame->SetBlur(1.25f);
    frame->SetSource(0);
    // The frame's SetBlur left 1.25 as the starting blur. Without this reset the mask effect
    // created next would begin with it, and the test that expects an old blur of "0" would fail.
    test::TestPaintEffect::StartBlur = 0;
    Add<test::TestMaskEffect>()->SetEnabled(false);
    Doc.ClearUndo();
  }
};

TEST(EffectUndo, DeleteUndoRedoUndoOfTheMiddleEffectGiveTheSameXml) {
  ThreeEffects d;
  const std::string start = d.Xml();
  d.Shape->DeleteEffect(1);
  const std::string deleted = d.Xml();
  ASSERT_EQ(d.Shape->EffectCount(), 2);
  ASSERT_EQ(d.Doc.UndoCount(), 1);
  EXPECT_EQ(d.Doc.GetUndos(0)->Kind, ckEffectDeleted);
  // A deletion record holds the index as its name and the class as its value, so undo knows where
  // to put the effect and what to create.
  EXPECT_EQ(d.Doc.GetUndos(0)->PropName, "1");
  EXPECT_EQ(d.Doc.GetUndos(0)->PropValue, "TestFrameEffect");

  d.Doc.Undo();
  EXPECT_EQ(d.Xml(), start);
  ASSERT_EQ(d.Doc.RedoCount(), 1);
  // Replaying a record files its opposite: undoing the deletion files an insertion whose value is
  // the index, and redo deletes the effect found there.
  EXPECT_EQ(d.Doc.GetRedos(0)->Kind, ckEffectInserted);
  EXPECT_EQ(d.Doc.GetRedos(0)->PropValue, "1");
  EXPECT_GE(static_cast<test::TestPaintEffect*>(d.Shape->GetEffects(1))->PrepareCount, 1);
  d.Doc.Redo();
  EXPECT_EQ(d.Xml(), deleted);
  d.Doc.Undo();
  EXPECT_EQ(d.Xml(), start);
}

TEST(EffectUndo, InsertionAndReorderAreUndoneByIndex) {
  ThreeEffects d;
  const std::string start = d.Xml();
  d.Shape->InsertEffect(1, std::make_unique<test::TestSourceEffect>());
  // After the insertion the chain is paint, source, frame, mask. The exchange swaps the ends, so
  // the paint effect is now at 3 and its colour record carries that index. Undo must take the
  // records newest first: with the exchange undone before the colour, index 3 would be the mask
  // effect.
  d.Shape->ExchangeEffects(0, 3);
  // A change after the reorder names the effect by its new place: undo must find it.
  static_cast<test::TestPaintEffect*>(d.Shape->GetEffects(3))->SetColor(0xFF00FF00);
  ASSERT_EQ(d.Doc.UndoCount(), 3);
  EXPECT_EQ(d.Doc.GetUndos(1)->Kind, ckEffectsExchanged);
  EXPECT_EQ(d.Doc.GetUndos(1)->PropValue, "0,3");
  const std::string edited = d.Xml();
  while (d.Doc.UndoCount() > 0) d.Doc.Undo();
  EXPECT_EQ(d.Xml(), start);
  while (d.Doc.RedoCount() > 0) d.Doc.Redo();
  EXPECT_EQ(d.Xml(), edited);
}

TEST(EffectUndo, APropertyChangeReplaysItsNameAndFilesTheNewerValueForRedo) {
  ThreeEffects d;
  auto* third = static_cast<test::TestPaintEffect*>(d.Shape->GetEffects(2));
  third->SetBlur(4);
  ASSERT_EQ(d.Doc.UndoCount(), 1);
  const TdtpCommand* record = d.Doc.GetUndos(0);
  EXPECT_EQ(record->Kind, ckEffectChanged);
  // The name joins the effect's index and the property with a dot, so the record holds no pointer
  // to the effect.
  EXPECT_EQ(record->PropName, "2.Blur");
  EXPECT_EQ(record->PropValue, "0");
  EXPECT_EQ(record->ShapeId, d.Shape->ShapeId());

  // A property is undone in place, without recreating the effect, so the pointer taken above stays
  // valid here.
  d.Doc.Undo();
  EXPECT_EQ(third->Blur(), 0);
  ASSERT_EQ(d.Doc.RedoCount(), 1);
  EXPECT_EQ(d.Doc.GetRedos(0)->PropName, "2.Blur");
  // The value for redo is read when undo runs: the blur of 4 goes into the new record before 0
  // replaces it.
  EXPECT_EQ(d.Doc.GetRedos(0)->PropValue, "4");
  d.Doc.Redo();
  EXPECT_EQ(third->Blur(), 4);
  test::TestPaintEffect::StartBlur = 0;

  // Enabled and Source record as the base writes them.
  third->SetEnabled(true);
  third->SetSource(1);
  // The redone blur record still lies at the bottom of the list, so these two are counted from the
  // end. The old source "-2" is the number of srcRunning.
  EXPECT_EQ(d.Doc.GetUndos(d.Doc.UndoCount() - 2)->PropName, "2.Enabled");
  EXPECT_EQ(d.Doc.GetUndos(d.Doc.UndoCount() - 2)->PropValue, "False");
  EXPECT_EQ(d.Doc.GetUndos(d.Doc.UndoCount() - 1)->PropValue, "-2");
}

TEST(EffectUndo, EveryPropertyRecordIsKeptEvenWhenMerging) {
  ThreeEffects d;
  auto* first = static_cast<test::TestPaintEffect*>(d.Shape->GetEffects(0));
  for (TColor32 c : {0xFF000001u, 0xFF000002u, 0xFF000003u}) {
    first->MergeNextUndo();
    first->SetColor(c);
  }
  // The request to merge does not join these records, though they share one effect and one
  // property; three different colours give three undo steps. Setting the third colour again files
  // nothing, because the value is equal.
  EXPECT_EQ(d.Doc.UndoCount(), 3);
  first->SetColor(0xFF000003u);
  EXPECT_EQ(d.Doc.UndoCount(), 3);
}

TEST(EffectUndo, DeletingAnEffectTakesItsScratchPictureAlongAndUndoBringsBoth) {
  test::TEffectDocument d;
  TsdStorage& storage = *d.Doc.Storage();
  d.Add<test::TestPaintEffect>();
  auto* picture = d.Add<test::TestPictureEffect>();
  picture->ArchiveName = "TMP1234567.png";
  test::WriteStreamText(storage, picture->ArchiveName, "picture bytes");
  // No effect names this stream, so it must survive; it would catch a deletion that clears more
  // than the effect's own picture.
  test::WriteStreamText(storage, "Keep.png", "not scratch");
  d.Doc.ClearUndo();
  const std::string start = d.Xml();

  d.Shape->DeleteEffect(1);
  EXPECT_FALSE(storage.StreamExists("TMP1234567.png"));
  EXPECT_TRUE(storage.StreamExists("Keep.png"));
  d.Doc.Undo();
  ASSERT_EQ(d.Shape->EffectCount(), 2);
  EXPECT_EQ(static_cast<test::TestPictureEffect*>(d.Shape->GetEffects(1))->ArchiveName, "TMP1234567.png");
  ASSERT_TRUE(storage.StreamExists("TMP1234567.png"));
  // The stream was gone from the storage, so its bytes can only have come back from the deletion
  // record.
  EXPECT_EQ(test::StreamText(storage, "TMP1234567.png"), "picture bytes");
  EXPECT_EQ(d.Xml(), start);
  d.Doc.Redo();
  EXPECT_FALSE(storage.StreamExists("TMP1234567.png"));

  // Without recording, the picture still goes with its effect.
  d.Doc.Undo();
  d.Doc.SetUndoEnabled(false);
  d.Shape->DeleteEffect(1);
  EXPECT_FALSE(storage.StreamExists("TMP1234567.png"));
}

TEST(EffectUndo, ReadingAShapeRecordsNothingForItsEffects) {
  ThreeEffects d;
  // Delete the whole shape, then undo: the shape is read back from its record.
  const std::string start = d.Xml();
  d.Doc.ShapeDelete(0);
  d.Doc.Undo();
  EXPECT_EQ(d.Xml(), start);
  // Reading the shape back adds its three effects again; had any of those additions been recorded,
  // this count would be higher.
  EXPECT_EQ(d.Doc.RedoCount(), 1);  // only the record of the shape's insertion
  EXPECT_EQ(d.Doc.GetRedos(0)->Kind, ckChildInserted);
  d.Doc.Redo();
  EXPECT_EQ(d.Doc.ShapeCount(), 0);
  d.Doc.Undo();
  EXPECT_EQ(d.Xml(), start);
}

TEST(EffectUndo, RecordsOfOtherShapesAndKindsGoOnToTheBase) {
  ThreeEffects d;
  TdtpCommand other(ckEffectInserted, d.Shape->ShapeId() + 100, "", "0");
  // False tells the caller that the record was not handled here; no shape in this document has
  // that id.
  EXPECT_FALSE(d.Shape->ExecuteCommand(other));
  EXPECT_EQ(d.Shape->EffectCount(), 3);
  TdtpCommand property(ckPropertyValue, d.Shape->ShapeId(), "DocLeft", "3");
  // This kind is not about effects, so the base class applies it to the shape and reports it as
  // handled.
  EXPECT_TRUE(d.Shape->ExecuteCommand(property));
  EXPECT_EQ(d.Shape->DocLeft(), 3);
  TdtpCommand gone(ckEffectChanged, d.Shape->ShapeId(), "9.Blur", "1");  // no effect 9: ignored
  // The record is meant for this shape, so it counts as handled even though there is no effect at
  // index 9 to change.
  EXPECT_TRUE(d.Shape->ExecuteCommand(gone));
}

}  // namespace
}  // namespace orv
