/*
 * Checks the document through its public calls: defaults and setters, the update, undo, printing
 * and working brackets, selection and stacking order, and the page list with its stored streams.
 * Shapes and pages mostly get one-letter names, so an expected order is a short string that
 * PageNames, Order or Stored reads back. EventLog does the same for notifications, collecting them
 * as words in order of arrival. Tests that depend on timers or cursors attach a FakeControlHost
 * first, since its clock and records stand in for a window. Undo tests clear the history after
 * their setup so that the steps counted belong to the operation alone.
 */
#include "engine/document.h"

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/engine/shapes.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/errors.h"
#include "tests/support/fake_host.h"

namespace orv {
namespace {

using test::MakeShape;

using test::ErrorOf;

// What the document reported, in order.
struct EventLog {
  std::vector<std::string> events;
  // The handlers capture this log by address, so it must stay where it is, neither moved nor
  // copied, for as long as the document may report.
  void Attach(TdtpDocument& doc) {
    // A null shape gets its own word because that is how changes held back by a bracket are
    // reported: one event for them all, naming no shape.
    doc.OnShapeChanged = [this](TdtpDocument*, TdtpShape* s) { events.push_back(s ? "shape" : "shape(nil)"); };
    doc.OnSelectionChanged = [this](TdtpDocument*) { events.push_back("selection"); };
    doc.OnFocusShape = [this](TdtpDocument*, TdtpShape*) { events.push_back("focus"); };
    doc.OnPageChanged = [this](TdtpDocument*, TdtpPage*) { events.push_back("page"); };
    doc.OnShapeListChanged = [this](TdtpDocument*) { events.push_back("list"); };
    doc.OnShapeDestroy = [this](TdtpDocument*, TdtpShape*) { events.push_back("destroy"); };
  }
};

TEST(Document, ANewDocumentHasOneCurrentUnmodifiedPage) {
  TdtpDocument doc;
  EXPECT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(doc.CurrentPageIndex(), 0);
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.UndoCount(), 0);
  EXPECT_EQ(doc.RedoCount(), 0);
  EXPECT_FLOAT_EQ(doc.PageWidth(), 210);
  EXPECT_FLOAT_EQ(doc.PageHeight(), 297);
  EXPECT_EQ(doc.Version(), "2.92");
}

TEST(Document, DefaultsAfterCreation) {
  TdtpDocument d;
  EXPECT_TRUE(d.AllowKeyInput());
  EXPECT_FALSE(d.ArchiveDirect());
  EXPECT_FALSE(d.AutoPageUpdate());
  EXPECT_TRUE(d.AutoWidth());
  EXPECT_TRUE(d.AutoDeleteShape());
  EXPECT_EQ(d.Color(), clWindow);
  EXPECT_FALSE(d.DefaultBackgroundTiled());
  EXPECT_EQ(d.DefaultGridColor(), 0xFFFFC0);
  EXPECT_FLOAT_EQ(d.DefaultGridSize(), 5);
  for (float m : {d.DefaultMarginBottom(), d.DefaultMarginLeft(), d.DefaultMarginRight(), d.DefaultMarginTop()})
    EXPECT_FLOAT_EQ(m, 10);
  EXPECT_EQ(d.DefaultPageColor(), 0xFFFFFF);
  EXPECT_FLOAT_EQ(d.DefaultPageHeight(), 297);
  EXPECT_FLOAT_EQ(d.DefaultPageWidth(), 210);
  EXPECT_EQ(d.PageUpdateInterval(), 2000);
  // In dots per millimetre: 150 dpi / 25.4 = 5.905512, the same resolution that RenderDPI gives
  // below in dots per inch.
  EXPECT_FLOAT_EQ(d.PrinterDpm(), 5.905512f);
  EXPECT_EQ(d.PrintQuality(), pqLow);
  EXPECT_FALSE(d.FontEmbedding());
  // Blue is in the high byte of a TColor and red in the low one, so this is red.
  EXPECT_EQ(d.GuideColor(), 0x0000FF);
  EXPECT_TRUE(d.GuidesToFront());
  EXPECT_TRUE(d.GuidesVisible());
  EXPECT_TRUE(d.PagesVisible());
  EXPECT_EQ(d.HandleEdgeColor(), 0);
  EXPECT_EQ(d.HandleColor(), 0xFFFFFF);
  EXPECT_EQ(d.HandlePainter(), hpW2K3Handle);
  EXPECT_EQ(d.HelperMethod(), hmNone);
  EXPECT_EQ(d.HintHidePause(), 2500);
  EXPECT_EQ(d.HintPause(), 500);
  EXPECT_EQ(d.HintShortPause(), 50);
  EXPECT_FLOAT_EQ(d.HitSensitivity(), 1);
  EXPECT_EQ(d.HotZoneScrolling(), hzsNoScroll);
  EXPECT_FALSE(d.IsLoading());
  EXPECT_FALSE(d.IsUndoing());
  EXPECT_FALSE(d.IsRegenerate());
  EXPECT_FALSE(d.IsPrinting());
  EXPECT_EQ(d.Mode(), vmEdit);
  EXPECT_EQ(d.MultiSelectMethod(), msmSimple);
  EXPECT_FALSE(d.OptimizedPrinting());
  EXPECT_TRUE(d.PaintEditBorder());
  EXPECT_EQ(d.Performance(), dpMemoryOverSpeed);
  EXPECT_EQ(d.Quality(), dtpsfLinear);
  EXPECT_FALSE(d.ReadOnly());
  EXPECT_FALSE(d.RenderAtScreenRes());
  EXPECT_NEAR(d.RenderDPI(), 150, 1e-3);
  EXPECT_EQ(d.RulerUnits(), ruMilli);
  EXPECT_EQ(d.RulerTop(), nullptr);
  EXPECT_EQ(d.RulerLeft(), nullptr);
  EXPECT_EQ(d.RulerCorner(), nullptr);
  EXPECT_TRUE(d.ScrollWithMouseWheel());
  EXPECT_TRUE(d.ShowMargins());
  EXPECT_FALSE(d.SilentUpdate());
  EXPECT_TRUE(d.ShowPageShadow());
  EXPECT_FALSE(d.SnapToGrid());
  EXPECT_FALSE(d.SnapToGuides());
  EXPECT_FLOAT_EQ(d.StepAngle(), 0);
  EXPECT_FALSE(d.StoreThumbnails());
  EXPECT_FALSE(d.StoreCache());
  EXPECT_EQ(d.ThumbnailHeight(), 60);
  EXPECT_EQ(d.ThumbnailWidth(), 80);
  EXPECT_TRUE(d.UndoEnabled());
  EXPECT_FALSE(d.UndoPastSave());
  EXPECT_TRUE(d.UseClipboard());
  EXPECT_FALSE(d.UseDocumentBoard());
  EXPECT_FLOAT_EQ(d.WindowLeft(), 0);
  EXPECT_FLOAT_EQ(d.WindowTop(), 0);
  EXPECT_EQ(d.ViewStyle(), vsPrintLayout);
  EXPECT_EQ(d.TransStyle(), tmResizeMode);
  EXPECT_FLOAT_EQ(d.ZoomPercent(), 100);
  EXPECT_EQ(d.CreatedWithVersion(), "2.92");
  EXPECT_EQ(d.SmartHitPoints().size(), 21u);
  EXPECT_EQ(d.GetSmartHitPoints(1), (TPoint{4, 0}));
  EXPECT_EQ(d.GetSmartHitPoints(20), (TPoint{-3, -3}));
  // With 21 points the valid indices are 0 to 20. One past the end yields a zero point instead of
  // an error.
  EXPECT_EQ(d.GetSmartHitPoints(21), (TPoint{}));
}

TEST(Document, PropertyRules) {
  TdtpDocument d;
  // The enum value is the index into this table, so the order must match from pqLow to pqDevice.
  // The entries are 150, 300 and 600 dpi divided by 25.4; pqDevice sets no resolution of its own
  // and gives 0.
  const float dpm[] = {5.905512f, 11.811024f, 23.622047f, 0};
  for (int q = pqLow; q <= pqDevice; ++q) {
    d.SetPrintQuality(static_cast<TPrintQualityType>(q));
    EXPECT_FLOAT_EQ(d.PrinterDpm(), dpm[q]);
  }
  d.SetRenderDPI(300);
  EXPECT_NEAR(d.RenderDPI(), 300, 1e-3);
  // Without AutoWidth a new zoom percentage is ignored, so the value stays at 100.
  d.SetAutoWidth(false);
  d.SetZoomPercent(200);
  EXPECT_FLOAT_EQ(d.ZoomPercent(), 100);
  // DisableUndo outranks the property: setting UndoEnabled to true does not lift it, the matching
  // EnableUndo does.
  d.DisableUndo();
  d.SetUndoEnabled(true);
  EXPECT_FALSE(d.UndoEnabled());
  d.EnableUndo();
  EXPECT_TRUE(d.UndoEnabled());
  d.SetReadOnly(true);
  EXPECT_EQ(d.Mode(), vmBrowse);
  d.SetMode(vmEdit);
  EXPECT_EQ(d.Mode(), vmBrowse);  // no editing while read-only
  // A higher sensitivity rebuilds the list of hit points, here from 21 to 37, so an index or count
  // taken earlier no longer fits.
  d.SetHitSensitivity(2);
  EXPECT_EQ(d.SmartHitPoints().size(), 37u);
  // Turning the clipboard off and on again must not bring old internal contents back.
  d.SetInternalClipboard("x");
  d.SetUseClipboard(false);
  d.SetUseClipboard(true);
  EXPECT_EQ(d.InternalClipboard(), "");
}

TEST(Document, HotZoneTimerComesAndGoesWithTheSetting) {
  TdtpDocument doc;
  test::FakeControlHost host(doc);
  doc.SetHotZoneScrolling(hzsAlways);
  EXPECT_TRUE(doc.HotZoneTimerActive());
  // The count is compared with itself, not with a fixed number, because the host may run other
  // timers. Changing between two scrolling modes must keep the one timer, and hzsNoScroll must
  // remove exactly that one.
  const size_t timers = host.TimerCount();
  doc.SetHotZoneScrolling(hzsWhenMouseDown);
  EXPECT_EQ(host.TimerCount(), timers);
  doc.SetHotZoneScrolling(hzsNoScroll);
  EXPECT_FALSE(doc.HotZoneTimerActive());
  EXPECT_EQ(host.TimerCount(), timers - 1);
}

// A shape that counts the animation ticks it gets.
class TestAnimatedShape : public TdtpShape {
public:
  void Animate() override { ++Ticks; }
  int Ticks = 0;
};

TEST(Document, TheAnimationTickReachesTheShapesOfTheCurrentPage) {
  TdtpDocument doc;
  test::FakeControlHost host(doc);
  auto shape = std::make_unique<TestAnimatedShape>();
  // The pointer is taken before the move, because ShapeAdd takes over ownership and leaves the
  // unique_ptr empty. The page keeps the shape alive for the checks.
  TestAnimatedShape* s = shape.get();
  doc.ShapeAdd(std::move(shape));
  int ticks = 0;
  doc.OnAnimate = [&](TdtpDocument*) { ++ticks; };
  EXPECT_EQ(host.TimerInterval(TdtpDocument::AnimationTimerId), 50u);
  // At 50 ms a tick, 120 ms contain the ticks at 50 and 100, hence two; the third would come at
  // 150.
  host.Advance(120);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(s->Ticks, 2);
}

// ---- brackets ------------------------------------------------------------------------

TEST(DocumentBrackets, UnmatchedEndsRaiseTheirTextAndLeaveTheCounterAtZero) {
  // Each case pairs an end call with a way to read its counter. Printing is read through
  // IsPrinting, turned into 0 or 1.
  struct Case {
    const char* message;
    std::function<void(TdtpDocument&)> end;
    std::function<int(TdtpDocument&)> count;
  } cases[] = {
    {"EndUpdate called more often than BeginUpdate", [](TdtpDocument& d) { d.EndUpdate(); },
     [](TdtpDocument& d) { return d.UpdateCount(); }},
    {"EndUndo called more often than BeginUndo", [](TdtpDocument& d) { d.EndUndo(); },
     [](TdtpDocument& d) { return d.UndoGroupCount(); }},
    {"EndPrinting called more often than BeginPrinting", [](TdtpDocument& d) { d.EndPrinting(); },
     [](TdtpDocument& d) { return d.IsPrinting() ? 1 : 0; }},
  };
  for (const auto& c : cases) {
    // A fresh document for each case keeps one failed end from influencing the next.
    TdtpDocument doc;
    EXPECT_EQ(ErrorOf([&] { c.end(doc); }), c.message);
    EXPECT_EQ(c.count(doc), 0) << c.message;
  }
  // No check for these two, and no counter below 0 either.
  TdtpDocument doc;
  // An unmatched EndWorking is silently accepted. If it took the counter to -1, the BeginWorking
  // below would only bring it back to 0 and IsWorking would stay false.
  doc.EndWorking();
  EXPECT_FALSE(doc.IsWorking());
  doc.BeginWorking(crHourGlass);
  EXPECT_TRUE(doc.IsWorking());
}

TEST(DocumentBrackets, AfterAnUnmatchedEndLaterBracketsStillHoldEventsBack) {
  TdtpDocument doc;
  EventLog log;
  log.Attach(doc);
  // Both failed ends come first on purpose. Had either left its counter at -1, the BeginUndo below
  // would reach just 0 and the two moves would be reported one by one.
  EXPECT_THROW(doc.EndUpdate(), Exception);
  EXPECT_THROW(doc.EndUndo(), Exception);
  doc.BeginUndo();
  doc.ShapeAdd(MakeShape(0, 0, 1, 1));
  doc.GetShapes(0)->SetDocLeft(5);
  doc.GetShapes(0)->SetDocTop(5);
  // The list change is reported at once, even inside the bracket, while the two position changes
  // wait for EndUndo and arrive there as one.
  EXPECT_EQ(log.events, (std::vector<std::string>{"list"}));
  doc.EndUndo();
  EXPECT_EQ(log.events, (std::vector<std::string>{"list", "shape(nil)"}));
  doc.Undo();  // the three records are one group
  EXPECT_EQ(doc.ShapeCount(), 0);
}

TEST(DocumentBrackets, EndUndoWithoutBeginLeavesTheUpdateCountAlone) {
  TdtpDocument doc;
  // The open update has to survive the failing EndUndo. If that call lowered the update count
  // before raising, the EndUpdate at the end would itself be unmatched and throw.
  doc.BeginUpdate();
  EXPECT_THROW(doc.EndUndo(), Exception);
  EXPECT_EQ(doc.UpdateCount(), 1);
  doc.EndUpdate();
}

TEST(DocumentBrackets, HeldBackEventsArriveOnceAtTheOutermostEnd) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(0, 0, 1, 1));
  TdtpShape* s = doc.GetShapes(0);
  // Attached after the shape is added, so that the log starts without a "list" entry.
  EventLog log;
  log.Attach(doc);
  doc.BeginUpdate();
  doc.BeginUpdate();
  s->SetDocLeft(3);
  s->SetSelected(true);
  doc.SetFocusedShape(s);
  s->SetDocTop(3);
  doc.EndUpdate();
  EXPECT_TRUE(log.events.empty());
  doc.EndUpdate();
  // The two moves collapse into one event without a shape. It comes before selection and focus
  // although the second move was made last, so the order here is that of the report, not of the
  // changes.
  EXPECT_EQ(log.events, (std::vector<std::string>{"shape(nil)", "selection", "focus"}));
}

TEST(DocumentBrackets, SilentUpdateReportsNothingAndLeavesModifiedAlone) {
  TdtpDocument doc;
  EventLog log;
  log.Attach(doc);
  doc.SetSilentUpdate(true);
  doc.ShapeAdd(MakeShape(0, 0, 1, 1));
  doc.GetShapes(0)->SetMasterAlpha(1);
  EXPECT_FALSE(doc.Modified());
  TdtpShape* s = doc.GetShapes(0);
  s->SetDocLeft(3);
  s->SetSelected(true);
  doc.SetFocusedShape(s);
  // Adding a page leaves the first one current, so the ShapeDelete that follows still hits the
  // focused shape.
  doc.PageAdd(nullptr);
  doc.ShapeDelete(0);
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(doc.FocusedShape(), nullptr);  // the deleted shape is forgotten all the same
}

TEST(DocumentBrackets, ReferencesToAShapeGoWhenItLeaves) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(0, 0, 1, 1, "a"));
  doc.GetShapes(0)->AddShape(MakeShape(0, 0, 1, 1, "inner"));
  // The hit shape is the inner one while its parent is taken out, so the document must check the
  // whole subtree of a leaving shape and not just the shape itself.
  doc.SetHitShape(doc.GetShapes(0)->GetShapes(0));
  doc.SetEditedShape(doc.GetShapes(0));
  // ShapeExtract hands ownership to the caller, so the shape lives on and can be added again
  // below. The references are dropped all the same.
  std::unique_ptr<TdtpShape> out = doc.ShapeExtract(doc.GetShapes(0));
  EXPECT_EQ(doc.HitShape(), nullptr);
  EXPECT_EQ(doc.EditedShape(), nullptr);
  doc.ShapeAdd(std::move(out));
  doc.SetHitShape(doc.GetShapes(0)->GetShapes(0));
  // Silent mode may suppress events but not this cleanup: ShapeDelete frees the shape, and a kept
  // HitShape would point to freed memory.
  doc.SetSilentUpdate(true);
  doc.ShapeDelete(0);
  EXPECT_EQ(doc.HitShape(), nullptr);
}

TEST(DocumentBrackets, OperationsRefuseWhileWorking) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(0, 0, 1, 1));
  // With a selected shape DeleteSelection would have something to remove, so the unchanged count
  // below shows that the call was refused before it acted.
  doc.GetShapes(0)->SetSelected(true);
  doc.BeginWorking(crHourGlass);
  std::function<void()> operations[] = {
    [&] { doc.Undo(); }, [&] { doc.Redo(); }, [&] { doc.DeleteSelection(); }, [&] { doc.GroupSelection(); },
    [&] { doc.UngroupSelection(); }, [&] { doc.MoveForward(); }, [&] { doc.MoveBackward(); },
  };
  for (auto& op : operations) EXPECT_EQ(ErrorOf(op), "Threading error (working already)");
  EXPECT_EQ(doc.ShapeCount(), 1);
  doc.EndWorking();
  doc.DeleteSelection();
  EXPECT_EQ(doc.ShapeCount(), 0);
}

TEST(DocumentBrackets, WorkingShowsItsCursorUnlessTheApplicationsIsUp) {
  TdtpDocument doc;
  test::FakeControlHost host(doc);
  doc.SetCursor(crArrow);
  doc.BeginWorking(crHourGlass);
  // Working brackets nest: the first EndWorking must keep the hourglass, and the second restores
  // the document's own cursor.
  doc.BeginWorking(crHourGlass);
  EXPECT_EQ(host.ShownCursor, crHourGlass);
  doc.EndWorking();
  EXPECT_EQ(host.ShownCursor, crHourGlass);
  doc.EndWorking();
  EXPECT_EQ(host.ShownCursor, crArrow);
  doc.SetCursor(crZoomIn);
  // Cleared after SetCursor, which may leave a record itself. With crZoomIn set, the working
  // bracket must not touch the cursor, so nothing has to be restored either.
  host.ClearRecords();
  doc.BeginWorking(crHourGlass);
  doc.EndWorking();
  EXPECT_TRUE(host.CursorChanges.empty());
}

// ---- selection and the shape list ----------------------------------------------------

struct ShapeList : ::testing::Test {
  TdtpDocument doc;
  // The first letter becomes the bottom shape. Selecting goes by name, so with a repeated letter
  // the uppermost shape is taken. The history is cleared last so that one Undo reverts just the
  // tested operation.
  void Make(const std::string& names, const std::string& selected) {
    for (char c : names) doc.ShapeAdd(MakeShape(0, 0, 1, 1, std::string(1, c)));
    for (char c : selected) doc.ShapeByName(std::string(1, c))->SetSelected(true);
    doc.ClearUndo();
  }
  std::string Order() {
    std::string s;
    for (int i = 0; i < doc.ShapeCount(); ++i) s += doc.GetShapes(i)->Name();
    return s;
  }
};

TEST_F(ShapeList, MovesThroughTheZOrder) {
  struct Case { const char* names; const char* selected; bool forward; const char* out; } cases[] = {
    {"abcd", "ab", false, "abcd"},  // already at the bottom
    {"abcd", "cd", true, "abcd"},   // already at the top
    {"abcd", "bc", true, "adbc"},   // the unselected one above passes under both
    {"abcd", "bd", false, "badc"},
    {"abcd", "c", false, "acbd"},
  };
  // For "bd" moved backward, b passes under a to give "bacd", then d passes under c to give
  // "badc". In the first two cases the selection already lies at the end, so the order must not
  // change.
  for (const auto& c : cases) {
    // Reset leaves the document without pages, and ShapeAdd adds nothing without a current page,
    // so a page has to be added before Make.
    doc.Reset();
    doc.PageAdd(nullptr);
    Make(c.names, c.selected);
    c.forward ? doc.MoveForward() : doc.MoveBackward();
    EXPECT_EQ(Order(), c.out) << c.names << " " << c.selected;
    doc.Undo();  // one step
    EXPECT_EQ(Order(), c.names) << c.names << " " << c.selected;
  }
}

TEST_F(ShapeList, SelectionQueries) {
  Make("abca", "bc");
  EXPECT_EQ(doc.SelectedCount(), 2);
  // GetSelection counts through the selected shapes in page order, so index 1 is c although c is
  // at 2 in the page. Past the last one it returns null.
  EXPECT_EQ(doc.GetSelection(1)->Name(), "c");
  EXPECT_EQ(doc.GetSelection(2), nullptr);
  EXPECT_EQ(doc.ShapeIndexByName("a"), 3);  // the upper one
  EXPECT_EQ(doc.ShapeByName("z"), nullptr);
  // Shape 0 is not selected, so its lock has no say. One locked shape within the selection is
  // enough to refuse the move.
  doc.GetShapes(0)->AllowMove = false;
  EXPECT_TRUE(doc.SelectionCanMove());
  doc.GetShapes(1)->AllowMove = false;
  EXPECT_FALSE(doc.SelectionCanMove());
  doc.SelectAll();
  EXPECT_EQ(doc.SelectedCount(), 4);
  doc.ToggleShapeSelection(doc.GetShapes(0));
  EXPECT_EQ(doc.SelectedCount(), 3);
  // Toggling a shape back into the selection also gives it the focus.
  doc.ToggleShapeSelection(doc.GetShapes(0));
  EXPECT_EQ(doc.FocusedShape(), doc.GetShapes(0));
  doc.ClearSelection();
  EXPECT_FALSE(doc.HasSelection());
}

TEST_F(ShapeList, DeleteSelectionSkipsShapesThatRefuse) {
  Make("abc", "abc");
  doc.ShapeByName("b")->AllowDelete = false;
  doc.SetFocusedShape(doc.ShapeByName("c"));
  doc.DeleteSelection();
  EXPECT_EQ(Order(), "b");
  EXPECT_EQ(doc.FocusedShape(), nullptr);
}

TEST_F(ShapeList, GroupAndUngroup) {
  test::RegisterTestGroup();
  Make("abcde", "bd");
  doc.ShapeByName("b")->SetDocBounds(10, 10, 10, 10);
  doc.ShapeByName("d")->SetDocBounds(30, 40, 10, 10);
  // Cleared again because setting the bounds above may leave records. The two Undo calls at the
  // end must lead exactly back to the state saved in "before".
  doc.ClearUndo();
  const std::string before = test::DocumentXml(doc);
  doc.GroupSelection();
  ASSERT_EQ(doc.ShapeCount(), 4);
  TdtpShape* group = doc.GetShapes(1);
  EXPECT_EQ(group->ClassName(), "TdtpGroupShape");
  EXPECT_EQ(doc.FocusedShape(), group);
  EXPECT_TRUE(group->Selected());
  // The group's rectangle is the union of its members: b covers 10 to 20 both ways, d covers 30 to
  // 40 across and 40 to 50 down, which gives 10, 10, 40, 50.
  EXPECT_EQ(group->GetDocRect(), (TFloatRect{10, 10, 40, 50}));
  ASSERT_EQ(group->GetShapeCount(), 2);
  EXPECT_EQ(group->GetShapes(0)->Name(), "b");  // page order kept
  // Four shapes but three letters: the group at index 1, where b was, adds none.
  EXPECT_EQ(Order(), "ace");
  const std::string grouped = test::DocumentXml(doc);

  doc.UngroupSelection();
  // The members return at the group's place, side by side, so d now lies below c. The original
  // "abcde" comes back through Undo, not through ungrouping.
  EXPECT_EQ(Order(), "abdce");
  EXPECT_EQ(doc.ShapeByName("d")->GetDocRect(), (TFloatRect{30, 40, 40, 50}));
  EXPECT_TRUE(doc.ShapeByName("d")->AllowSelect());
  EXPECT_TRUE(doc.ShapeByName("d")->Selected());

  doc.Undo();
  // Compared inside EXPECT_TRUE rather than EXPECT_EQ, so that a failure does not print two whole
  // documents.
  EXPECT_TRUE(test::DocumentXml(doc) == grouped);
  doc.Undo();
  EXPECT_TRUE(test::DocumentXml(doc) == before);
}

TEST_F(ShapeList, DocumentCountsAndNoCurrentPage) {
  Make("ab", "");
  doc.PageAdd(nullptr);
  doc.GetPages(1)->AddShape(std::make_unique<TdtpPage>());
  // Shapes a and b on the first page plus the page nested in the second, which counts as a shape
  // too.
  EXPECT_EQ(doc.TotalShapeCount(), 3);
  doc.SetCurrentPageIndex(1);
  EXPECT_EQ(doc.NestedPageCount(), 1);
  doc.SetCurrentPageIndex(7);  // accepted: no current page
  EXPECT_EQ(doc.CurrentPage(), nullptr);
  // Without a current page, shape calls answer with neutral values (-1, null, 0) instead of
  // raising.
  EXPECT_EQ(doc.ShapeAdd(MakeShape(0, 0, 1, 1)), -1);
  EXPECT_EQ(doc.GetShapes(0), nullptr);
  EXPECT_EQ(doc.ShapeCount(), 0);
  EXPECT_FLOAT_EQ(doc.PageWidth(), 0);
}

// ---- pages ---------------------------------------------------------------------------

std::string PageNames(TdtpDocument& doc) {
  std::string s;
  for (int i = 0; i < doc.PageCount(); ++i) s += doc.GetPages(i)->Name();
  return s;
}

void NamePages(TdtpDocument& doc, const std::string& names) {
  // The number of letters sets the page count, so at most 25 letters can be given.
  doc.SetPageCount(static_cast<int>(names.size()));
  for (int i = 0; i < doc.PageCount(); ++i) doc.GetPages(i)->SetName(std::string(1, names[i]));
}

TEST(DocumentPages, PageCountLimits) {
  TdtpDocument doc;
  doc.SetPageCount(3);
  EXPECT_EQ(doc.PageCount(), 3);
  // Counts from 0 to 25 are accepted. A refused count leaves the pages as they were.
  EXPECT_EQ(ErrorOf([&] { doc.SetPageCount(26); }), "Invalid page count");
  EXPECT_EQ(ErrorOf([&] { doc.SetPageCount(-1); }), "Invalid page count");
  EXPECT_EQ(doc.PageCount(), 3);
  doc.SetPageCount(25);
  doc.SetPageCount(0);
  EXPECT_EQ(doc.PageCount(), 0);
  EXPECT_EQ(doc.CurrentPageIndex(), -1);  // not 0: there is no page
  EXPECT_EQ(doc.CurrentPage(), nullptr);
  doc.PageAdd(nullptr);
  EXPECT_EQ(doc.CurrentPageIndex(), 0);  // a page added to a document without one is current
}

TEST(DocumentPages, InsertAndDelete) {
  TdtpDocument doc;
  NamePages(doc, "abc");
  auto page = std::make_unique<TdtpPage>();
  page->SetName("x");
  doc.PageInsert(3, std::move(page));  // at the end: appended
  EXPECT_EQ(PageNames(doc), "abcx");
  EXPECT_EQ(doc.CurrentPageIndex(), 3);
  // Valid positions run from 0 to PageCount, which appends. With four pages now, 4 would still be
  // accepted and 5 is the first to fail.
  EXPECT_EQ(ErrorOf([&] { doc.PageInsert(5, nullptr); }), "Cannot insert a page at that position");
  EXPECT_EQ(ErrorOf([&] { doc.PageInsert(-1, nullptr); }), "Cannot insert a page at that position");

  doc.PageDelete(3);  // the current last page: the previous one becomes current
  EXPECT_EQ(doc.CurrentPageIndex(), 2);
  TdtpPage* c = doc.GetPages(2);
  doc.PageDelete(0);  // a page below the current one: the same page stays current
  EXPECT_EQ(doc.CurrentPage(), c);
  EXPECT_EQ(doc.CurrentPageIndex(), 1);
  // Unlike PageInsert, PageDelete does not raise for an index out of range.
  doc.PageDelete(9);  // ignored
  EXPECT_EQ(PageNames(doc), "bc");
}

TEST(DocumentPages, MoveAndCopy) {
  // For a move, the target is the page's final index: 0 to 2 turns "abc" into "bca". Targets out
  // of range are pulled to the nearest end, so 9 means last and -5 first. A source that does not
  // exist, as in copy 7, changes nothing.
  struct Case { const char* op; int a, b; const char* out; } cases[] = {
    {"move", 0, 2, "bca"}, {"move", 2, 0, "cab"}, {"move", 1, 9, "acb"}, {"move", 1, 1, "abc"},
    {"copy", 0, 0, "aabc"},   // a target at the index goes after the page
    {"copy", 2, 0, "cabc"}, {"copy", 1, -5, "babc"}, {"copy", 0, 9, "abca"}, {"copy", 7, 0, "abc"},
  };
  for (const auto& c : cases) {
    TdtpDocument doc;
    NamePages(doc, "abc");
    if (std::string(c.op) == "move")
      doc.PageMove(c.a, c.b);
    else
      doc.PageCopy(c.a, c.b);
    EXPECT_EQ(PageNames(doc), c.out) << c.op << " " << c.a << " " << c.b;
  }
}

TEST(DocumentPages, ExtractKeepsThePageAlive) {
  TdtpDocument doc;
  NamePages(doc, "abc");
  doc.SetCurrentPageIndex(2);
  std::unique_ptr<TdtpPage> b = doc.PageExtract(1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Name(), "b");
  // The extracted page still points to the document. Declared after it, b is destroyed first,
  // while that pointer is still good.
  EXPECT_EQ(b->Document(), &doc);
  EXPECT_EQ(doc.CurrentPage()->Name(), "c");
  EXPECT_EQ(doc.PageExtract(5), nullptr);
}

// Stored page parts carry their page's letter, so that a renumbering shows.
struct StoredPages : ::testing::Test {
  TdtpDocument doc;
  void SetUp() override {
    NamePages(doc, "abc");
    // Stream numbers start at 1 and page indices at 0, so page index 0 belongs to stream 1. Pages
    // get small letters and thumbnails capitals, which shows if the two kinds are ever mixed up.
    for (int n = 1; n <= 3; ++n) {
      Put(TdtpDocument::PageStreamName(n), std::string(1, static_cast<char>('a' + n - 1)));
      Put(TdtpDocument::ThumbStreamName(n), std::string(1, static_cast<char>('A' + n - 1)));
    }
  }
  void Put(const std::string& name, const std::string& bytes) {
    TStringStream s(bytes);
    doc.Storage()->WriteStream(name, s);
  }
  // "Page0001.xml".. as their letters, '-' for a missing stream.
  std::string Stored(int count, bool thumbs = false) {
    std::string out;
    for (int n = 1; n <= count; ++n) {
      const std::string name = thumbs ? TdtpDocument::ThumbStreamName(n) : TdtpDocument::PageStreamName(n);
      if (!doc.Storage()->StreamExists(name)) {
        out += '-';
        continue;
      }
      TMemoryStream m;
      doc.Storage()->ReadStream(name, m);
      // The first byte is enough, as each stream written by SetUp holds a single letter.
      out += static_cast<char>(m.Bytes().at(0));
    }
    return out;
  }
};

TEST_F(StoredPages, StreamsFollowThePages) {
  EXPECT_EQ(TdtpDocument::PageStreamName(1), "Page0001.xml");
  EXPECT_EQ(TdtpDocument::ThumbStreamName(12), "Thumb0012.bmp");
  // The new page has nothing stored, which leaves a gap at number 2, while b and c move up to 3
  // and 4.
  doc.PageInsert(1, nullptr);
  EXPECT_EQ(Stored(4), "a-bc");
  EXPECT_EQ(Stored(4, true), "A-BC");
  // The streams of a are removed and the rest move down by one: the blank page is now number 1, b
  // is 2, c is 3, and number 4 must be gone.
  doc.PageDelete(0);
  EXPECT_EQ(Stored(4), "-bc-");
  EXPECT_EQ(Stored(4, true), "-BC-");
  doc.PageMove(2, 0);  // c to the front; its streams go with it, nothing is read or written
  // The literals join to "cb". The empty one in the middle marks the place of the unnamed page.
  EXPECT_EQ(PageNames(doc), "c" "" "b");
  EXPECT_EQ(Stored(3), "c-b");
  EXPECT_EQ(Stored(3, true), "C-B");
}

TEST_F(StoredPages, AStaleStreamUnderTheNewNumberDoesNotShadowTheMovedOne) {
  Put(TdtpDocument::PageStreamName(4), "z");
  // Every page moves up by one, so c lands on number 4, where "z" is already stored, and must
  // replace it. Number 1 stays empty because the new page was never saved.
  doc.PageInsert(0, nullptr);
  EXPECT_EQ(Stored(4), "-abc");
}

TEST_F(StoredPages, APageNotReadYetIsReadWhenItBecomesCurrent) {
  TdtpPage source;
  source.AddShape(MakeShape(1, 2, 3, 4, "inside"));
  TNativeXml xml("PageK");
  source.WriteShapeXml(xml.Root());
  // Replaces the single letter from SetUp, which could not be read as a page, with real page XML
  // for page index 1.
  Put(TdtpDocument::PageStreamName(2), xml.WriteToString());
  // Marking the page as not loaded makes the document read the stream on the page change. The
  // history is cleared first, so any record found afterwards would come from that reading.
  doc.GetPages(1)->SetIsLoaded(false);
  doc.ClearUndo();
  doc.SetCurrentPageIndex(1);
  EXPECT_TRUE(doc.CurrentPage()->IsLoaded());
  ASSERT_EQ(doc.ShapeCount(), 1);
  EXPECT_EQ(doc.GetShapes(0)->Name(), "inside");
  EXPECT_EQ(doc.UndoCount(), 0);  // reading is not an edit
}

TEST(DocumentPages, CurrentPageEventsAndDefaults) {
  TdtpDocument doc;
  doc.PageAdd(nullptr);
  std::vector<TdtpPage*> changed;
  doc.OnPageChanged = [&](TdtpDocument*, TdtpPage* p) { changed.push_back(p); };
  doc.SetCurrentPageIndex(1);
  // One page change raises two events, first for the page being left and then for the new one.
  EXPECT_EQ(changed, (std::vector<TdtpPage*>{doc.GetPages(0), doc.GetPages(1)}));
  // New defaults reach pages that already exist, not just those added later.
  doc.SetDefaultPageHeight(100);
  EXPECT_FLOAT_EQ(doc.GetPages(0)->PageHeight(), 100);
  doc.GetPages(0)->SetThumbnailDirty(false);
  doc.SetDefaultPageColor(0x00FF00);
  EXPECT_TRUE(doc.GetPages(0)->ThumbnailDirty());
  // Clearing the document's flag clears the pages' flags too, so the ones seen below come from the
  // thumbnail width.
  doc.SetModified(false);
  EXPECT_FALSE(doc.GetPages(0)->Modified());
  doc.SetThumbnailWidth(100);  // every page is written again at the next save
  EXPECT_TRUE(doc.GetPages(0)->Modified());
  EXPECT_TRUE(doc.GetPages(1)->Modified());
}

TEST(DocumentPages, ResetLeavesNoPagesAndTheDefaults) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(0, 0, 1, 1));
  doc.SetDefaultGridSize(9);
  doc.SetStoreCache(false);
  doc.Reset();
  EXPECT_EQ(doc.PageCount(), 0);
  EXPECT_EQ(doc.CurrentPageIndex(), -1);
  EXPECT_EQ(doc.UndoCount(), 0);
  EXPECT_FLOAT_EQ(doc.DefaultGridSize(), 5);
  // Reset is not the same as a new document: StoreCache is false after creation but true here,
  // although it was just set to false. The page list is empty instead of holding one page, and the
  // document counts as modified.
  EXPECT_TRUE(doc.StoreCache());
  EXPECT_TRUE(doc.Modified());
}

}  // namespace
}  // namespace orv
