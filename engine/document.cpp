// The document's model: brackets, events, selection and focus, the current page's
// shape list, life cycle and undo replay.
#include "engine/document.h"

#include <algorithm>
#include <cmath>

#include "engine/app_services.h"
#include "engine/brackets.h"
#include "engine/interaction/interaction.h"
#include "engine/shape_grouping.h"
#include "engine/shape_registry.h"
#include "platform/ui/time_source.h"
#include "platform/xml/xml.h"

namespace orv {

TdtpDocument::TdtpDocument()
    : FStorage(std::make_unique<TsdStorage>()),
      FDefaultBackground(std::make_unique<TdtpBitmapResource>()),
      FInteraction(std::make_unique<TdtpInteraction>(*this)) {
  // Set before the callback below is attached, so that this step cannot raise a change.
  FDefaultBackground->SetDocument(this);
  // A new default background shows on every page that has none of its own.
  FDefaultBackground->OnChanged = [this](TdtpResource*) {
    DoDocumentChanged();
    MarkDefaultThumbnailsDirty();
    Invalidate();
  };
  SetDragKind(dkDrag);
  // The order matters from here on: SetDefaults switches undo on and marks the document modified,
  // the first page then goes in with recording disabled so that it is no undo step, and the last
  // call makes a new document start unmodified.
  SetDefaults();
  DisableUndo();
  PageAdd(nullptr);
  EnableUndo();
  SetModified(false);
}

// The rulers are let go first, then the undo list and the raw shape pointers, and the pages last.
// Clearing the pages in the body, rather than leaving them to member destruction, keeps the undo
// list, the interaction and the storage alive while the shapes go.
TdtpDocument::~TdtpDocument() {
  ReleaseRuler(FRulerTop);
  ReleaseRuler(FRulerLeft);
  ReleaseRuler(FRulerCorner);
  FRulerTop = FRulerLeft = nullptr;
  FRulerCorner = nullptr;
  FRulerPage = nullptr;
  FSilentUpdate = true;  // nothing is reported while the pages go
  FUndo.Clear();
  FFocusedShape = nullptr;
  FInteraction->SetHitShape(nullptr);
  FInteraction->SetEditedShape(nullptr);
  FPages.clear();
}

void TdtpDocument::HostChanged() {
  TsdBufferScrollbox::HostChanged();
  FInteraction->HostChanged();
  if (Host()) {
    StartTimer(AnimationTimerId, 50);
    // A hot zone timer asked for before there was a window can only be started now.
    if (FHotZoneTimer) StartTimer(HotZoneTimerId, 50);
    {
      // Fitting the zoom to a new window is no step of the user's, so it must not land in the undo
      // list.
      TUndoDisabled disabled(*this);
      ZoomToWidth();
      disabled.Close();
    }
    DoPageChanged(CurrentPage());
  }
}

// ---- brackets --------------------------------------------------------------------

void TdtpDocument::BeginUpdate() { ++FUpdateCount; }

// Delivers what the outermost bracket held back, each kind of event once. Ten shapes changed
// inside a bracket give one OnShapeChanged with nullptr, as no single shape stands for them all.
// Each flag is cleared before its event, so a handler that opens and closes a bracket of its own
// does not raise the same event again.
void TdtpDocument::EndUpdate() {
  --FUpdateCount;
  if (FUpdateCount == 0) {
    if (FPendingShapeChanged) {
      FPendingShapeChanged = false;
      if (OnShapeChanged) OnShapeChanged(this, nullptr);
    }
    if (FPendingSelectionChanged) {
      FPendingSelectionChanged = false;
      if (OnSelectionChanged) OnSelectionChanged(this);
    }
    if (FPendingFocus) {
      FPendingFocus = false;
      // The focus is read now and not remembered from the change, so only the last of several
      // focus changes is reported.
      if (OnFocusShape) OnFocusShape(this, FocusedShape());
    }
  }
  if (FUpdateCount < 0) {
    // Left at 0, so that later brackets still hold events back.
    FUpdateCount = 0;
    throw EDocumentError("EndUpdate called more often than BeginUpdate");
  }
}

void TdtpDocument::BeginUndo() {
  FUndo.BeginGroup();
  BeginUpdate();
}

void TdtpDocument::EndUndo() {
  // The group closes before the update bracket, so the events EndUpdate delivers come after this
  // level's group has ended. On a surplus call the throw comes before EndUpdate, which leaves
  // another caller's bracket untouched.
  if (!FUndo.EndGroup()) throw EDocumentError("EndUndo called more often than BeginUndo");
  EndUpdate();
}

void TdtpDocument::EndPrinting() {
  if (--FPrintingCount < 0) {
    FPrintingCount = 0;
    throw EDocumentError("EndPrinting called more often than BeginPrinting");
  }
}

void TdtpDocument::BeginWorking(TCursor cursor) {
  // Calls may nest: each shows its own cursor, and only the outermost EndWorking brings back the
  // control's.
  ChangeCursor(cursor);
  ++FWorkingCount;
}

void TdtpDocument::EndWorking() {
  // A surplus call is ignored here, unlike in EndUpdate and EndPrinting, which throw.
  if (FWorkingCount <= 0) {
    FWorkingCount = 0;
    return;
  }
  if (--FWorkingCount == 0) ChangeCursor(Cursor());
}

void TdtpDocument::CheckNotWorking() const {
  if (IsWorking()) throw EDocumentError("Threading error (working already)");
}

void TdtpDocument::ChangeCursor(TCursor cursor) {
  if (AppServices().IsApplicationCursor(Cursor())) return;
  ChangeScreenCursor(cursor);
}

// ---- events ----------------------------------------------------------------------

void TdtpDocument::DoDocumentChanged() {
  // Silent mode also leaves the modified flag alone. An update bracket does not hold this event
  // back; it is raised at once for each change.
  if (FSilentUpdate) return;
  SetModified(true);
  if (OnDocumentChanged) OnDocumentChanged(this);
}

void TdtpDocument::DoShapeChanged(TdtpShape* shape) {
  if (FSilentUpdate) return;
  // Set even inside a bracket: only the event waits, not the modified state.
  SetModified(true);
  if (FUpdateCount > 0) {
    FPendingShapeChanged = true;
    return;
  }
  FPendingShapeChanged = false;
  if (OnShapeChanged) OnShapeChanged(this, shape);
}

void TdtpDocument::DoSelectionChanged() {
  if (FSilentUpdate) return;
  if (FUpdateCount > 0) {
    FPendingSelectionChanged = true;
    return;
  }
  FPendingSelectionChanged = false;
  if (OnSelectionChanged) OnSelectionChanged(this);
}

void TdtpDocument::DoFocusShape(TdtpShape* shape) {
  if (FSilentUpdate) return;
  if (FUpdateCount > 0) {
    FPendingFocus = true;
    return;
  }
  if (OnFocusShape) OnFocusShape(this, shape);
  FPendingFocus = false;
}

void TdtpDocument::DoPageChanged(TdtpPage* page) {
  if (FSilentUpdate) return;
  if (OnPageChanged) OnPageChanged(this, page);
}

void TdtpDocument::DoShapeDestroy(TdtpShape* shape) {
  // The references go also in silent mode: they must never outlive the shape.
  if (shape && shape->HoldsShape(FFocusedShape)) {
    if (FSilentUpdate)
      FFocusedShape = nullptr;
    else
      SetFocusedShape(nullptr);
  }
  ForgetShape(shape);
  if (shape == FLastCopyPage) FLastCopyPage = nullptr;
  if (shape == FRulerPage) {
    // The page that takes the rulers' input is going: nothing may call it any more.
    for (TdtpRsRuler* r : {FRulerLeft, FRulerTop})
      if (r) r->OnRulerMessage = nullptr;
    FRulerPage = nullptr;
  }
  if (FSilentUpdate) return;
  // Raised last, when the document's own references are gone, so a handler cannot reach the dying
  // shape through the focus.
  if (OnShapeDestroy) OnShapeDestroy(this, shape);
}

void TdtpDocument::DoShapeListChanged() {
  if (FSilentUpdate) return;
  if (OnShapeListChanged) OnShapeListChanged(this);
}

void TdtpDocument::DoShapeEditClosed(TdtpShape* shape) {
  if (FSilentUpdate) return;
  if (OnShapeEditClosed) OnShapeEditClosed(this, shape);
}

void TdtpDocument::DoShapeInsertClosed(TdtpShape* shape) {
  if (FSilentUpdate) return;
  if (OnShapeInsertClosed) OnShapeInsertClosed(this, shape);
}

void TdtpDocument::DoPaintBackground(TCanvas* canvas, const TDeviceContext& device, const TRect& pageRect) {
  // Painting changes nothing in the document, so silent mode does not suppress this event or the
  // foreground one.
  if (OnPaintBackground) OnPaintBackground(this, canvas, device, pageRect);
}

void TdtpDocument::DoPaintForeground(TCanvas* canvas, const TDeviceContext& device, const TRect& pageRect) {
  if (OnPaintForeground) OnPaintForeground(this, canvas, device, pageRect);
}

void TdtpDocument::DoProgress(TdtpProgressType type, int count, int total, float percent) {
  // Stored before the event, so the progress can also be read when no handler is set.
  FProgressCount = count;
  FProgressTotal = total;
  if (OnProgress) OnProgress(this, type, count, total, percent);
}

void TdtpDocument::DoShapeLoadAdditionalInfo(TdtpShape* shape, TXmlNode node) {
  if (OnShapeLoadAdditionalInfo) OnShapeLoadAdditionalInfo(this, shape, node);
}

void TdtpDocument::DoShapeSaveAdditionalInfo(TdtpShape* shape, TXmlNode node) {
  if (OnShapesaveAdditionalInfo) OnShapesaveAdditionalInfo(this, shape, node);
}

// ---- selection and focus ----------------------------------------------------------

int TdtpDocument::ShapeCount() const {
  // Without a current page the count is 0, which lets the loops over the shapes run without a
  // check of their own.
  const TdtpPage* page = CurrentPage();
  return page ? page->GetShapeCount() : 0;
}

TdtpShape* TdtpDocument::GetShapes(int index) const {
  const TdtpPage* page = CurrentPage();
  return page ? page->GetShapes(index) : nullptr;
}

int TdtpDocument::SelectedCount() const {
  int n = 0;
  for (int i = 0; i < ShapeCount(); ++i)
    if (GetShapes(i)->Selected()) ++n;
  return n;
}

// Counts down over selected shapes only. With shapes 1 and 4 selected, index 1 drops to 0 at shape
// 1 and matches at shape 4. A negative index or one past the last selected shape gives nullptr.
TdtpShape* TdtpDocument::GetSelection(int index) const {
  for (int i = 0; i < ShapeCount(); ++i) {
    TdtpShape* s = GetShapes(i);
    if (s->Selected() && index-- == 0) return s;
  }
  return nullptr;
}

void TdtpDocument::ClearSelection() {
  // The bracket joins the selection changes of all shapes into a single OnSelectionChanged.
  TUpdateBracket update(*this);
  for (int i = 0; i < ShapeCount(); ++i) GetShapes(i)->SetSelected(false);
  update.Close();
}

void TdtpDocument::SelectAll() {
  TUpdateBracket update(*this);
  for (int i = 0; i < ShapeCount(); ++i) GetShapes(i)->SetSelected(true);
  update.Close();
}

void TdtpDocument::ToggleShapeSelection(TdtpShape* shape) {
  if (FSilentUpdate || !shape) return;
  shape->SetSelected(!shape->Selected());
  // Only selecting takes the focus; a shape that is deselected keeps it if it had it.
  if (shape->Selected()) SetFocusedShape(shape);
}

// The stored pointer may belong to a page that is not current. It is then reported as nullptr but
// kept, so the focus shows again when its page becomes current.
TdtpShape* TdtpDocument::FocusedShape() const {
  const TdtpPage* page = CurrentPage();
  return page && FFocusedShape && page->IndexOfShape(FFocusedShape) >= 0 ? FFocusedShape : nullptr;
}

void TdtpDocument::SetFocusedShape(TdtpShape* shape) {
  if (shape == FFocusedShape) return;
  // Stored before the event, so a handler that asks for the focus gets the new shape.
  FFocusedShape = shape;
  DoFocusShape(shape);
}

bool TdtpDocument::SelectionCanMove() const {
  for (int i = 0; i < ShapeCount(); ++i) {
    const TdtpShape* s = GetShapes(i);
    // One selected shape that may not move holds the whole selection; an empty selection counts as
    // movable.
    if (s->Selected() && !s->AllowMove) return false;
  }
  return true;
}

// ---- shape list of the current page ----------------------------------------------

int TdtpDocument::ShapeAdd(std::unique_ptr<TdtpShape> shape) {
  // Without a current page the result stays -1 and the shape is destroyed with the parameter. The
  // list event is raised either way.
  int index = -1;
  if (TdtpPage* page = CurrentPage()) index = page->AddShape(std::move(shape));
  DoShapeListChanged();
  return index;
}

void TdtpDocument::ShapeInsert(int index, std::unique_ptr<TdtpShape> shape) {
  if (TdtpPage* page = CurrentPage()) page->InsertShape(index, std::move(shape));
  DoShapeListChanged();
}

void TdtpDocument::ShapeDelete(int index) {
  if (TdtpPage* page = CurrentPage()) {
    if (TdtpShape* s = page->GetShapes(index)) {
      // Focus and hit shape are dropped while the shape still exists, since the page destroys it
      // below.
      if (s == FFocusedShape) SetFocusedShape(nullptr);
      if (s == HitShape()) SetHitShape(nullptr);
    }
    page->DeleteShape(index);
  }
  DoShapeListChanged();
}

int TdtpDocument::ShapeRemove(TdtpShape* shape) {
  int index = -1;
  if (TdtpPage* page = CurrentPage()) index = page->RemoveShape(shape);
  DoShapeListChanged();
  return index;
}

std::unique_ptr<TdtpShape> TdtpDocument::ShapeExtract(TdtpShape* shape) {
  // Ownership passes to the caller; nullptr comes back when there is no current page.
  std::unique_ptr<TdtpShape> out;
  if (TdtpPage* page = CurrentPage()) out = page->ExtractShape(shape);
  DoShapeListChanged();
  return out;
}

void TdtpDocument::ShapeExchange(int index1, int index2) {
  if (TdtpPage* page = CurrentPage()) page->ExchangeShapes(index1, index2);
  DoShapeListChanged();
}

TdtpShape* TdtpDocument::ShapeByName(const std::string& name) const {
  // Searched from the end, so the topmost of several shapes with one name is found.
  // ShapeIndexByName goes the same way and agrees with it.
  for (int i = ShapeCount() - 1; i >= 0; --i)
    if (GetShapes(i)->GetName() == name) return GetShapes(i);
  return nullptr;
}

int TdtpDocument::ShapeIndexByName(const std::string& name) const {
  for (int i = ShapeCount() - 1; i >= 0; --i)
    if (GetShapes(i)->GetName() == name) return i;
  return -1;
}

int TdtpDocument::TotalShapeCount() const {
  int n = 0;
  for (const auto& page : FPages) n += page->GetShapeCount();
  return n;
}

int TdtpDocument::NestedPageCount() const {
  int n = 0;
  // Counts pages placed as shapes directly on the current page, not those nested deeper.
  for (int i = 0; i < ShapeCount(); ++i)
    if (dynamic_cast<TdtpPage*>(GetShapes(i))) ++n;
  return n;
}

void TdtpDocument::DeleteSelection() {
  CheckNotWorking();
  TUpdateBracket update(*this);
  // Backward, so that a deletion does not shift the indexes still to be visited. Selected shapes
  // that do not allow deletion stay.
  for (int i = ShapeCount() - 1; i >= 0; --i) {
    TdtpShape* s = GetShapes(i);
    if (s && s->Selected() && s->AllowDelete) ShapeDelete(i);
  }
  update.Close();
}

// One undo step per move: the exchanges are recorded, so that the kind-1 records that
// address children by index still find the right ones.
void TdtpDocument::MoveBackward(TShapeTest pinned) {
  CheckNotWorking();
  const auto free = [pinned](const TdtpShape* s) { return !pinned || !pinned(*s); };
  TUndoGroup undo(*this);
  // Walking upward moves each selected shape down by one place at most, as an exchanged shape ends
  // up behind the loop. With B and C selected, A B C becomes B A C and then B C A: a selected run
  // keeps its order. A pinned shape neither moves nor is passed.
  for (int i = 1; i < ShapeCount(); ++i) {
    const TdtpShape *below = GetShapes(i - 1), *s = GetShapes(i);
    if (!below->Selected() && s->Selected() && free(below) && free(s)) ShapeExchange(i - 1, i);
  }
  undo.Close();
}

void TdtpDocument::MoveForward(TShapeTest pinned) {
  CheckNotWorking();
  const auto free = [pinned](const TdtpShape* s) { return !pinned || !pinned(*s); };
  TUndoGroup undo(*this);
  // The mirror of MoveBackward, so it walks downward: with A and B selected, A B C becomes A C B
  // and then C A B.
  for (int i = ShapeCount() - 2; i >= 0; --i) {
    const TdtpShape *above = GetShapes(i + 1), *s = GetShapes(i);
    if (!above->Selected() && s->Selected() && free(above) && free(s)) ShapeExchange(i + 1, i);
  }
  undo.Close();
}

void TdtpDocument::GroupSelection() {
  CheckNotWorking();
  if (!HasSelection()) return;
  TUndoGroup undo(*this);
  // The selection check above is what guarantees that this search ends.
  int first = 0;
  while (!GetShapes(first)->Selected()) ++first;
  std::unique_ptr<TdtpShape> created = CreateShapeOfClass("TdtpGroupShape");
  // The plain pointer is taken before ownership goes to the page, as the group is still needed
  // afterwards.
  TdtpShape* group = created.get();
  // Inserted at the place of the lowest selected shape, which moves that shape and all above it up
  // by one.
  ShapeInsert(first, std::move(created));
  GroupSelectedShapes(*group);
  undo.Close();
  // Outside the undo group, so the focus goes to a group that is already filled and recorded.
  SetFocusedShape(group);
}

void TdtpDocument::UngroupSelection() {
  CheckNotWorking();
  TUndoGroup undo(*this);
  for (int i = ShapeCount() - 1; i >= 0; --i) {
    TdtpShape* group = GetShapes(i);
    // The class name has to match exactly, so a selected shape of a derived class is left as it
    // is.
    if (!group || !group->Selected() || group->ClassName() != "TdtpGroupShape") continue;
    UngroupShape(*group);
    // The index is looked up again because ungrouping can change the page's list, and i may no
    // longer be the group's place.
    ShapeDelete(CurrentPage()->IndexOfShape(group));
  }
  undo.Close();
}

// ---- life cycle ------------------------------------------------------------------

void TdtpDocument::RebuildSmartHitPoints() {
  // Builds the offsets tried around the pointer: the centre, a cross from the outermost pixel
  // inward, and four diagonal points at about the same distance as the cross's ends (0.71 is near
  // the cosine of 45 degrees). A sensitivity of 1 gives r = 4 and e = 3, so 21 points; very small
  // sensitivities stop at r = 2 and e = 1.
  const int r = std::max(2, static_cast<int>(std::nearbyint(4 * FHitSensitivity)));
  const int e = static_cast<int>(std::nearbyint(0.71 * r));
  FSmartHitPoints.clear();
  FSmartHitPoints.push_back({0, 0});
  for (int d = r; d >= 1; --d) {
    FSmartHitPoints.push_back({d, 0});
    FSmartHitPoints.push_back({-d, 0});
    FSmartHitPoints.push_back({0, d});
    FSmartHitPoints.push_back({0, -d});
  }
  FSmartHitPoints.push_back({e, e});
  FSmartHitPoints.push_back({-e, e});
  FSmartHitPoints.push_back({e, -e});
  FSmartHitPoints.push_back({-e, -e});
}

TPoint TdtpDocument::GetSmartHitPoints(int index) const {
  return index >= 0 && index < static_cast<int>(FSmartHitPoints.size()) ? FSmartHitPoints[index] : TPoint{};
}

// Most values are written straight to the fields, without events or a repaint, so it suits
// construction, where no listener is attached yet.
void TdtpDocument::SetDefaults() {
  FAllowKeyInput = true;
  FArchiveDirect = false;
  FAutoPageUpdate = false;
  FAutoWidth = true;
  FAutoDeleteShape = true;
  SetColor(clWindow);
  FDefaultBackgroundTiled = false;
  FDefaultGridColor = 0xFFFFC0;
  FDefaultGridSize = 5;
  FDefaultMarginBottom = FDefaultMarginLeft = FDefaultMarginRight = FDefaultMarginTop = 10;
  FDefaultPageColor = 0xFFFFFF;
  FDefaultPageHeight = 297;
  FDefaultPageWidth = 210;
  FPageUpdateInterval = 2000;
  FPrintQuality = pqLow;
  FFontEmbedding = false;
  FGuideColor = 0x0000FF;
  FGuidesToFront = FGuidesVisible = FPagesVisible = true;
  FHandleEdgeColor = 0;
  FHandleColor = 0xFFFFFF;
  FHandlePainter = hpW2K3Handle;
  FHelperMethod = hmNone;
  FHintHidePause = 2500;
  FHintPause = 500;
  FHintShortPause = 50;
  FHitSensitivity = 1.0f;
  // Goes through the setter, unlike its neighbours, so that more than the stored value follows.
  SetHotZoneScrolling(hzsNoScroll);
  FIsUndoing = FIsRegenerate = false;
  FMode = vmEdit;
  FMultiSelectMethod = msmSimple;
  FOptimizedPrinting = false;
  FPaintEditBorder = true;
  FPerformance = dpMemoryOverSpeed;
  FQuality = dtpsfLinear;
  FReadOnly = false;
  FRenderAtScreenRes = false;
  FRenderDpm = FScreenDpm = DefaultDpm;
  FRulerUnits = ruMilli;
  FScrollWithMouseWheel = true;
  FShowMargins = true;
  FSilentUpdate = false;
  FShowPageShadow = true;
  FSnapToGrid = FSnapToGuides = false;
  FStepAngle = 0;
  FStoreThumbnails = FStoreCache = false;
  FThumbnailHeight = 60;
  FThumbnailWidth = 80;
  FUndoEnabled = true;
  FUndoPastSave = false;
  FUseClipboard = true;
  FUseDocumentBoard = false;
  FWindowLeft = FWindowTop = 0;
  FViewStyle = vsPrintLayout;
  FTransStyle = tmResizeMode;
  FZoomPercent = 100;
  FModified = true;
  FCreatedWithVersion = FModifiedWithVersion = VersionText;
  // Has to come after FHitSensitivity is set, as the points are computed from it.
  RebuildSmartHitPoints();
}

void TdtpDocument::Clear() {
  // The references to each page are dropped while it still exists; FPages frees the pages only
  // after the loop.
  for (auto& page : FPages) {
    page->FreeShapes();
    DoShapeDestroy(page.get());
  }
  FPages.clear();
  FFontManager->Clear();
  // Leaves the document without any page, so a caller that needs one has to add it.
  FCurrentPageIndex = -1;
  FLastCopyPage = nullptr;
  // Recorded commands address shapes by id, and those shapes are gone.
  ClearUndo();
  if (FStorage) FStorage->Clear();
  FDefaultBackground->Clear();
  FModifiedWithVersion = VersionText;
}

void TdtpDocument::ClearContents() {
  // The pages, the current index and the fonts stay; only what lies on the pages goes, and with it
  // the undo steps and stored resources.
  for (auto& page : FPages) page->DeleteShapes();
  FLastCopyPage = nullptr;
  ClearUndo();
  if (FStorage) FStorage->Clear();
  FDefaultBackground->Clear();
  FModifiedWithVersion = VersionText;
}

// Resets less than SetDefaults: read-only state, edit mode, snapping and hit sensitivity, for
// instance, keep their values.
void TdtpDocument::Reset() {
  Clear();
  FCurrentPageIndex = -1;
  FHandleColor = 0xFFFFFF;
  FHandleEdgeColor = 0;
  FHotZoneScrolling = hzsNoScroll;  // the stored value only; the timer is left as it is
  FModified = true;
  FQuality = dtpsfLinear;
  FScreenDpm = DefaultDpm;
  FThumbnailHeight = 60;
  FThumbnailWidth = 80;
  FViewStyle = vsPrintLayout;
  FTransStyle = tmResizeMode;
  FStepAngle = 0;
  FStoreThumbnails = false;
  FShowMargins = true;
  // Switched off only after Clear, so a caller in silent mode gets no destroy events for the old
  // pages.
  FSilentUpdate = false;
  FDefaultMarginLeft = FDefaultMarginTop = FDefaultMarginRight = FDefaultMarginBottom = 10;
  FDefaultPageColor = 0xFFFFFF;
  FDefaultPageHeight = 297;
  FDefaultPageWidth = 210;
  FDefaultGridColor = 0xFFFFC0;
  FDefaultGridSize = 5;
  FCreatedWithVersion = VersionText;
  FRenderDpm = DefaultDpm;
  FStoreCache = true;
  Invalidate();
}

void TdtpDocument::SetModified(bool value) {
  // Taken on every call, before the early return, so a further change to an already modified
  // document still counts as the latest.
  FLastChangeTick = TimeSource().TickCount();
  if (value == FModified) return;
  FModified = value;
  // Unmodified holds for the pages too, while a modified document does not mark all its pages as
  // modified.
  if (!value)
    for (auto& page : FPages) page->SetModified(false);
  FModifiedWithVersion = VersionText;
}

// ---- undo ------------------------------------------------------------------------

void TdtpDocument::AddUndo(TdtpCommandPtr command) { FUndo.AddUndo(std::move(command), UndoEnabled()); }

void TdtpDocument::AddRedo(TdtpCommandPtr command) { FUndo.AddRedo(std::move(command)); }

void TdtpDocument::SetUndoEnabled(bool v) {
  FUndoEnabled = v;
  // Changes made from now on go unrecorded, so the older steps would no longer fit the document.
  if (!v) ClearUndo();
}

namespace {

// Performs the commands that take hands out, back to the first of their group, as one
// undo step.
template <class Take> void ReplayGroup(TdtpDocument& doc, Take take) {
  // The group makes whatever the replay records one step again, and its update bracket joins the
  // events.
  TUndoGroup undo(doc);
  while (TdtpCommandPtr command = take()) {
    doc.PerformCommand(*command);
    // The first command of a group is the one not marked as grouped. Of three commands, the third
    // and second are marked and the loop goes on; the first is not and ends it. An empty list ends
    // the loop through the null pointer.
    if (!command->Grouped) break;
  }
  undo.Close();
}

}  // namespace

void TdtpDocument::Undo() {
  CheckNotWorking();
  // Has to be tested before recording is disabled below.
  if (!UndoEnabled()) return;
  // Ended in the reverse order: the group, the undoing flag, the disabled recording.
  TUndoDisabled disabled(*this);
  FUndo.Undoing = true;
  TScopeExit undoingEnds([this] { FUndo.Undoing = false; });
  ReplayGroup(*this, [this] { return FUndo.TakeLastUndo(); });
}

void TdtpDocument::Redo() {
  CheckNotWorking();
  if (!UndoEnabled()) return;
  // Recording stays enabled here, unlike in Undo, so AddUndo is still told to record while the
  // commands run.
  FUndo.Redoing = true;
  TScopeExit redoingEnds([this] { FUndo.Redoing = false; });
  ReplayGroup(*this, [this] { return FUndo.TakeLastRedo(); });
}

// Offers the command to the current page's shapes, then to the pages, and stops at the first that
// carries it out. Id 0 addresses nothing. ReplayGroup ignores the result, so a command that finds
// no taker is passed over and the rest of its group still runs.
bool TdtpDocument::PerformCommand(const TdtpCommand& command) {
  if (command.ShapeId == 0) return false;
  for (int i = 0; i < ShapeCount(); ++i)
    if (GetShapes(i)->ExecuteCommand(command)) return true;
  for (size_t i = 0; i < FPages.size(); ++i)
    if (FPages[i]->ExecuteCommand(command)) return true;
  return false;
}

}  // namespace orv
