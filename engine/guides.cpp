#include "engine/guides.h"

#include <string>

#include "platform/xml/xml.h"

namespace orv {

TColor ContrastColor(TColor c) {
  const uint32_t rgb = ColorToRGB(c);
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    if (((rgb >> shift) & 0xFF) <= 128) out |= 0xFFu << shift;
  }
  return static_cast<TColor>(out);
}

TdtpPageGuides::TdtpPageGuides(TdtpShape* page) : FPage(page), FPenColor(ContrastColor(0x0000FF)) {}

int TdtpPageGuides::Add(bool horizontal) {
  auto g = std::make_unique<TdtpGuide>();
  if (horizontal) {
    g->EndPoint.X = kNewGuideMarker;
  } else {
    g->EndPoint.Y = kNewGuideMarker;
  }
  FItems.push_back(std::move(g));
  return Count() - 1;
}

void TdtpPageGuides::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FItems.erase(FItems.begin() + index);
}

void TdtpPageGuides::Clear() { FItems.clear(); }

TdtpGuide* TdtpPageGuides::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(index)].get();
}

void TdtpPageGuides::SetGuide(int index, TFloatPoint startPoint, TFloatPoint endPoint) {
  TdtpGuide* g = Items(index);
  if (!g) return;
  g->StartPoint = startPoint;
  g->EndPoint = endPoint;
}

std::pair<TdtpGuide*, int> TdtpPageGuides::HitTest(TFloatPoint p) const {
  const float t = kHitTolerance;
  for (int i = 0; i < Count(); ++i) {
    const TdtpGuide& g = *FItems[static_cast<size_t>(i)];
    bool hit = false;
    if (g.StartPoint.X == g.EndPoint.X) {
      hit = p.X - t < g.StartPoint.X && g.StartPoint.X < p.X + t && g.StartPoint.Y - t < p.Y &&
            p.Y < g.EndPoint.Y + t;
    } else if (g.StartPoint.Y == g.EndPoint.Y) {
      hit = p.Y - t < g.StartPoint.Y && g.StartPoint.Y < p.Y + t && g.StartPoint.X - t < p.X &&
            p.X < g.EndPoint.X + t;
    }
    if (hit) return {FItems[static_cast<size_t>(i)].get(), i};
  }
  return {nullptr, -1};
}

void TdtpPageGuides::Resize(float pageHeight, float pageWidth) {
  for (auto& g : FItems) {
    if (g->StartPoint.Y != g->EndPoint.Y) {
      g->EndPoint.Y = pageHeight;
    } else {
      g->EndPoint.X = pageWidth;
    }
  }
}

bool TdtpPageGuides::IsUnplaced(int index) const {
  const TdtpGuide* g = Items(index);
  if (!g) return false;
  return g->StartPoint == TFloatPoint{0, 0} &&
         (g->EndPoint == TFloatPoint{kNewGuideMarker, 0} || g->EndPoint == TFloatPoint{0, kNewGuideMarker});
}

bool TdtpPageGuides::DropGuide(int index, float pageWidth, float pageHeight) {
  const TdtpGuide* g = Items(index);
  if (!g) return false;
  bool outside;
  if (g->IsHorizontal()) {
    outside = g->StartPoint.Y < 0 || g->StartPoint.Y > pageHeight;
  } else {
    outside = g->StartPoint.X < 0 || g->StartPoint.X > pageWidth;
  }
  // A click on a ruler without a move would otherwise leave a stub guide at the
  // page corner that is neither a horizontal nor a vertical line across the page.
  if (outside || IsUnplaced(index)) {
    Delete(index);
    return true;
  }
  return false;
}

namespace {

std::string GuideElementName(int index) { return "G" + std::to_string(index); }

bool IsDecimalName(std::string s) {
  // A bare number is not a well-formed element name, so a guide is written as "G"
  // and its index; the bare form is still taken from a reader that allows it.
  if (!s.empty() && s[0] == 'G') s.erase(0, 1);
  if (s.empty() || s.size() > 9) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

void TdtpPageGuides::WriteToXml(TXmlNode node) const {
  if (!node) return;
  node.WriteInteger("Cnt", Count());
  for (int i = 0; i < Count(); ++i) {
    const TdtpGuide& g = *FItems[static_cast<size_t>(i)];
    TXmlNode n = node.NodeNew(GuideElementName(i));
    n.WriteFloat("SPX", g.StartPoint.X);
    n.WriteFloat("SPY", g.StartPoint.Y);
    n.WriteFloat("EPX", g.EndPoint.X);
    n.WriteFloat("EPY", g.EndPoint.Y);
  }
}

void TdtpPageGuides::ReadFromXml(TXmlNode node) {
  if (!node) return;
  // "Cnt" is only a claim: a forged count must neither spin through millions of
  // lookups nor invent guides at zero, so the numbered children that are actually
  // there are read, in order; a gap in the numbering is simply skipped.
  for (TXmlNode child : node.Children()) {
    if (!IsDecimalName(child.Name())) continue;
    TdtpGuide* g = Items(Add(false));
    g->StartPoint.X = static_cast<float>(child.ReadFloat("SPX", 0));
    g->StartPoint.Y = static_cast<float>(child.ReadFloat("SPY", 0));
    g->EndPoint.X = static_cast<float>(child.ReadFloat("EPX", 0));
    g->EndPoint.Y = static_cast<float>(child.ReadFloat("EPY", 0));
  }
}

}  // namespace orv
