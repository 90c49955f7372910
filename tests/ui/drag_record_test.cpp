/*
 * Covers the text form in which a drag describes itself, and the drag events of a control. Records
 * are written and read back, and a list of near misses must be refused by the parser. The
 * remaining tests use a fixture with a control on a fake host: they assign drag handlers, send
 * events straight to the control's dispatch methods, and look at the answers, the log and what the
 * host recorded.
 */
#include "platform/ui/drag_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "tests/support/fake_host.h"

namespace orv {

using namespace std::string_literals;

TEST(DragRecord, RoundTripsEveryKindAndAwkwardTexts) {
  // The extremes are here on purpose: index -1 and the largest 32-bit value, empty texts, a line
  // break and control characters. The literal in the second path is split because "c" and "a" are
  // hex digits and would otherwise be read as part of the \x99 escape.
  const TDragRecord records[] = {
      {"Document", dikShape, -1, ""},
      {"ImageEnMView1", dikThumbnail, 41, "/home/a/Zdj\xC4\x99" "cia/100% sure\n.jpg"},
      {"Layers", dikLayer, 0, ""},
      {"lvThumbs", dikPage, 2147483647, "tab\there\x7F\x01"},
      {"", dikShape, 3, "%41"},  // a "%" of the text stays a "%"
  };
  for (const TDragRecord& r : records) {
    const std::string bytes = SerializeDragRecord(r);
    // A raw tab would break the rule that control characters are written as escapes.
    EXPECT_EQ(bytes.find('\t'), std::string::npos) << bytes;
    const auto back = ParseDragRecord(bytes);
    ASSERT_TRUE(back.has_value()) << bytes;
    EXPECT_EQ(*back, r) << bytes;
  }
  // Pins the exact bytes. A round trip alone would still pass if writer and reader changed
  // together.
  EXPECT_EQ(SerializeDragRecord({"Doc", dikLayer, 7, "/x"}), "orvelle-drag 1\nsource Doc\nkind layer\nindex 7\nfile /x\n");
}

// Anything may come as these bytes; nothing but the writer's own form is a record.
TEST(DragRecord, RefusesEverythingButTheWrittenForm) {
  const std::string good = "orvelle-drag 1\nsource Doc\nkind shape\nindex 2\nfile \n";
  // The pattern for the cases below must itself be accepted, or they might all be refused for some
  // reason they share.
  ASSERT_TRUE(ParseDragRecord(good).has_value());
  // Most cases differ from the good record in one place. 2147483648 is one above the largest
  // index, and the last source text alone fills MaxDragRecordBytes, so the whole goes over it. The
  // case with a NUL needs the s suffix, without which the string would end at the NUL and test a
  // cut record instead.
  const std::string cases[] = {
      "",
      "Document",                                                        // the old payload: a bare name
      "orvelle-drag 2\nsource Doc\nkind shape\nindex 2\nfile \n",        // another version
      "orvelle-drag 1\nsource Doc\nkind shape\nindex 2\n",               // a key missing
      "orvelle-drag 1\nsource Doc\nkind shape\nindex 2\nfile \nfile /x\n",  // a key twice
      "orvelle-drag 1\nsource Doc\nkind shape\nindex 2\nfile \ncolour red\n",  // an unknown key
      "orvelle-drag 1\nsource Doc\nkind folder\nindex 2\nfile \n",       // an unknown kind
      "orvelle-drag 1\nsource Doc\nkind Shape\nindex 2\nfile \n",
      "orvelle-drag 1\nsource Doc\nkind shape\nindex -2\nfile \n",       // below "none"
      "orvelle-drag 1\nsource Doc\nkind shape\nindex 2147483648\nfile \n",
      "orvelle-drag 1\nsource Doc\nkind shape\nindex +2\nfile \n",
      "orvelle-drag 1\nsource Doc\nkind shape\nindex 2x\nfile \n",
      "orvelle-drag 1\nsource Doc\nkind shape\nindex \nfile \n",
      "orvelle-drag 1\nsource Doc\nkind shape\nindex 99999999999999999999999\nfile \n",
      "orvelle-drag 1\nsource D%0\nkind shape\nindex 2\nfile \n",       // a cut escape
      "orvelle-drag 1\nsource D%G1\nkind shape\nindex 2\nfile \n",
      "orvelle-drag 1\nsource D%00c\nkind shape\nindex 2\nfile \n",     // a NUL in a text
      "orvelle-drag 1\nsource D\roc\nkind shape\nindex 2\nfile \n",     // a raw control character
      "orvelle-drag 1\nsource Doc\nkind shape\nindex 2\nfile %",
      "orvelle-drag 1\nsource Doc\nkind shape\nindex 2\nfile ",          // no final line end
      "orvelle-drag 1\r\nsource Doc\nkind shape\nindex 2\nfile \n",
      "orvelle-drag 1\nsourceDoc\nkind shape\nindex 2\nfile \n",         // no space after the key
      "orvelle-drag 1\nsource Doc\0\nkind shape\nindex 2\nfile \n"s,
      "orvelle-drag 1\nsource " + std::string(MaxDragRecordBytes, 'a') + "\nkind shape\nindex 2\nfile \n",
  };
  // The message is cut to 120 bytes because of the oversized case.
  for (const std::string& c : cases) EXPECT_FALSE(ParseDragRecord(c).has_value()) << c.substr(0, 120);
}

namespace {

// Control is declared before Host because Host is built on a reference to it. Members are
// destroyed in reverse order, so the host detaches while the control still exists.
struct DragFixture : ::testing::Test {
  TControl Control;
  test::FakeControlHost Host{Control, 200, 150};
  std::vector<std::string> Log;
  TDragInfo Files() {
    TDragInfo info;
    info.Files = {"/tmp/a.jpg"};
    info.Point = {12, 34};
    info.Shift = ssShift | ssLeft;
    return info;
  }
};

}  // namespace

TEST_F(DragFixture, TheWindowTakesDropsWhileTheControlHasADragOverHandler) {
  EXPECT_FALSE(Host.AcceptsDropsNow);
  // Assigning the handler has to reach the host by itself, as no other call comes between this and
  // the check.
  Control.OnDragOver = [](TControl*, const TDragInfo&, TDragState, bool& accept) { accept = true; };
  EXPECT_TRUE(Host.AcceptsDropsNow);
  Control.OnDragOver = nullptr;
  EXPECT_FALSE(Host.AcceptsDropsNow);
  // A window attached later hears it at once.
  TControl other;
  // An empty handler is enough: what counts is that there is one, not what it would answer.
  other.OnDragOver = [](TControl*, const TDragInfo&, TDragState, bool&) {};
  test::FakeControlHost late(other);
  EXPECT_TRUE(late.AcceptsDropsNow);
}

TEST_F(DragFixture, DragOverAsksTheHandlerAndRefusesWithoutOne) {
  TDragInfo info = Files();
  EXPECT_FALSE(Control.DispatchDragOver(info, dsDragEnter));  // no handler: refused
  bool answer = false;
  Control.OnDragOver = [&](TControl* sender, const TDragInfo& i, TDragState state, bool& accept) {
    EXPECT_EQ(sender, &Control);
    EXPECT_FALSE(accept);  // a handler that says nothing refuses
    // Logs the state as its number: 0 for enter, 1 for leave, 2 for move.
    Log.push_back(std::to_string(int(state)) + " " + i.Files.at(0) + " " + std::to_string(i.Point.X) +
                  (i.Shift.Contains(ssShift) ? " shift" : ""));
    accept = answer;
  };
  Control.OnDragDrop = [&](TControl*, const TDragInfo& i) { Log.push_back("drop " + i.Files.at(0)); };
  EXPECT_FALSE(Control.DispatchDragOver(info, dsDragEnter));
  answer = true;
  EXPECT_TRUE(Control.DispatchDragOver(info, dsDragMove));
  // The answer is still true here. The handler is told of the leaving, as the log shows, but its
  // answer is not passed on.
  EXPECT_FALSE(Control.DispatchDragOver(info, dsDragLeave));  // leaving takes nothing
  Control.DispatchDragDrop(info);
  EXPECT_EQ(Log, (std::vector<std::string>{"0 /tmp/a.jpg 12 shift", "2 /tmp/a.jpg 12 shift",
                                           "1 /tmp/a.jpg 12 shift", "drop /tmp/a.jpg"}));
  // A disabled control refuses without asking: neither handler may add to the log.
  Control.SetEnabled(false);
  Log.clear();
  EXPECT_FALSE(Control.DispatchDragOver(info, dsDragMove));
  Control.DispatchDragDrop(info);
  EXPECT_TRUE(Log.empty());
}

TEST_F(DragFixture, ADragTheControlStartsCarriesItsName) {
  Control.SetName("pnlPages");
  int started = 0;
  Control.OnStartDrag = [&](TControl*) { ++started; };
  Control.BeginDrag();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(Host.Drags, 1);
  // Nothing here gives the drag a kind, an index or a file, so the record has the control's name
  // and otherwise the defaults: a shape, index -1 and an empty path.
  EXPECT_EQ(Host.DragRecord, (TDragRecord{"pnlPages", dikShape, -1, ""}));
}

}  // namespace orv
