// The view of the current page: the scroll area from the page, zoom steps and fitting,
// the window position that follows the scroll origin, and the rulers kept in step.
#include <algorithm>
#include <cmath>

#include "engine/interaction/interaction.h"
#include "engine/page.h"

namespace orv {

namespace {

bool UsableScale(double v) { return std::isfinite(v) && v > 0 && std::isfinite(1 / v); }

int32_t ToPixels(double v) { return RoundPixel(std::clamp(v, -1e9, 1e9)); }

}  // namespace

void TdtpInteraction::AdjustScrollRange() {
  TdtpPage* page = FDoc.CurrentPage();
  if (FAdjustingScrollRange || !page) return;
  FAdjustingScrollRange = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{FAdjustingScrollRange};
  const double scale = FDoc.ScreenDpm();
  if (FDoc.ViewStyle() == vsPrintLayout) {
    // The page with its drawing margins, and a 10-pixel gap at the top left.
    const TFloatRect r = page->GetBoundsRect(true);
    page->SetOrigin(static_cast<float>(10 / scale), static_cast<float>(10 / scale));
    FDoc.SetScrollArea(0, 0, ToPixels(r.Width() * scale + 20), ToPixels(r.Height() * scale + 20));
  } else {
    const TFloatRect r = page->GetBoundsRect(false);
    page->SetOrigin(0, 0);
    FDoc.SetScrollArea(0, 0, ToPixels(r.Width() * scale), ToPixels(r.Height() * scale));
  }
  UpdateRulers();  // the page moved under them
}

void TdtpInteraction::UpdateScrollPosition() {
  FDoc.SetWindowLeft(static_cast<float>(FDoc.ScrollX() / double(FDoc.ScreenDpm())));
  FDoc.SetWindowTop(static_cast<float>(FDoc.ScrollY() / double(FDoc.ScreenDpm())));
  UpdateRulers();
  // A scroll that moves the window's pixels leaves only the uncovered strips to paint;
  // any other change of the origin shows the page elsewhere, so all of it is painted.
  if (!FDoc.ScrollMovesPixels())
    if (TdtpPage* page = FDoc.CurrentPage()) page->Invalidate();
  if (FDoc.OnUpdateScrollPosition) FDoc.OnUpdateScrollPosition(&FDoc);
  FDoc.TsdVirtualScrollBox::UpdateScrollPosition();
}

void TdtpInteraction::ZoomBy(float factor) {
  const double scale = double(factor) * FDoc.ScreenDpm();
  if (!UsableScale(scale) || !(factor > 0)) return;
  const double w = FDoc.ClientWidth(), h = FDoc.ClientHeight();
  const int32_t x = FDoc.ScrollX(), y = FDoc.ScrollY();
  const int32_t aw = FDoc.ScrollWidth(), ah = FDoc.ScrollHeight();
  FDoc.SetScreenDpm(static_cast<float>(scale));
  int32_t nx = 0, ny = 0;
  if (x != 0 || y != 0) {
    nx = ToPixels((w / 2 + x) * factor - w / 2);
    ny = ToPixels((h / 2 + y) * factor - h / 2);
  }
  FDoc.SetScrollArea(nx, ny, ToPixels(double(factor) * aw), ToPixels(double(factor) * ah));
  FDoc.Invalidate();
  UpdateRulers();
}

void TdtpInteraction::ZoomIn() {
  if (FDoc.FZoomPercent >= 400) return;
  FDoc.FZoomPercent *= 1.1f;
  ZoomBy(1.1f);
}

void TdtpInteraction::ZoomOut() {
  if (FDoc.FZoomPercent <= 25) return;
  FDoc.FZoomPercent /= 1.1f;
  ZoomBy(0.90909094f);
}

void TdtpInteraction::SetZoomPercent(float v) {
  if (!FDoc.AutoWidth()) return;
  FDoc.FZoomPercent = v;
  ZoomBy(v / 100.0f);
}

void TdtpInteraction::ZoomToFit() {
  TdtpPage* page = FDoc.CurrentPage();
  if (!page) return;
  const double s = FDoc.ViewStyle() == vsPrintLayout ? 23 : 1;
  // Twice, so that scroll bars that come or go with the new scale are allowed for.
  for (int pass = 0; pass < 2; ++pass) {
    FDoc.HideScrollBars();
    const double ch = FDoc.ClientHeight() - s, cw = FDoc.ClientWidth() - s;
    // A client no larger than the margin (a hidden window) has no fit: the scale stays.
    if (ch > 0 && cw > 0) {
      const double scale = std::min(ch / page->PageHeight(), cw / page->PageWidth());
      if (UsableScale(scale)) FDoc.SetScreenDpm(static_cast<float>(scale));
    }
    FDoc.AdjustScrollRange();
  }
  const double cw = FDoc.ClientWidth() - s;
  if (page->PageWidth() > 0 && cw > 0)
    FDoc.FZoomPercent = static_cast<float>(page->PageWidth() * double(FDoc.ScreenDpm()) / cw * 100);
}

void TdtpInteraction::FitPageWidth() {
  TdtpPage* page = FDoc.CurrentPage();
  if (!page) return;
  auto fit = [&](int32_t w) {
    const double scale =
        FDoc.ViewStyle() == vsPrintLayout ? (w - 22.0) / page->GetCurbWidth() : (w - 2.0) / page->PageWidth();
    if (UsableScale(scale)) FDoc.SetScreenDpm(static_cast<float>(scale));
    FDoc.AdjustScrollRange();
  };
  FDoc.HideScrollBars();
  const int32_t w = FDoc.ClientWidth();
  fit(w);
  // A vertical scroll bar that came with the new scale took room: fit to what is left.
  if (FDoc.ClientWidth() < w) fit(FDoc.ClientWidth());
}

void TdtpInteraction::ZoomToWidth() {
  FDoc.FZoomPercent = 100;
  FitPageWidth();
}

void TdtpInteraction::Resize() {
  if (FDoc.Width() != FLastWidth && FDoc.AutoWidth() && FDoc.ZoomPercent() == 100) SetZoomPercent(100);
  FLastWidth = FDoc.Width();
  FDoc.TsdBufferScrollbox::Resize();
}

// ---- rulers -------------------------------------------------------------------------

int32_t TdtpInteraction::ClientToRuler(const TdtpRsRuler& ruler, TPoint client) const {
  const TPoint p = ruler.ScreenToClient(FDoc.ClientToScreen(client));
  return ruler.Direction() == rdTop || ruler.Direction() == rdBottom ? p.X : p.Y;
}

TPoint TdtpInteraction::RulerToClient(const TdtpRsRuler& ruler, TPoint rulerPixel) const {
  return FDoc.ScreenToClient(ruler.ClientToScreen(rulerPixel));
}

void TdtpInteraction::UpdateRulers() {
  TdtpPage* page = FDoc.CurrentPage();
  TdtpRsRuler* top = FDoc.RulerTop();
  TdtpRsRuler* left = FDoc.RulerLeft();
  TdtpRsRulerCorner* corner = FDoc.RulerCorner();
  if (FDoc.FPageSwitching || !page || (!top && !left && !corner)) return;
  const double scale = FDoc.ScreenDpm();
  // The value under ruler pixel 16, where the scale's positions start: the page point
  // under the client pixel that lies beneath it.
  auto offsetOf = [&](const TdtpRsRuler& ruler, bool horizontal) {
    const TPoint c = RulerToClient(ruler, {16, 16});
    TFloatPoint local;
    if (!page->TryScreenToLocal({float(c.X), float(c.Y)}, local)) return ruler.Offset();
    return scale * (horizontal ? local.X : local.Y);
  };
  if (top) {
    top->SetUnits(FDoc.RulerUnits());
    top->SetOffset(offsetOf(*top, true));
    top->SetScreenDpm(scale);
  }
  if (left) {
    left->SetUnits(FDoc.RulerUnits());
    left->SetOffset(offsetOf(*left, false));
    left->SetScreenDpm(scale);
  }
  if (corner) corner->SetUnits(FDoc.RulerUnits());
}

void TdtpInteraction::ShowHairLines(TPoint client) {
  if (TdtpRsRuler* top = FDoc.RulerTop()) top->SetHairLinePos(ClientToRuler(*top, client));
  if (TdtpRsRuler* left = FDoc.RulerLeft()) left->SetHairLinePos(ClientToRuler(*left, client));
}

void TdtpInteraction::HideHairLines() {
  if (TdtpRsRuler* top = FDoc.RulerTop()) top->SetHairLinePos(-1);
  if (TdtpRsRuler* left = FDoc.RulerLeft()) left->SetHairLinePos(-1);
}

}  // namespace orv
