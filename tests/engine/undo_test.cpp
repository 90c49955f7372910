/*
 * Checks undo at two levels. Hand-built commands go straight into the undo lists first, to pin
 * down sizes, folding, grouping, the size cap and when the redo list is emptied. Then real shape
 * setters record through a document, whose Undo and Redo replay the commands. A recorded property
 * command holds the value from before the change, and replaying it puts the inverse command on the
 * opposite list.
 */
#include "engine/undo.h"

#include <gtest/gtest.h>

#include "engine/document.h"
#include "tests/support/engine/shapes.h"

namespace orv {
namespace {

TdtpCommandPtr Value(int32_t id, const std::string& name, const std::string& value, uint8_t kind = ckPropertyValue) {
  return std::make_unique<TdtpCommand>(kind, id, name, value);
}

TEST(TdtpCommand, SizeCountsCharactersAndTheStream) {
  TdtpCommand a(ckPropertyValue, 1, "DocLeft", "12.5");
  EXPECT_EQ(a.GetSize(), 7 + 4 + 4);
  TdtpCommand b(ckPropertyValue, 1, "N", "\xC3\xA9\xF0\x9F\x98\x80");  // one BMP letter, one pair
  // Characters count as UTF-16 units, not bytes: the six bytes of this value count 1 + 2 = 3.
  EXPECT_EQ(b.GetSize(), 1 + 3 + 4);
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteValue<int64_t>(5);
  TdtpCommand c(ckShapeState, 1, "ClassName", "TdtpShape", std::move(stream));
  // The write left the position at 8; the command puts the stream back to its start, so that a
  // reader begins there.
  EXPECT_EQ(c.Stream->Position(), 0);
  EXPECT_EQ(c.GetSize(), 9 + 9 + 4 + 8);
}

TEST(TdtpUndoLists, FoldingOfRepeatedPropertyValues) {
  TdtpUndoLists lists;
  lists.AddUndo(Value(1, "A", "1"), true);
  lists.AddUndo(Value(1, "A", "1"), true);  // same shape, name and value: dropped
  EXPECT_EQ(lists.UndoCount(), 1);
  // Shape, name and value must all match for a command to fold. The next three each change one of
  // them, value, name, then shape, so the count grows from 1 to 4.
  lists.AddUndo(Value(1, "A", "2"), true);  // another value: kept
  lists.AddUndo(Value(1, "a", "2"), true);  // names compare exactly
  lists.AddUndo(Value(2, "a", "2"), true);
  EXPECT_EQ(lists.UndoCount(), 4);
  lists.AddUndo(Value(2, "", "0", ckChildInserted), true);
  lists.AddUndo(Value(2, "", "0", ckChildInserted), true);  // other kinds never fold
  EXPECT_EQ(lists.UndoCount(), 6);
  // Shape 9 has no command yet, so there is nothing to fold with; only the flag keeps this one
  // out.
  lists.AddUndo(Value(9, "A", "1"), false);  // undo not enabled
  EXPECT_EQ(lists.UndoCount(), 6);
}

TEST(TdtpUndoLists, MergeNextFoldsEveryValueUntilAnotherCommandIsStored) {
  TdtpUndoLists lists;
  lists.AddUndo(Value(1, "Alpha", "10"), true);
  lists.MergeNext();
  // The newcomers are thrown away and the stored "10" stays, because undo has to return to the
  // value before the whole run of changes.
  lists.AddUndo(Value(1, "Alpha", "20"), true);
  lists.AddUndo(Value(1, "Alpha", "30"), true);
  EXPECT_EQ(lists.UndoCount(), 1);
  EXPECT_TRUE(lists.MergeNextPending());
  lists.AddUndo(Value(1, "Beta", "1"), true);  // stored: the flag goes
  EXPECT_FALSE(lists.MergeNextPending());
  lists.AddUndo(Value(1, "Beta", "2"), true);
  EXPECT_EQ(lists.UndoCount(), 3);
  EXPECT_EQ(lists.GetUndos(0)->PropValue, "10");
}

TEST(TdtpUndoLists, GroupsMarkEveryCommandAfterTheFirst) {
  TdtpUndoLists lists;
  lists.AddUndo(Value(1, "A", "1"), true);
  lists.BeginGroup();
  lists.BeginGroup();
  for (int i = 0; i < 3; ++i) lists.AddUndo(Value(1, "B", std::to_string(i)), true);
  EXPECT_TRUE(lists.EndGroup());
  EXPECT_TRUE(lists.EndGroup());
  lists.AddUndo(Value(1, "C", "1"), true);
  // Nested brackets form one group. Its first command stays unmarked, so an undo going back from
  // the newest can tell where the group ends.
  const bool grouped[] = {false, false, true, true, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lists.GetUndos(i)->Grouped, grouped[i]) << i;
  EXPECT_FALSE(lists.EndGroup());  // unmatched: left at 0
  EXPECT_EQ(lists.GroupCount(), 0);
}

// A command of about that many bytes (a stream, as a removed shape's record is).
TdtpCommandPtr Sized(const std::string& name, int64_t bytes) {
  auto stream = std::make_unique<TMemoryStream>();
  stream->SetSize(bytes);
  return std::make_unique<TdtpCommand>(ckShapeState, 1, name, "", std::move(stream));
}

TEST(TdtpUndoLists, TheCapDropsTheOldestCommands) {
  TdtpUndoLists lists;
  const int64_t half = TdtpUndoLists::MaxUndoSize / 2;
  lists.AddUndo(Value(1, "small", "1"), true);
  lists.AddUndo(Sized("A", half), true);
  // "small" takes 5 + 1 + 4 = 10, A takes half + 5 and B half - 15, so the sum is two halves.
  lists.AddUndo(Sized("B", half - 20), true);  // exactly the cap together with the others
  EXPECT_EQ(lists.UndoCount(), 3);
  EXPECT_EQ(lists.UndoSize(), TdtpUndoLists::MaxUndoSize);
  // Adds 17 + 1 + 4 = 22. Dropping "small" frees only 10, so A goes as well, and B and the new
  // command remain.
  lists.AddUndo(Value(1, "larger than small", "1"), true);  // the oldest go until the total fits
  ASSERT_EQ(lists.UndoCount(), 2);
  EXPECT_EQ(lists.GetUndos(0)->PropName, "B");
  EXPECT_LE(lists.UndoSize(), TdtpUndoLists::MaxUndoSize);
  lists.Clear();

  lists.AddUndo(Sized("alone above the cap", TdtpUndoLists::MaxUndoSize), true);
  EXPECT_EQ(lists.UndoCount(), 0);
  EXPECT_EQ(lists.UndoSize(), 0);
}

TEST(TdtpUndoLists, RedoListRules) {
  TdtpUndoLists lists;
  lists.AddRedo(Value(1, "A", "1"));  // no undo running: dropped
  EXPECT_EQ(lists.RedoCount(), 0);
  lists.Undoing = true;
  lists.AddRedo(Value(1, "A", "1"));
  lists.AddRedo(Value(1, "A", "2"));
  lists.Undoing = false;
  EXPECT_EQ(lists.RedoCount(), 2);
  lists.Redoing = true;
  // Without this exception the first command a redo records would wipe the redo commands still to
  // be replayed.
  lists.AddUndo(Value(1, "B", "1"), true);  // a redo's own records keep the redo list
  lists.Redoing = false;
  EXPECT_EQ(lists.RedoCount(), 2);
  lists.AddUndo(Value(1, "C", "1"), true);  // a new change empties it
  EXPECT_EQ(lists.RedoCount(), 0);
}

struct DocumentUndo : ::testing::Test {
  TdtpDocument doc;
  TdtpShape* shape = nullptr;
  void SetUp() override {
    doc.ShapeAdd(test::MakeShape(0, 0, 10, 10));
    shape = doc.GetShapes(0);
    // Adding the shape is a change too; its history is cleared so that the counts in the tests
    // start at 0.
    doc.ClearUndo();
  }
};

TEST_F(DocumentUndo, AGroupOfFiveGoesBackInOneStepAndForwardInOrder) {
  std::vector<std::string> order;
  doc.BeginUndo();
  // Records the old values 0, 1, 2, 3, 4. Undo replays them from the last to the first, each time
  // recording the value it replaces: 5, 4, 3, 2, 1. Redo also starts at the end of its list, so it
  // sets 1 up to 5.
  for (int i = 1; i <= 5; ++i) shape->SetDocLeft(static_cast<float>(i));
  doc.EndUndo();
  EXPECT_EQ(doc.UndoCount(), 5);
  doc.Undo();
  EXPECT_FLOAT_EQ(shape->DocLeft(), 0);
  EXPECT_EQ(doc.UndoCount(), 0);
  EXPECT_EQ(doc.RedoCount(), 5);
  // The redo list holds the inverse commands in the order they were made.
  EXPECT_EQ(doc.GetRedos(0)->PropValue, "5");
  EXPECT_EQ(doc.GetRedos(4)->PropValue, "1");
  doc.Redo();
  EXPECT_FLOAT_EQ(shape->DocLeft(), 5);
  EXPECT_EQ(doc.RedoCount(), 0);
  EXPECT_EQ(doc.UndoCount(), 5);
}

TEST_F(DocumentUndo, RedoKeepsWhatIsNotReplayedYetAndANewChangeDropsIt) {
  shape->SetDocLeft(1);
  shape->SetDocTop(2);
  doc.Undo();
  doc.Undo();
  EXPECT_EQ(doc.RedoCount(), 2);
  doc.Redo();
  EXPECT_EQ(doc.RedoCount(), 1);
  EXPECT_FLOAT_EQ(shape->DocLeft(), 1);
  shape->SetMasterAlpha(3);
  EXPECT_EQ(doc.RedoCount(), 0);
}

TEST_F(DocumentUndo, UndoWithNothingToUndoRaisesNoEvent) {
  int events = 0;
  doc.OnShapeChanged = [&](TdtpDocument*, TdtpShape*) { ++events; };
  doc.OnSelectionChanged = [&](TdtpDocument*) { ++events; };
  doc.Undo();
  doc.Redo();
  EXPECT_EQ(events, 0);
}

TEST_F(DocumentUndo, EventsOfAReplayArriveOnceAtItsEnd) {
  doc.BeginUndo();
  shape->SetDocLeft(4);
  shape->SetMasterAlpha(9);
  doc.EndUndo();
  std::vector<TdtpShape*> seen;
  doc.OnShapeChanged = [&](TdtpDocument*, TdtpShape* s) { seen.push_back(s); };
  doc.Undo();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], nullptr);
}

TEST_F(DocumentUndo, DisabledUndoRecordsNothing) {
  doc.DisableUndo();
  EXPECT_FALSE(doc.UndoEnabled());
  shape->SetDocLeft(3);
  doc.EnableUndo();
  EXPECT_EQ(doc.UndoCount(), 0);
  doc.EnableUndo();  // unmatched: the counter stays at 0, undo stays enabled
  EXPECT_TRUE(doc.UndoEnabled());
  shape->SetDocLeft(4);
  EXPECT_EQ(doc.UndoCount(), 1);
  // Turning undo off this way also drops the command already recorded, so the count falls from 1
  // to 0.
  doc.SetUndoEnabled(false);
  EXPECT_EQ(doc.UndoCount(), 0);
  shape->SetDocLeft(5);
  EXPECT_EQ(doc.UndoCount(), 0);
}

// A shape whose replay fails half-way through a group.
class TestThrowingShape : public TdtpShape {
public:
  // Replay sets values by name and so meets this exception, while the direct SetMasterAlpha(7) in
  // the test's setup goes through.
  void SetValueByName(const std::string& name, const std::string& value) override {
    if (name == "MasterAlpha" && value == "7") throw Exception("cannot");
    TdtpShape::SetValueByName(name, value);
  }
};

TEST(DocumentUndoFailure, AFailedReplayRestoresTheBracketsAndKeepsTheRestOfTheGroup) {
  TdtpDocument doc;
  doc.ShapeAdd(std::make_unique<TestThrowingShape>());
  TdtpShape* s = doc.GetShapes(0);
  doc.ClearUndo();
  s->SetMasterAlpha(7);
  doc.BeginUndo();
  s->SetDocLeft(1);
  s->SetMasterAlpha(8);  // records "7"
  s->SetDocTop(2);
  doc.EndUndo();
  // Four commands are stored: one for the first alpha change, then the group of left, alpha "7"
  // and top. Undo starts with top, takes alpha "7" off the list and fails on it, which leaves the
  // first alpha and left.
  EXPECT_THROW(doc.Undo(), Exception);
  // The counters must be back at 0 even after the exception, or later changes would count as part
  // of a bracket that nobody closes.
  EXPECT_EQ(doc.UpdateCount(), 0);
  EXPECT_EQ(doc.UndoGroupCount(), 0);
  EXPECT_TRUE(doc.UndoEnabled());
  EXPECT_FALSE(doc.UndoRunning());
  EXPECT_FLOAT_EQ(s->DocTop(), 0);   // replayed before the failure
  EXPECT_FLOAT_EQ(s->DocLeft(), 1);  // not reached
  EXPECT_EQ(doc.UndoCount(), 2);     // the failed command is gone, the rest stays
}

}  // namespace
}  // namespace orv
