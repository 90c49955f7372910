#include "engine/brackets.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/document.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

using test::MakeShape;

struct Failure : std::runtime_error {
  Failure() : std::runtime_error("work") {}
};

// The message of what f raised, "" when it returned.
std::string RaisedBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(BracketGuards, UpdateEventsWaitForTheOutermostEndAlsoOnFailure) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(0, 0, 1, 1));
  TdtpShape* s = doc.GetShapes(0);
  int changes = 0;
  doc.OnShapeChanged = [&](TdtpDocument*, TdtpShape*) { ++changes; };
  {
    TUpdateBracket outer(doc);
    {
      TUpdateBracket inner(doc);
      s->SetDocLeft(3);
      inner.Close();
    }
    EXPECT_EQ(changes, 0);
    outer.Close();
    EXPECT_EQ(changes, 1);
  }
  EXPECT_EQ(changes, 1);  // closed once only

  EXPECT_EQ(RaisedBy([&] {
              TUpdateBracket update(doc);
              s->SetDocLeft(4);
              throw Failure();
            }),
            "work");
  EXPECT_EQ(doc.UpdateCount(), 0);
  EXPECT_EQ(changes, 2);
}

using TDocumentEnd = void (TdtpDocument::*)();
enum TWayOut { woClose, woException, woEnd };

// Opens a guard, ends its bracket behind its back, and leaves the scope one way.
template <template <class> class Guard> void EndTwice(TdtpDocument& doc, TDocumentEnd end, TWayOut way) {
  Guard<TdtpDocument> guard(doc);
  (doc.*end)();
  if (way == woClose) guard.Close();
  if (way == woException) throw Failure();
}

// A closing call that raises, here because something else ended the bracket: Close()
// passes it on; an exception leaving the scope goes on in its place; a scope left
// without Close() raises nothing.
TEST(BracketGuards, AClosingCallThatRaises) {
  struct Case {
    const char* message;
    void (*leave)(TdtpDocument&, TDocumentEnd, TWayOut);
    TDocumentEnd end;
  } cases[] = {
    {"EndUpdate called more often than BeginUpdate", EndTwice<TUpdateBracket>, &TdtpDocument::EndUpdate},
    {"EndUndo called more often than BeginUndo", EndTwice<TUndoGroup>, &TdtpDocument::EndUndo},
    {"EndPrinting called more often than BeginPrinting", EndTwice<TPrintingBracket>, &TdtpDocument::EndPrinting},
  };
  for (const auto& c : cases) {
    for (TWayOut way : {woClose, woException, woEnd}) {
      const std::string expected = way == woClose ? c.message : way == woException ? "work" : "";
      TdtpDocument doc;
      EXPECT_EQ(RaisedBy([&] { c.leave(doc, c.end, way); }), expected) << c.message << ", way " << way;
      EXPECT_EQ(doc.UpdateCount(), 0) << c.message;
      EXPECT_EQ(doc.UndoGroupCount(), 0) << c.message;
      EXPECT_FALSE(doc.IsPrinting()) << c.message;
    }
  }

  // A handler of an event that the end releases raises through Close() as well.
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(0, 0, 1, 1));
  doc.OnShapeChanged = [](TdtpDocument*, TdtpShape*) { throw std::runtime_error("handler"); };
  EXPECT_EQ(RaisedBy([&] {
              TUpdateBracket g(doc);
              doc.GetShapes(0)->SetDocLeft(2);
              g.Close();
            }),
            "handler");
  EXPECT_EQ(doc.UpdateCount(), 0);
  doc.OnShapeChanged = nullptr;
}

TEST(BracketGuards, AnUndoGroupIsOneStepAndEndsOnFailure) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(0, 0, 1, 1));
  TdtpShape* s = doc.GetShapes(0);
  doc.ClearUndo();
  EXPECT_EQ(RaisedBy([&] {
              TUndoGroup undo(*s);  // a shape's group goes to its document
              EXPECT_EQ(doc.UndoGroupCount(), 1);
              s->SetDocLeft(5);
              s->SetDocTop(6);
              throw Failure();
            }),
            "work");
  EXPECT_EQ(doc.UndoGroupCount(), 0);
  EXPECT_EQ(doc.UpdateCount(), 0);
  doc.Undo();
  EXPECT_EQ(s->DocLeft(), 0);
  EXPECT_EQ(s->DocTop(), 0);

  // Without a document the shape's group is no group at all.
  auto loose = MakeShape(0, 0, 1, 1);
  TUndoGroup undo(*loose);
  undo.Close();
}

TEST(BracketGuards, RecordingWorkingAndPrintingComeBackAfterAFailure) {
  TdtpDocument doc;
  test::FakeControlHost host(doc);
  doc.SetCursor(crArrow);
  EXPECT_EQ(RaisedBy([&] {
              TUndoDisabled outer(doc);
              TUndoDisabled inner(doc);
              TWorkingBracket working(doc, crHourGlass);
              TPrintingBracket printing(doc);
              EXPECT_FALSE(doc.UndoEnabled());
              EXPECT_TRUE(doc.IsWorking());
              EXPECT_TRUE(doc.IsPrinting());
              EXPECT_EQ(host.ShownCursor, crHourGlass);
              throw Failure();
            }),
            "work");
  EXPECT_TRUE(doc.UndoEnabled());
  EXPECT_FALSE(doc.IsWorking());
  EXPECT_FALSE(doc.IsPrinting());
  EXPECT_EQ(host.ShownCursor, crArrow);
}

// An opening call that raises leaves nothing open, so nothing is closed for it.
TEST(BracketGuards, AFailedOpeningClosesNothing) {
  struct Counter {
    std::vector<std::string> log;
    void Begin(bool fail) {
      if (fail) throw Failure();
      log.push_back("begin");
    }
    void End() { log.push_back("end"); }
  } counter;
  using TCounterBracket = TBracket<Counter, &Counter::Begin, &Counter::End>;
  EXPECT_EQ(RaisedBy([&] { TCounterBracket g(counter, true); }), "work");
  EXPECT_TRUE(counter.log.empty());
  { TCounterBracket g(counter, false); }
  EXPECT_EQ(counter.log, (std::vector<std::string>{"begin", "end"}));
}

}  // namespace
}  // namespace orv
