// The page's part in dragging guides: a press on a ruler makes a new guide, the moves
// carry it across the page as an inverting line on the document's window, the release
// keeps it where it lies on the page or deletes it outside; a guide in the page is
// picked up and moved the same way.
#include "engine/document.h"
#include "engine/page.h"
#include "platform/ui/canvas.h"

namespace orv {

void TdtpPage::ConnectRulers(bool connect) {
  TdtpDocument* doc = Document();
  if (!doc) return;
  for (TdtpRsRuler* ruler : {doc->RulerLeft(), doc->RulerTop()}) {
    if (!ruler) continue;
    if (connect)
      ruler->OnRulerMessage = [this](TdtpRsRuler* r, const TRulerMessage& m) { RulerMessage(r, m); };
    else
      ruler->OnRulerMessage = nullptr;
  }
}

void TdtpPage::SetGuideCursor(TCursor cursor) {
  if (FGuideCursorControl) FGuideCursorControl->ChangeScreenCursor(cursor);
}

void TdtpPage::RulerMessage(TdtpRsRuler* ruler, const TRulerMessage& m) {
  TdtpDocument* doc = Document();
  if (!ruler || !doc) return;
  const bool horizontal = ruler->Direction() == rdTop || ruler->Direction() == rdBottom;
  // The position on the document's window; the rulers may sit anywhere around it.
  const TPoint client = doc->RulerToClient(*ruler, {m.X, m.Y});
  TFloatPoint p;
  const bool mapped = TryScreenToLocal({float(client.X), float(client.Y)}, p);
  switch (m.Kind) {
    case TRulerMessage::rmMouseDown:
      if (m.Button != mbLeft || DraggedGuide != -1) return;
      FGuideCursorControl = ruler;
      SetGuideCursor(horizontal ? crDtpHorizGuide : crDtpVertGuide);
      DraggedGuide = FNewGuide = FGuides->Add(horizontal);
      if (mapped) GuideMouseDown(p);
      FNewGuide = -1;
      break;
    case TRulerMessage::rmMouseMove:
      if (mapped) GuideMouseMove(p);
      doc->ShowHairLines(client);
      if (doc->OnMouseMove) doc->OnMouseMove(ruler, m.Shift, client.X, client.Y);
      break;
    case TRulerMessage::rmMouseUp:
      if (m.Button != mbLeft) return;
      if (mapped) {
        GuideMouseUp(p);
      } else {
        EndGuideDrag(true);
      }
      break;
    case TRulerMessage::rmCaptureLost:
      EndGuideDrag(true);
      break;
  }
}

bool TdtpPage::GuideMouseDown(TFloatPoint p) {
  auto [guide, index] = FGuides->HitTest(p);
  if (guide) {
    // A press on a ruler that lands on a guide picks that one up; the new guide it made
    // would be left behind as a stub at the page corner.
    if (FNewGuide >= 0 && index != FNewGuide) {
      FGuides->Delete(FNewGuide);
      if (index > FNewGuide) --index;
      guide = FGuides->Items(index);
    }
    if (!FGuideCursorControl) FGuideCursorControl = Document();
    SetGuideCursor(guide->IsHorizontal() ? crDtpHorizGuide : crDtpVertGuide);
    DraggedGuide = index;
    GuideDragging = true;
  }
  return GuideDragging;
}

void TdtpPage::GuideMouseMove(TFloatPoint p) {
  if (DraggedGuide == -1) return;
  TdtpGuide* g = FGuides->Items(DraggedGuide);
  if (!g) {
    DraggedGuide = -1;
    return;
  }
  HideGuideMark();
  if (g->IsHorizontal()) {
    g->StartPoint = {0, p.Y};
    g->EndPoint = {PageWidth(), p.Y};
  } else {
    g->StartPoint = {p.X, 0};
    g->EndPoint = {p.X, PageHeight()};
  }
  ShowGuideMark();
}

void TdtpPage::GuideMouseUp(TFloatPoint) {
  if (DraggedGuide != -1) {
    HideGuideMark();
    FGuides->DropGuide(DraggedGuide, PageWidth(), PageHeight());
    SetModified(true);
    if (TdtpDocument* doc = Document()) doc->Invalidate();
    DraggedGuide = -1;
  }
  GuideDragging = false;
  SetGuideCursor(crDefault);
  FGuideCursorControl = nullptr;
}

void TdtpPage::EndGuideDrag(bool gestureOver) {
  if (DraggedGuide != -1) {
    // The line goes with the drag; the guide is painted where it now lies, and no
    // longer where a guide picked up in the page was.
    HideGuideMark();
    FGuides->DropGuide(DraggedGuide, PageWidth(), PageHeight());
    SetModified(true);
    DraggedGuide = -1;
    if (TdtpDocument* doc = Document()) doc->Invalidate();
  }
  if (gestureOver) {
    GuideDragging = false;
    SetGuideCursor(crDefault);
    FGuideCursorControl = nullptr;
  }
}

void TdtpPage::InvertGuideMark() {
  TdtpDocument* doc = Document();
  if (!doc) return;
  TDirectPaint paint(*doc);
  if (paint.Canvas()) FGuides->DrawSegment(*paint.Canvas(), FGuideMarkA, FGuideMarkB);
}

void TdtpPage::ShowGuideMark() {
  TdtpDocument* doc = Document();
  const TdtpGuide* g = FGuides->Items(DraggedGuide);
  if (!doc || !g || FGuideMarkShown || !doc->HandleAllocated()) return;
  const TRect client = doc->ClientRect();
  if (!TdtpPageGuides::PixelSegment(LocalToScreen(g->StartPoint), LocalToScreen(g->EndPoint), client, FGuideMarkA,
                                    FGuideMarkB))
    return;
  FGuideMarkShown = true;
  InvertGuideMark();
}

void TdtpPage::HideGuideMark() {
  if (!FGuideMarkShown) return;
  FGuideMarkShown = false;
  InvertGuideMark();
}

}  // namespace orv
