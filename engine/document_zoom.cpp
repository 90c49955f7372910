// The document's view: the scroll area from the current page, zoom steps and fitting,
// the window position that follows the scroll origin, and the rulers kept in step.
#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "engine/page.h"

namespace orv {

namespace {

bool UsableScale(double v) { return std::isfinite(v) && v > 0 && std::isfinite(1 / v); }

int32_t ToPixels(double v) { return RoundPixel(std::clamp(v, -1e9, 1e9)); }

}  // namespace

void TdtpDocument::AdjustScrollRange() {
  TdtpPage* page = CurrentPage();
  if (FAdjustingScrollRange || !page) return;
  FAdjustingScrollRange = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{FAdjustingScrollRange};
  const double scale = FScreenDpm;
  if (FViewStyle == vsPrintLayout) {
    // The page with its drawing margins, and a 10-pixel gap at the top left.
    const TFloatRect r = page->GetBoundsRect(true);
    page->SetOrigin(static_cast<float>(10 / scale), static_cast<float>(10 / scale));
    SetScrollArea(0, 0, ToPixels(r.Width() * scale + 20), ToPixels(r.Height() * scale + 20));
  } else {
    const TFloatRect r = page->GetBoundsRect(false);
    page->SetOrigin(0, 0);
    SetScrollArea(0, 0, ToPixels(r.Width() * scale), ToPixels(r.Height() * scale));
  }
  UpdateRulers();  // the page moved under them
}

void TdtpDocument::UpdateScrollPosition() {
  FWindowLeft = static_cast<float>(ScrollX() / double(FScreenDpm));
  FWindowTop = static_cast<float>(ScrollY() / double(FScreenDpm));
  UpdateRulers();
  // A scroll that moves the window's pixels leaves only the uncovered strips to paint;
  // any other change of the origin shows the page elsewhere, so all of it is painted.
  if (!ScrollMovesPixels())
    if (TdtpPage* page = CurrentPage()) page->Invalidate();
  if (OnUpdateScrollPosition) OnUpdateScrollPosition(this);
  TsdVirtualScrollBox::UpdateScrollPosition();
}

void TdtpDocument::ZoomBy(float factor) {
  const double scale = double(factor) * FScreenDpm;
  if (!UsableScale(scale) || !(factor > 0)) return;
  const double w = ClientWidth(), h = ClientHeight();
  const int32_t x = ScrollX(), y = ScrollY();
  const int32_t aw = ScrollWidth(), ah = ScrollHeight();
  SetScreenDpm(static_cast<float>(scale));
  int32_t nx = 0, ny = 0;
  if (x != 0 || y != 0) {
    nx = ToPixels((w / 2 + x) * factor - w / 2);
    ny = ToPixels((h / 2 + y) * factor - h / 2);
  }
  SetScrollArea(nx, ny, ToPixels(double(factor) * aw), ToPixels(double(factor) * ah));
  Invalidate();
  UpdateRulers();
}

void TdtpDocument::ZoomIn() {
  if (FZoomPercent >= 400) return;
  FZoomPercent *= 1.1f;
  ZoomBy(1.1f);
}

void TdtpDocument::ZoomOut() {
  if (FZoomPercent <= 25) return;
  FZoomPercent /= 1.1f;
  ZoomBy(0.90909094f);
}

void TdtpDocument::SetZoomPercent(float v) {
  if (!FAutoWidth) return;
  FZoomPercent = v;
  ZoomBy(v / 100.0f);
}

void TdtpDocument::ZoomToFit() {
  TdtpPage* page = CurrentPage();
  if (!page) return;
  const double s = FViewStyle == vsPrintLayout ? 23 : 1;
  // Twice, so that scroll bars that come or go with the new scale are allowed for.
  for (int pass = 0; pass < 2; ++pass) {
    HideScrollBars();
    const double ch = ClientHeight() - s, cw = ClientWidth() - s;
    // A client no larger than the margin (a hidden window) has no fit: the scale stays.
    if (ch > 0 && cw > 0) {
      const double scale = std::min(ch / page->PageHeight(), cw / page->PageWidth());
      if (UsableScale(scale)) SetScreenDpm(static_cast<float>(scale));
    }
    AdjustScrollRange();
  }
  const double cw = ClientWidth() - s;
  if (page->PageWidth() > 0 && cw > 0)
    FZoomPercent = static_cast<float>(page->PageWidth() * double(FScreenDpm) / cw * 100);
}

void TdtpDocument::FitPageWidth() {
  TdtpPage* page = CurrentPage();
  if (!page) return;
  auto fit = [&](int32_t w) {
    const double scale = FViewStyle == vsPrintLayout ? (w - 22.0) / page->GetCurbWidth() : (w - 2.0) / page->PageWidth();
    if (UsableScale(scale)) SetScreenDpm(static_cast<float>(scale));
    AdjustScrollRange();
  };
  HideScrollBars();
  const int32_t w = ClientWidth();
  fit(w);
  // A vertical scroll bar that came with the new scale took room: fit to what is left.
  if (ClientWidth() < w) fit(ClientWidth());
}

void TdtpDocument::ZoomToWidth() {
  FZoomPercent = 100;
  FitPageWidth();
}

void TdtpDocument::Resize() {
  if (Width() != FLastWidth && FAutoWidth && FZoomPercent == 100) SetZoomPercent(100);
  FLastWidth = Width();
  TsdBufferScrollbox::Resize();
}

// ---- rulers -------------------------------------------------------------------------

int32_t TdtpDocument::ClientToRuler(const TdtpRsRuler& ruler, TPoint client) const {
  const TPoint p = ruler.ScreenToClient(ClientToScreen(client));
  return ruler.Direction() == rdTop || ruler.Direction() == rdBottom ? p.X : p.Y;
}

TPoint TdtpDocument::RulerToClient(const TdtpRsRuler& ruler, TPoint rulerPixel) const {
  return ScreenToClient(ruler.ClientToScreen(rulerPixel));
}

void TdtpDocument::UpdateRulers() {
  TdtpPage* page = CurrentPage();
  if (FPageSwitching || !page || (!FRulerTop && !FRulerLeft && !FRulerCorner)) return;
  const double scale = FScreenDpm;
  // The value under ruler pixel 16, where the scale's positions start: the page point
  // under the client pixel that lies beneath it.
  auto offsetOf = [&](const TdtpRsRuler& ruler, bool horizontal) {
    const TPoint c = RulerToClient(ruler, {16, 16});
    TFloatPoint local;
    if (!page->TryScreenToLocal({float(c.X), float(c.Y)}, local)) return ruler.Offset();
    return scale * (horizontal ? local.X : local.Y);
  };
  if (FRulerTop) {
    FRulerTop->SetUnits(FRulerUnits);
    FRulerTop->SetOffset(offsetOf(*FRulerTop, true));
    FRulerTop->SetScreenDpm(scale);
  }
  if (FRulerLeft) {
    FRulerLeft->SetUnits(FRulerUnits);
    FRulerLeft->SetOffset(offsetOf(*FRulerLeft, false));
    FRulerLeft->SetScreenDpm(scale);
  }
  if (FRulerCorner) FRulerCorner->SetUnits(FRulerUnits);
}

void TdtpDocument::ShowHairLines(TPoint client) {
  if (FRulerTop) FRulerTop->SetHairLinePos(ClientToRuler(*FRulerTop, client));
  if (FRulerLeft) FRulerLeft->SetHairLinePos(ClientToRuler(*FRulerLeft, client));
}

void TdtpDocument::HideHairLines() {
  if (FRulerTop) FRulerTop->SetHairLinePos(-1);
  if (FRulerLeft) FRulerLeft->SetHairLinePos(-1);
}

void TdtpDocument::ReleaseRuler(TdtpRsBaseRuler* ruler) {
  if (!ruler) return;
  ruler->RemoveFreeNotification(this);
  if (auto* r = dynamic_cast<TdtpRsRuler*>(ruler)) r->OnRulerMessage = nullptr;
}

void TdtpDocument::ReconnectRulers() {
  // The page that had the rulers may be gone: its handlers are cleared without it.
  for (TdtpRsRuler* r : {FRulerLeft, FRulerTop})
    if (r) r->OnRulerMessage = nullptr;
  FRulerPage = CurrentPage();
  if (FRulerPage) FRulerPage->ConnectRulers(true);
}

template <class TRuler> void TdtpDocument::AttachRuler(TRuler*& slot, TRuler* ruler) {
  if (ruler == slot) return;
  ReleaseRuler(slot);
  slot = ruler;
  if (ruler) ruler->AddFreeNotification(this, [&slot] { slot = nullptr; });
  ReconnectRulers();
  UpdateRulers();
}

void TdtpDocument::SetRulerTop(TdtpRsRuler* v) { AttachRuler(FRulerTop, v); }
void TdtpDocument::SetRulerLeft(TdtpRsRuler* v) { AttachRuler(FRulerLeft, v); }
void TdtpDocument::SetRulerCorner(TdtpRsRulerCorner* v) { AttachRuler(FRulerCorner, v); }

void TdtpDocument::SetRulerUnits(TRulerUnit v) {
  FRulerUnits = v;
  UpdateRulers();
}

}  // namespace orv
