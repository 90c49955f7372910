/*
 * Resolves a page's settings between its own fields and the document's defaults, guards them
 * against edits of an unreadable page, and moves them to and from XML. The layout getters load the
 * page first, then choose by FIsDefaultPage. A layout setter compares with the effective value,
 * calls RefuseEdit, leaves the defaults, stores the value and then notifies; the order matters,
 * because leaving the defaults overwrites the own margins, grid and colours with the document's
 * values.
 */
#include "engine/page.h"

#include <cmath>

#include "engine/document.h"
#include "platform/xml/xml.h"

namespace orv {

TdtpPage::TdtpPage() {
  SetDocWidth(210);
  SetDocHeight(297);
}

void TdtpPage::CheckLoaded() const {
  if (!FIsLoaded && FDocument) FDocument->LoadPage(PageIndex());
}

// Without a document the index is -1, so GetName gives 0 for an unnamed page.
int TdtpPage::PageIndex() const { return FDocument ? FDocument->PageIndexOf(this) : -1; }

// The handler runs first, and the exception follows even when it returns normally, so code after a
// call runs only for a readable page. The exception counts pages from 1.
void TdtpPage::RefuseEdit() const {
  if (!Unreadable()) return;
  if (FDocument && FDocument->OnUnreadablePageEdit) FDocument->OnUnreadablePageEdit(FDocument, const_cast<TdtpPage*>(this));
  throw EPageUnreadable(PageIndex() + 1, FReadFailure);
}

bool TdtpPage::IsDefaultPage() const {
  CheckLoaded();
  return FIsDefaultPage;
}

float TdtpPage::MarginLeft() const {
  CheckLoaded();
  // Without a document the own field counts even while the flag is set.
  return FIsDefaultPage && FDocument ? FDocument->DefaultMarginLeft() : FMarginLeft;
}
float TdtpPage::MarginTop() const {
  CheckLoaded();
  return FIsDefaultPage && FDocument ? FDocument->DefaultMarginTop() : FMarginTop;
}
float TdtpPage::MarginRight() const {
  CheckLoaded();
  return FIsDefaultPage && FDocument ? FDocument->DefaultMarginRight() : FMarginRight;
}
float TdtpPage::MarginBottom() const {
  CheckLoaded();
  return FIsDefaultPage && FDocument ? FDocument->DefaultMarginBottom() : FMarginBottom;
}
float TdtpPage::GridSize() const {
  CheckLoaded();
  return FIsDefaultPage && FDocument ? FDocument->DefaultGridSize() : FGridSize;
}
TColor TdtpPage::GridColor() const {
  CheckLoaded();
  return FIsDefaultPage && FDocument ? FDocument->DefaultGridColor() : FGridColor;
}
TColor TdtpPage::PageColor() const {
  CheckLoaded();
  return FIsDefaultPage && FDocument ? FDocument->DefaultPageColor() : FPageColor;
}
TdtpHelperMethodType TdtpPage::HelperMethod() const { return FDocument ? FDocument->HelperMethod() : hmNone; }

void TdtpPage::OwnSettingChanged() {
  SetIsDefaultPage(false);
  UpdateShape();
  Changed();
}

void TdtpPage::SetGridSize(float v) {
  // Compared with the effective value: on a default page whose document has grid 5, setting 5
  // returns here and the page keeps following the defaults.
  if (v == GridSize()) return;
  RefuseEdit();
  SetIsDefaultPage(false);
  FGridSize = v;
  UpdateShape();
  Changed();
}

void TdtpPage::SetMarginLeft(float v) {
  if (v == MarginLeft()) return;
  RefuseEdit();
  SetIsDefaultPage(false);
  // Stored after the switch, which would otherwise overwrite it with the document's margin.
  FMarginLeft = v;
  OwnSettingChanged();
}
void TdtpPage::SetMarginTop(float v) {
  if (v == MarginTop()) return;
  RefuseEdit();
  SetIsDefaultPage(false);
  FMarginTop = v;
  OwnSettingChanged();
}
void TdtpPage::SetMarginRight(float v) {
  if (v == MarginRight()) return;
  RefuseEdit();
  SetIsDefaultPage(false);
  FMarginRight = v;
  OwnSettingChanged();
}
void TdtpPage::SetMarginBottom(float v) {
  if (v == MarginBottom()) return;
  RefuseEdit();
  SetIsDefaultPage(false);
  FMarginBottom = v;
  OwnSettingChanged();
}
void TdtpPage::SetGridColor(TColor v) {
  if (v == GridColor()) return;
  RefuseEdit();
  SetIsDefaultPage(false);
  FGridColor = v;
  OwnSettingChanged();
}
void TdtpPage::SetPageColor(TColor v) {
  if (v == PageColor()) return;
  RefuseEdit();
  SetIsDefaultPage(false);
  FPageColor = v;
  OwnSettingChanged();
}

// Does nothing without a document. Going back to the defaults takes over only the size; the own
// fields keep their old values, which the getters then ignore.
void TdtpPage::SetIsDefaultPage(bool v) {
  if (!FDocument || v == FIsDefaultPage) return;
  FIsDefaultPage = v;
  if (v) {
    // This page's own size, whichever page is current.
    SetDocBounds(FDocLeft, FDocTop, FDocument->DefaultPageWidth(), FDocument->DefaultPageHeight());
    FDocument->Invalidate();
    Changed();
  } else {
    // The own settings start from the defaults, so only the one a setter then stores differs. This
    // branch does not notify: the setters do so once the new value is in place.
    FMarginLeft = FDocument->DefaultMarginLeft();
    FMarginTop = FDocument->DefaultMarginTop();
    FMarginRight = FDocument->DefaultMarginRight();
    FMarginBottom = FDocument->DefaultMarginBottom();
    FGridColor = FDocument->DefaultGridColor();
    FGridSize = FDocument->DefaultGridSize();
    FPageColor = FDocument->DefaultPageColor();
  }
}

TFloatPoint TdtpPage::SnapPoint(TFloatPoint p) const {
  const float g = GridSize();
  // With grid 5, 12.5 is 2.5 steps and goes to 10, while 17.5 is 3.5 steps and goes to 20. A grid
  // of 0 or less is skipped, which also avoids dividing by 0.
  if (g > 0) {
    p.X = static_cast<float>(std::nearbyint(p.X / g) * g);
    p.Y = static_cast<float>(std::nearbyint(p.Y / g) * g);
  }
  return p;
}

std::string TdtpPage::GetName() const {
  if (!FName.empty()) return FName;
  return std::to_string(PageIndex() + 1);
}

void TdtpPage::SetModified(bool v) {
  TdtpShape::SetModified(v);
  // Clearing the modified flag leaves the thumbnail dirty.
  if (v) FThumbnailDirty = true;
}

void TdtpPage::SetGeometry(float left, float top, float width, float height, float angle) {
  const float oldWidth = FDocWidth, oldHeight = FDocHeight;
  TdtpShape::SetGeometry(left, top, width, height, angle);
  // A change that keeps the size leaves the guides alone. Resize takes the height first.
  if (FDocWidth != oldWidth || FDocHeight != oldHeight) FGuides->Resize(PageHeight(), PageWidth());
  if (FDocument && FDocument->CurrentPage() == this && !FDocument->IsPrinting()) FDocument->AdjustScrollRange();
}

void TdtpPage::WriteShapeXml(TXmlNode node) {
  if (!node) return;
  node.WriteBool("IsDefaultPage", FIsDefaultPage);
  // A default page stores none of these, since its getters take them from the document.
  if (!FIsDefaultPage) {
    node.WriteFloat("MarginLeft", FMarginLeft);
    node.WriteFloat("MarginTop", FMarginTop);
    node.WriteFloat("MarginRight", FMarginRight);
    node.WriteFloat("MarginBottom", FMarginBottom);
    node.WriteFloat("GridSize", FGridSize);
    node.WriteColor("GridColor", ColorToRGB(FGridColor));
    node.WriteColor("PageColor", ColorToRGB(FPageColor));
    node.WriteFloat("PageWidth", PageWidth());
    node.WriteFloat("PageHeight", PageHeight());
  }
  if (FGuides->Count() > 0) FGuides->WriteToXml(node.NodeNew("PageGuides"));
  TdtpShape::WriteShapeXml(node);
}

void TdtpPage::ReadShapeXml(TXmlNode node) {
  TdtpShape::ReadShapeXml(node);
  FIsDefaultPage = node.ReadBool("IsDefaultPage", true);
  if (!FIsDefaultPage) {
    // A missing margin or grid size reads as 0, not as the 10 or 5 the fields start with; with
    // grid 0 SnapPoint leaves points alone.
    FMarginLeft = static_cast<float>(node.ReadFloat("MarginLeft", 0));
    FMarginTop = static_cast<float>(node.ReadFloat("MarginTop", 0));
    FMarginRight = static_cast<float>(node.ReadFloat("MarginRight", 0));
    FMarginBottom = static_cast<float>(node.ReadFloat("MarginBottom", 0));
    FGridSize = static_cast<float>(node.ReadFloat("GridSize", 0));
    FGridColor = static_cast<TColor>(node.ReadColor("GridColor", 0xFFFFC0));
    FPageColor = static_cast<TColor>(node.ReadColor("PageColor", 0xFFFFFF));
    // A page without its size elements takes the default page size rather than 0 x 0.
    const float defWidth = FDocument ? FDocument->DefaultPageWidth() : 210.0f;
    const float defHeight = FDocument ? FDocument->DefaultPageHeight() : 297.0f;
    SetPageWidth(static_cast<float>(node.ReadFloat("PageWidth", defWidth)));
    SetPageHeight(static_cast<float>(node.ReadFloat("PageHeight", defHeight)));
  }
  // Reading replaces the guides, so a page read twice does not double them.
  FGuides->Clear();
  FGuides->ReadFromXml(node.NodeByName("PageGuides"));
  if (FDocument) FGuides->SetColor(FDocument->GuideColor());
  // Comes last, so that a mark set by the steps above does not outlast the reading.
  FThumbnailDirty = false;
}

}  // namespace orv
