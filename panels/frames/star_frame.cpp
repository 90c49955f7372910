/*
 * Adds a group box with two whole-number edits to the polygon frame and binds each to a getter and
 * setter pair of the star shape. A change in an edit runs through its handler, which drops it
 * while FUpdating or FEditGuard is set, and then through the edit's binding. Showing a star also
 * sets its aspect lock.
 */
#include "panels/frames/star_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>

#include <optional>

#include "engine/brackets.h"
#include "engine/document.h"
#include "panels/num_field.h"
#include "platform/rtl/scope.h"
#include "shapes/polygon_shape.h"

namespace orv {

namespace {

using S = TdtpStarShape;

NumField* NewStarField(QWidget* parent, const char* name, double minimum, double maximum) {
  auto* edit = new NumField(parent);
  edit->setObjectName(name);
  edit->SetDecimals(0);
  edit->SetIncrement(1);
  edit->SetRange(minimum, maximum);
  return edit;
}

}  // namespace

TfrStarShape::TfrStarShape(IPanelHost& host, QWidget* parent) : TfrPolygonShape(host, parent) {
  setObjectName("frStarShape");
  // The user gets no say in the aspect ratio here, since RefreshControls sets the lock on the star
  // it shows.
  chbPreserveAspect->hide();
  QWidget* inside = sPanel1->widget();
  sGroupBox3 = new QGroupBox(inside);
  sGroupBox3->setObjectName("sGroupBox3");
  auto* grid = new QGridLayout(sGroupBox3);
  SidesLabel = new QLabel("Sides", sGroupBox3);
  SidesLabel->setObjectName("Label11");
  IndentLabel = new QLabel("Indent Sides By (%)", sGroupBox3);
  IndentLabel->setObjectName("Label12");
  spWidth = NewStarField(sGroupBox3, "spWidth", 4, 20);
  spHeight = NewStarField(sGroupBox3, "spHeight", 1, 99);
  grid->addWidget(SidesLabel, 0, 0);
  grid->addWidget(spWidth, 0, 1);
  grid->addWidget(IndentLabel, 1, 0);
  grid->addWidget(spHeight, 1, 1);
  AddControl(sGroupBox3);

  // Both bindings and both handlers share FEditGuard, so a change that one edit sets off in the
  // other is not taken for a second entry.
  FBindings.Add(FieldBinding(spWidth, &S::StarRamiona, &S::SetStarRamiona, &FEditGuard));
  FBindings.Add(FieldBinding(spHeight, &S::StarInner, &S::SetStarInner, &FEditGuard));
  WireField(CompactField(spWidth), [this](bool finished) { spwidthChange(finished); });
  WireField(CompactField(spHeight), [this](bool finished) { spheightChange(finished); });
  Translate();
}

void TfrStarShape::RefreshControls() {
  TfrPolygonShape::RefreshControls();
  if (ShapeCount() == 0) return;
  if (auto* star = dynamic_cast<S*>(FShapes[0])) {
    // Showing a star is no edit: the lock is neither recorded nor announced.
    std::optional<TUndoDisabled<TdtpDocument>> quiet;
    // The optional lives to the end of this block, so the setter below runs inside it.
    if (FDocument) quiet.emplace(*FDocument);
    star->SetPreserveAspect(true);
  }
}

void TfrStarShape::spwidthChange(bool finished) {
  if (FUpdating || FEditGuard) return;
  // TRestore puts the flag back on each way out of the handler.
  TRestore guard(FEditGuard, true);
  if (EntryValue(spWidth, finished)) ApplySides();
}

void TfrStarShape::spheightChange(bool finished) {
  if (FUpdating || FEditGuard) return;
  TRestore guard(FEditGuard, true);
  if (EntryValue(spHeight, finished)) ApplyIndent();
}

void TfrStarShape::ApplySides() { ApplyBinding(spWidth); }
void TfrStarShape::ApplyIndent() { ApplyBinding(spHeight); }

}  // namespace orv
