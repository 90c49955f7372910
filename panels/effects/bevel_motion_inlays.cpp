/*
 * Edits a bevel or a motion blur through sliders, spin edits and a direction knob. The shared base
 * builds the knob and the slider and spin edit for the effect's blur; each editor adds bindings,
 * further controls and the layout. A change runs from a control through its handler to
 * ApplyBinding, spin edits going by way of their slider, and a refresh runs back through
 * RefreshControls to FillControls. FDragging keeps the two directions apart: it is set while the
 * blur slider or the knob is held, while a handler applies and while the controls are filled, and
 * the handlers and the filling stand off meanwhile.
 */
#include "panels/effects/bevel_motion_inlays.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include "effects/effect_properties.h"
#include "effects/filter_effects.h"
#include "panels/drag_undo.h"
#include "panels/effects/knob.h"
#include "panels/named_widgets.h"
#include "panels/num_field.h"
#include "panels/panel_host.h"

namespace orv {

namespace kit = knob_inlays;

// ---- the shared part ------------------------------------------------------------------

TfrReleaseKnobInlay::TfrReleaseKnobInlay(IPanelHost& host, QWidget* parent, TdtpEffectClass effectClass)
    : TfrInlay(host, parent, effectClass) {
  Body = new QWidget(sPanel1->widget());
  Content()->insertWidget(0, Body);
  Body->hide();
}

// The knob is a child of Body and is deleted by the widget base class, after this class's own part
// is gone. Its callbacks capture this, so they are dropped first. mKnob1 is null if
// BuildDepthAndKnob never ran.
TfrReleaseKnobInlay::~TfrReleaseKnobInlay() {
  QuietControls();
  if (mKnob1) {
    mKnob1->OnMouseDown = nullptr;
    mKnob1->OnMouseMove = nullptr;
    mKnob1->OnMouseUp = nullptr;
  }
}

// An editor's constructor calls this before it adds its bindings or fills its grid, since the
// slider, the spin edit, the knob and their labels are null until then.
void TfrReleaseKnobInlay::BuildDepthAndKnob(const char* depthCaption, int depthMax, int depthStep, int knobMin,
                                            int knobMax) {
  TdtpDocument& document = Host().Document();
  sLabel1 = NewLabel(Body, "sLabel1", depthCaption);
  trbDepth = kit::NewSlider(Body, "trbDepth", 0, depthMax, depthStep, depthStep, depthStep);
  // Applied when the handle is let go; the spin edit shows the position meanwhile.
  trbDepth->setTracking(false);
  new TDragUndoGroup(trbDepth, document);
  DSEBlur = kit::NewSpin(Body, "DSEBlur", 0, depthMax, 1, 0);
  FBindings.Add(EffectRowBinding(trbDepth, "Blur", [this] { return double(trbDepth->value()); }, true));
  connect(trbDepth, &QSlider::sliderPressed, this, [this] { FDragging = true; });
  connect(trbDepth, &QSlider::sliderMoved, this, [this](int position) {
    FDragging = true;
    DSEBlur->SetValue(position);
  });
  // Qt reports the release before the value the release sets, so the change handler
  // that follows applies it.
  connect(trbDepth, &QSlider::sliderReleased, this, [this] { FDragging = false; });
  // With tracking off this comes once at the end of a drag, but at once for a key press or for a
  // setValue from the spin edit, so DepthChange serves all three.
  connect(trbDepth, &QSlider::valueChanged, this, &TfrReleaseKnobInlay::DepthChange);
  connect(DSEBlur, &NumField::changed, this, &TfrReleaseKnobInlay::DepthSpinChange);

  sLabel2 = NewLabel(Body, "sLabel2", "azimuth");
  mKnob1 = new TmKnob(Body);
  mKnob1->setObjectName("mKnob1");
  mKnob1->setFixedSize(88, 88);
  mKnob1->SetMax(knobMax);
  mKnob1->SetMin(knobMin);
  mKnob1->SetMarkStyle(msLine);
  mKnob1->SetPicture(TmKnob::DrawFace(88, QColor(0xB0, 0xB4, 0xBC)));
  sLabAng1 = NewLabel(Body, "sLabAng1", "0");
  mKnob1->OnMouseDown = [this](TmKnob*, Qt::MouseButton, Qt::MouseButtons, int, int) { FDragging = true; };
  mKnob1->OnMouseMove = [this](TmKnob* knob, Qt::MouseButton, Qt::MouseButtons buttons, int, int) {
    if (!(buttons & Qt::LeftButton)) return;
    FDragging = true;
    if (BoundEffect()) ShowKnobValue(knob->Position());
  };
  mKnob1->OnMouseUp = [this](TmKnob*, Qt::MouseButton, Qt::MouseButtons, int, int) {
    // Cleared before the call, because ApplyKnob does nothing while the flag is set.
    FDragging = false;
    ApplyKnob();
  };
}

void TfrReleaseKnobInlay::RefreshControls() {
  TfrInlay::RefreshControls();
  Body->setVisible(BoundEffect() != nullptr);
  // A refresh that arrives while a control is held, or while a handler is applying, leaves the
  // controls alone; filling them then would pull the handle from under the mouse.
  if (!BoundEffect() || FDragging) return;
  TRestore filling(FDragging, true);
  FillControls();
}

void TfrReleaseKnobInlay::ApplyKnob() {
  if (FDragging) return;
  TRestore applying(FDragging, true);
  // The value label follows only when the binding was applied; with no effect of the edited class
  // bound, ApplyBinding returns false and the label stays.
  if (ApplyBinding(mKnob1)) KnobApplied(mKnob1->Position());
}

void TfrReleaseKnobInlay::DepthChange() {
  if (FDragging || FUpdating || !BoundEffect()) return;
  // Held during the apply so that a refresh it sets off does not refill the controls, and so that
  // DepthSpinChange ignores the value written back to the spin edit.
  TRestore applying(FDragging, true);
  ApplyBinding(trbDepth);
  DSEBlur->SetValue(trbDepth->value());
}

void TfrReleaseKnobInlay::DepthSpinChange() {
  if (FDragging || FUpdating || !BoundEffect() || !DSEBlur->Value()) return;
  // The effect is not set here: moving the slider emits valueChanged, and DepthChange applies it.
  // A number equal to the slider's present value emits nothing, so nothing is applied.
  trbDepth->setValue(kit::SpinInt(DSEBlur));
}

// ---- bevel ------------------------------------------------------------------------------

namespace {

// The casts are unchecked. FillControls may use them because RefreshControls calls it only after
// BoundEffect() has matched the effect's class.
TdtpBevelEffect* BevelEffectOf(TdtpEffect* effect) { return static_cast<TdtpBevelEffect*>(effect); }
TdtpMotionBlurEffect* MotionBlurEffectOf(TdtpEffect* effect) { return static_cast<TdtpMotionBlurEffect*>(effect); }

}  // namespace

TdtpEffectClass TfrBevelInlay::EditedClass() { return EffectClassOf<TdtpBevelEffect>(); }

TfrBevelInlay::TfrBevelInlay(IPanelHost& host, QWidget* parent) : TfrReleaseKnobInlay(host, parent, EditedClass()) {
  setObjectName("frBevelInlay");
  pnlEffectName->setText("Bevel");
  Body->setObjectName("pnlBevel");
  BuildDepthAndKnob("Size:", 100, 10, 0, 360);
  TdtpDocument& document = host.Document();
  lbDepth = NewLabel(Body, "lbDepth", "0");
  lbDepth->hide();
  sLabel3 = NewLabel(Body, "sLabel3", "Depth:");
  // Unlike trbDepth, neither this slider nor sElevation1 has its tracking turned off here or sets
  // FDragging when pressed: each value it reports is applied, and the undo group joins the steps
  // of one drag.
  sDepth1 = kit::NewSlider(Body, "sDepth1", 0, 10, 1, 1, 0);
  new TDragUndoGroup(sDepth1, document);
  DSEDepth = kit::NewSpin(Body, "DSEDepth", 0, 10, 1, 0);
  sLabel4 = NewLabel(Body, "sLabel4", "Smooth");
  sElevation1 = kit::NewSlider(Body, "sElevation1", 0, 10, 1, 1, 0);
  new TDragUndoGroup(sElevation1, document);
  DSEElev = kit::NewSpin(Body, "DSEElev", 0, 10, 1, 0);
  FBindings.Add(EffectRowBinding(mKnob1, "Azimuth", [this] { return double(mKnob1->Position()); }, true));
  FBindings.Add(EffectRowBinding(sDepth1, "Depth", [this] { return double(sDepth1->value()); }, true));
  FBindings.Add(EffectRowBinding(sElevation1, "Elevation", [this] { return double(sElevation1->value()); }, true));

  auto* grid = new QGridLayout(Body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(sLabel1, 0, 0, 1, 2);
  grid->addWidget(trbDepth, 1, 0, 1, 2);
  grid->addWidget(DSEBlur, 1, 2);
  grid->addWidget(sLabel2, 2, 0);
  grid->addWidget(mKnob1, 3, 0, 4, 1, Qt::AlignCenter);
  grid->addWidget(sLabAng1, 2, 1);
  grid->addWidget(sLabel3, 3, 1);
  grid->addWidget(sDepth1, 4, 1);
  grid->addWidget(DSEDepth, 4, 2);
  grid->addWidget(sLabel4, 5, 1);
  grid->addWidget(sElevation1, 6, 1);
  grid->addWidget(DSEElev, 6, 2);
  grid->setColumnStretch(1, 1);

  connect(sDepth1, &QSlider::valueChanged, this, &TfrBevelInlay::BevelDepthChange);
  connect(sElevation1, &QSlider::valueChanged, this, &TfrBevelInlay::ElevationChange);
  connect(DSEDepth, &NumField::changed, this, [this] {
    // With the slider at 4, entering 7 moves it to 7; BevelDepthChange then applies 7 and writes
    // it back here with FDragging set, which ends the round trip.
    if (!FDragging && !FUpdating && DSEDepth->Value()) sDepth1->setValue(kit::SpinInt(DSEDepth));
  });
  connect(DSEElev, &NumField::changed, this, [this] {
    if (!FDragging && !FUpdating && DSEElev->Value()) sElevation1->setValue(kit::SpinInt(DSEElev));
  });
  // TfrInlay's constructor has already called this, but the controls above did not exist then, and
  // a virtual call made from a base constructor does not reach this class's LanguageSection.
  Translate();
}

// The knob's position is the azimuth itself, so 135 on the knob is stored and shown as 135; the
// motion blur has to convert it.
void TfrBevelInlay::KnobApplied(int position) { sLabAng1->setText(QString::number(position)); }

void TfrBevelInlay::ShowKnobValue(int position) { sLabAng1->setText(QString::number(position)); }

void TfrBevelInlay::BevelDepthChange() {
  if (FDragging || FUpdating || !BoundEffect()) return;
  TRestore applying(FDragging, true);
  ApplyBinding(sDepth1);
  DSEDepth->SetValue(sDepth1->value());
}

void TfrBevelInlay::ElevationChange() {
  if (FDragging || FUpdating || !BoundEffect()) return;
  TRestore applying(FDragging, true);
  ApplyBinding(sElevation1);
  DSEElev->SetValue(sElevation1->value());
}

void TfrBevelInlay::FillControls() {
  TdtpBevelEffect* bevel = BevelEffectOf(FEffect);
  lbDepth->setText(QString::number(bevel->Blur()));
  trbDepth->setValue(bevel->Blur());
  // Rounded once for both the slider and the spin edit, so they agree. The handlers stand off
  // during filling, so the rounded number is not written back to the effect.
  const int elevation = RoundHalfEven(bevel->Elevation());
  sElevation1->setValue(elevation);
  sDepth1->setValue(bevel->Depth());
  mKnob1->SetPosition(RoundHalfEven(bevel->Azimuth()));
  sLabAng1->setText(QString::number(mKnob1->Position()));
  mKnob1->UpdatePositionAngle();
  DSEBlur->SetValue(bevel->Blur());
  DSEDepth->SetValue(bevel->Depth());
  DSEElev->SetValue(elevation);
}

// ---- motion blur ----------------------------------------------------------------------

TdtpEffectClass TfrMotionBlurInlay::EditedClass() { return EffectClassOf<TdtpMotionBlurEffect>(); }

TfrMotionBlurInlay::TfrMotionBlurInlay(IPanelHost& host, QWidget* parent)
    : TfrReleaseKnobInlay(host, parent, EditedClass()) {
  setObjectName("frMotionBlurInlay");
  pnlEffectName->setText("MotionBLur");
  Body->setObjectName("pnlMotionBlur");
  BuildDepthAndKnob("Depth:", 20, 5, -200, 200);
  // Only displays the angle: no handler is connected to it. Knob positions from -200 to 200 give
  // angles from -110 to 110, which fit its range.
  sDecimalSpinEdit1 = kit::NewSpin(Body, "sDecimalSpinEdit1", -180, 180, 1, 0);
  sDecimalSpinEdit1->hide();
  // One release sets both the angle and the knob's position.
  FBindings.Add({.Control = mKnob1,
                 .Apply =
                     [this](TdtpEffect& effect) {
                       // Different positions can share an angle: 45 gives 90 - 45 = 45, and -135
                       // gives -90 + 135 = 45. The position is therefore stored as well, and
                       // FillControls sets the knob from it.
                       SetEffectValue(effect, "Azimuth", AngleOf(mKnob1->Position()));
                       SetEffectValue(effect, "AzimuthK", mKnob1->Position());
                     },
                 .Merge = true});

  auto* grid = new QGridLayout(Body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(sLabel1, 0, 0, 1, 2);
  grid->addWidget(trbDepth, 1, 0, 1, 2);
  grid->addWidget(DSEBlur, 1, 2);
  grid->addWidget(sLabel2, 2, 0);
  grid->addWidget(sLabAng1, 2, 1);
  grid->addWidget(mKnob1, 3, 0, 1, 2, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  Translate();
}

void TfrMotionBlurInlay::KnobApplied(int position) {
  const int angle = AngleOf(position);
  sDecimalSpinEdit1->SetValue(angle);
  sLabAng1->setText(QString::number(angle));
}

void TfrMotionBlurInlay::ShowKnobValue(int position) {
  const int angle = AngleOf(position);
  sLabAng1->setText(QString::number(angle));
  sDecimalSpinEdit1->SetValue(angle);
}

void TfrMotionBlurInlay::FillControls() {
  TdtpMotionBlurEffect* motion = MotionBlurEffectOf(FEffect);
  trbDepth->setValue(motion->Blur());
  sDecimalSpinEdit1->SetValue(motion->Azimuth());
  mKnob1->SetPosition(motion->AzimuthK());
  // The stored angle is shown, not one worked out from the knob, so the label matches the effect
  // even if its two values were set separately.
  sLabAng1->setText(QString::number(motion->Azimuth()));
  mKnob1->UpdatePositionAngle();
  DSEBlur->SetValue(motion->Blur());
}

}  // namespace orv
