// Setters of the document's published settings.
#include <cmath>

#include "engine/document.h"
#include "engine/interaction/interaction.h"

namespace orv {

// Stores each setting and sets off what depends on it. Most setters return at once when the value
// is unchanged, so assigning it again causes no notification or repaint. Defaults that pages draw
// on, and the margin and shadow switches, report a document change as well as repainting; guide,
// quality and visibility settings only repaint. Mode and read-only changes first end the running
// interaction, and scale changes may discard the current page's caches through Rerender.
void TdtpDocument::SetAllowKeyInput(bool v) {
  if (v == FAllowKeyInput) return;
  FAllowKeyInput = v;
  DoDocumentChanged();
}

namespace {

// Sets the shape first and then its children at every depth, so shapes nested in groups follow
// too.
void PassPaintEditBorder(TdtpShape& shape, bool v) {
  shape.SetPaintEditBorder(v);
  for (int i = 0; i < shape.GetShapeCount(); ++i)
    if (TdtpShape* child = shape.GetShapes(i)) PassPaintEditBorder(*child, v);
}

}  // namespace

void TdtpDocument::SetPaintEditBorder(bool v) {
  if (v == FPaintEditBorder) return;
  FPaintEditBorder = v;
  // Shapes are reached on the current page only; those on other pages are not touched by this
  // call.
  if (TdtpPage* page = CurrentPage())
    for (int i = 0; i < page->GetShapeCount(); ++i)
      if (TdtpShape* s = page->GetShapes(i)) PassPaintEditBorder(*s, v);
}

void TdtpDocument::SetDefaultBackgroundTiled(bool v) {
  if (v == FDefaultBackgroundTiled) return;
  FDefaultBackgroundTiled = v;
  DoDocumentChanged();
  // Pages that use the defaults show this in their thumbnails. Marking them dirty lets
  // AutoUpdatePages redraw them one per tick; the grid and margin setters mark none.
  MarkDefaultThumbnailsDirty();
  Invalidate();
}

void TdtpDocument::SetDefaultGridColor(TColor v) {
  if (v == FDefaultGridColor) return;
  FDefaultGridColor = v;
  DoDocumentChanged();
  Invalidate();
}

void TdtpDocument::SetDefaultGridSize(float v) {
  if (v == FDefaultGridSize) return;
  FDefaultGridSize = v;
  DoDocumentChanged();
  Invalidate();
}

void TdtpDocument::SetDefaultMarginBottom(float v) {
  if (v == FDefaultMarginBottom) return;
  FDefaultMarginBottom = v;
  DoDocumentChanged();
  Invalidate();
}
void TdtpDocument::SetDefaultMarginLeft(float v) {
  if (v == FDefaultMarginLeft) return;
  FDefaultMarginLeft = v;
  DoDocumentChanged();
  Invalidate();
}
void TdtpDocument::SetDefaultMarginRight(float v) {
  if (v == FDefaultMarginRight) return;
  FDefaultMarginRight = v;
  DoDocumentChanged();
  Invalidate();
}
void TdtpDocument::SetDefaultMarginTop(float v) {
  if (v == FDefaultMarginTop) return;
  FDefaultMarginTop = v;
  DoDocumentChanged();
  Invalidate();
}

void TdtpDocument::SetDefaultPageColor(TColor v) {
  if (v == FDefaultPageColor) return;
  FDefaultPageColor = v;
  MarkDefaultThumbnailsDirty();
  DoDocumentChanged();
  Invalidate();
}

void TdtpDocument::SetDefaultPageHeight(float v) {
  if (v == FDefaultPageHeight) return;
  FDefaultPageHeight = v;
  // Pages with settings of their own keep their height. PageAdd reads the stored default for pages
  // it creates later.
  for (auto& page : FPages)
    if (page->IsDefaultPage()) page->SetPageHeight(v);
  DoDocumentChanged();
  Invalidate();
}

void TdtpDocument::SetDefaultPageWidth(float v) {
  if (v == FDefaultPageWidth) return;
  FDefaultPageWidth = v;
  for (auto& page : FPages)
    if (page->IsDefaultPage()) page->SetPageWidth(v);
  DoDocumentChanged();
  Invalidate();
}

// Gives 0 for pqDevice and for a value outside the enumeration, so a caller must deal with 0
// before dividing by the result.
float TdtpDocument::PrinterDpm() const {
  switch (FPrintQuality) {
    case pqLow: return float(Dpm150);
    case pqMedium: return float(Dpm300);
    case pqHigh: return DpiToDpm(600.0f);
    case pqDevice: return 0;
  }
  return 0;
}

void TdtpDocument::SetGuideColor(TColor v) {
  if (v == FGuideColor) return;
  FGuideColor = v;
  Invalidate();
}

void TdtpDocument::SetGuidesToFront(bool v) {
  if (v == FGuidesToFront) return;
  FGuidesToFront = v;
  Invalidate();
}

void TdtpDocument::SetGuidesVisible(bool v) {
  if (v == FGuidesVisible) return;
  FGuidesVisible = v;
  Invalidate();
}

// While this is false, Paint returns before drawing either the page or the handles.
void TdtpDocument::SetPagesVisible(bool v) {
  if (v == FPagesVisible) return;
  FPagesVisible = v;
  Invalidate();
}

void TdtpDocument::SetHelperMethod(TdtpHelperMethodType v) {
  if (v == FHelperMethod) return;
  FHelperMethod = v;
  Invalidate();
}

void TdtpDocument::SetHitSensitivity(float v) {
  if (v == FHitSensitivity) return;
  FHitSensitivity = v;
  RebuildSmartHitPoints();
}

// There is no early return for an equal value: a hot-zone scroll in progress ends on every call.
void TdtpDocument::SetHotZoneScrolling(TdtpHZScrollingType v) {
  FHotZoneScrolling = v;
  FInteraction->EndHotZone();
  const bool wanted = v != hzsNoScroll;
  // FHotZoneTimer records whether the timer runs. Going from one scrolling type to another leaves
  // it running; only a change to or from hzsNoScroll starts or stops it.
  if (wanted == FHotZoneTimer) return;
  FHotZoneTimer = wanted;
  if (wanted)
    StartTimer(HotZoneTimerId, 50);
  else
    StopTimer(HotZoneTimerId);
}

void TdtpDocument::SetMode(TdtpViewerModeType v) {
  if (v == FMode) return;
  FInteraction->EndMouseStates();  // no gesture, editing or insertion is left behind
  ClearSelection();
  // A read-only document refuses vmEdit and keeps its mode, though the gesture and the selection
  // have already been ended.
  if (!(v == vmEdit && FReadOnly)) FMode = v;
}

void TdtpDocument::SetQuality(TdtpStretchFilter v) {
  if (v == FQuality) return;
  FQuality = v;
  Invalidate();
}

void TdtpDocument::SetReadOnly(bool v) {
  if (v == FReadOnly) return;
  // Running states end before the flag changes, so they finish under the setting they began with.
  // Clearing read-only later does not bring vmEdit back; the mode stays vmBrowse until it is set.
  FInteraction->EndMouseStates();
  FReadOnly = v;
  if (v) {
    ClearSelection();
    if (FMode == vmEdit) FMode = vmBrowse;
  }
}

// Drops the current page's caches and updates its shape tree. Other pages normally lost their
// caches when they were left, unless FPerformance is dpSpeedOverMemory.
void TdtpDocument::Rerender() {
  if (TdtpPage* page = CurrentPage()) {
    page->FreeCaches();
    page->UpdateShapeTree();
  }
}

// Either value brings the render scale to the present screen scale. The flag decides whether later
// calls of SetScreenDpm carry it along.
void TdtpDocument::SetRenderAtScreenRes(bool v) {
  FRenderAtScreenRes = v;
  if (FRenderDpm != FScreenDpm) {
    FRenderDpm = FScreenDpm;
    Rerender();
  }
}

void TdtpDocument::SetRenderDPI(float v) {
  // Compared after conversion, because FRenderDpm holds the converted unit. While
  // FRenderAtScreenRes is on, the next change of screen scale replaces this value.
  const float dpm = DpiToDpm(v);
  if (dpm == FRenderDpm) return;
  FRenderDpm = dpm;
  Rerender();
}

// The reciprocal is tested too, since a tiny positive float such as 1e-40 is finite but its
// reciprocal overflows. The scroll area is left alone: ZoomBy and the fitting methods set it after
// this call.
void TdtpDocument::SetScreenDpm(float v) {
  // The scale divides every client pixel: only a finite value above 0 has a meaning.
  if (v == FScreenDpm || !std::isfinite(v) || !(v > 0) || !std::isfinite(1 / v)) return;
  FScreenDpm = v;
  if (FRenderAtScreenRes && FRenderDpm != v) {
    FRenderDpm = v;
    Rerender();
  }
  if (!IsPrinting()) Invalidate();
}

void TdtpDocument::SetShowMargins(bool v) {
  if (v == FShowMargins) return;
  FShowMargins = v;
  DoDocumentChanged();
  Invalidate();
}

void TdtpDocument::SetShowPageShadow(bool v) {
  if (v == FShowPageShadow) return;
  FShowPageShadow = v;
  DoDocumentChanged();
  Invalidate();
}

void TdtpDocument::SetThumbnailHeight(int v) {
  if (v == FThumbnailHeight) return;
  FThumbnailHeight = v;
  // The size applies to every page's thumbnail, so all pages are marked, not just those using the
  // defaults.
  MarkAllPagesModified();
}

void TdtpDocument::SetThumbnailWidth(int v) {
  if (v == FThumbnailWidth) return;
  FThumbnailWidth = v;
  MarkAllPagesModified();
}

void TdtpDocument::SetUseClipboard(bool v) {
  if (v == FUseClipboard) return;
  FUseClipboard = v;
  // Drops the private copy on switching over, so old content does not reappear when the setting is
  // turned off again.
  if (v) FInternalClipboard.clear();
}

void TdtpDocument::SetUseDocumentBoard(bool v) {
  if (v == FUseDocumentBoard) return;
  FUseDocumentBoard = v;
  Invalidate();
}

void TdtpDocument::SetViewStyle(TdtpViewStyleType v) {
  if (v == FViewStyle) return;
  FViewStyle = v;
  // The style decides the page's origin and the size of the scroll area. In vsPrintLayout the page
  // starts 10 pixels in, which at a scale of 4 is an origin of 2.5; otherwise it starts at 0.
  AdjustScrollRange();
  UpdateRulers();
  Invalidate();
}

}  // namespace orv
