/*
 * Adds two whole-number fields for the corner size, whose upper limits follow the shape.
 * RefreshControls sets those limits from shape 0 before the table writes the values, and a typed
 * number passes EntryValue, which clamps it to them, before ApplyBinding sets it. Both fields
 * share FEditGuard, so while a change of one is being applied, the text of both is left alone.
 */
#include "panels/frames/round_rect_frame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>

#include "panels/num_field.h"
#include "platform/rtl/scope.h"
#include "shapes/polygon_shape.h"

namespace orv {

namespace {

using R = TdtpRoundRectShape;

NumField* NewCornerField(QWidget* parent, const char* name) {
  auto* edit = new NumField(parent);
  edit->setObjectName(name);
  edit->SetDecimals(0);
  edit->SetIncrement(1);
  edit->SetRange(0, 0);  // the shape's size, at each refresh
  return edit;
}

}  // namespace

TfrRoundRectShape::TfrRoundRectShape(IPanelHost& host, QWidget* parent) : TfrPolygonShape(host, parent) {
  setObjectName("frRoundRectShape");
  QWidget* inside = sPanel1->widget();
  sGroupBox3 = new QGroupBox(inside);
  sGroupBox3->setObjectName("sGroupBox3");
  auto* grid = new QGridLayout(sGroupBox3);
  CornerWidthLabel = new QLabel("Corner Width", sGroupBox3);
  CornerWidthLabel->setObjectName("Label11");
  CornerHeightLabel = new QLabel("Corner Height", sGroupBox3);
  CornerHeightLabel->setObjectName("Label12");
  spWidth = NewCornerField(sGroupBox3, "spWidth");
  spHeight = NewCornerField(sGroupBox3, "spHeight");
  grid->addWidget(CornerWidthLabel, 0, 0);
  grid->addWidget(spWidth, 0, 1);
  grid->addWidget(CornerHeightLabel, 1, 0);
  grid->addWidget(spHeight, 1, 1);
  AddControl(sGroupBox3);

  FBindings.Add(FieldBinding(spWidth, &R::CornerWidth, &R::SetCornerWidth, &FEditGuard));
  FBindings.Add(FieldBinding(spHeight, &R::CornerHeight, &R::SetCornerHeight, &FEditGuard));
  WireField(CompactField(spWidth), [this](bool finished) { spwidthChange(finished); });
  WireField(CompactField(spHeight), [this](bool finished) { spheightChange(finished); });
  Translate();
}

void TfrRoundRectShape::RefreshControls() {
  // A corner is at most as large as the shape: the limits come first, so that the
  // values shown are read against them.
  if (ShapeCount() > 0)
    if (const auto* r = dynamic_cast<const R*>(FShapes[0])) {
      // Shape 0 sets the limit for the whole selection: at a DocWidth of 40 an entry of 60 becomes
      // 40, even if other selected shapes are wider.
      spWidth->SetRange(0, r->DocWidth());
      spHeight->SetRange(0, r->DocHeight());
    }
  TfrPolygonShape::RefreshControls();
}

// finished is passed on so that typing applies at once, while an entry below the minimum waits for
// its end.
void TfrRoundRectShape::spwidthChange(bool finished) {
  if (FUpdating || FEditGuard) return;
  // Held until the method returns, so that a refresh during the apply does not rewrite the number
  // just typed.
  TRestore guard(FEditGuard, true);
  if (EntryValue(spWidth, finished)) ApplyCornerWidth();
}

void TfrRoundRectShape::spheightChange(bool finished) {
  if (FUpdating || FEditGuard) return;
  TRestore guard(FEditGuard, true);
  if (EntryValue(spHeight, finished)) ApplyCornerHeight();
}

void TfrRoundRectShape::ApplyCornerWidth() { ApplyBinding(spWidth); }
void TfrRoundRectShape::ApplyCornerHeight() { ApplyBinding(spHeight); }

}  // namespace orv
