/*
 * Builds and runs the panel that edits a shadow effect. A user's change reaches a handler and ends
 * in ApplyBinding, whose binding from BindControls reads the value out of the widgets. The way
 * back is RefreshControls, which shows the bound shadow's values. Blur and intensity take their
 * value from the slider, and their spin edits only move it; the knob plays the same part for the
 * angle. FSyncing is set while one control of such a pair updates the other, so that the update
 * does not come back as a second edit.
 */
#include "panels/effects/shadow_inlay.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "effects/shadow_effect.h"
#include "panels/colour/color_select.h"
#include "panels/drag_undo.h"
#include "panels/effects/knob.h"
#include "panels/named_widgets.h"
#include "panels/num_field.h"
#include "panels/panel_host.h"

namespace orv {

namespace kit = knob_inlays;

namespace {

// One slider position is 0.015 mm: 3 mm gives 3 / 15 * 1000 = 200. The Blur binding holds the
// inverse formula, so the 15 must change in both places.
int ShadowBlurPos(double blur) { return RoundHalfEven(blur / 15 * 1000); }
// An intensity of 2 is the slider's end: 1.4 gives position 700, shown as 140 %.
int ShadowIntensityPos(double intensity) { return RoundHalfEven(intensity / 2 * 1000); }

}  // namespace

TdtpEffectClass TfrShadowInlay::EditedClass() { return EffectClassOf<TdtpShadowEffect>(); }

TfrShadowInlay::TfrShadowInlay(IPanelHost& host, QWidget* parent) : TfrInlay(host, parent, EditedClass()) {
  setObjectName("frShadowInlay");
  pnlEffectName->setText("Shadow");
  Body = new QWidget(sPanel1->widget());
  Body->setObjectName("pnlShadow");
  Content()->insertWidget(0, Body);
  auto* grid = new QGridLayout(Body);
  grid->setContentsMargins(0, 0, 0, 0);
  TdtpDocument& document = host.Document();
  BuildDepthAndAngle(grid, document);
  BuildBlurAndIntensity(grid, document);
  // Bindings and connections use the widget pointers that the Build methods fill, so both come
  // after them. Connecting last also keeps the starting values set while building from reaching a
  // handler.
  BindControls();
  ConnectControls();
  Body->hide();
  Translate();
}

void TfrShadowInlay::BuildDepthAndAngle(QGridLayout* grid, TdtpDocument& document) {
  DepthLabel = NewLabel(Body, "sLabel1", "Depth");
  shsize = kit::NewSpin(Body, "shsize", 0, 50, 1, 0, false);  // its arrows are SizeUpClick and SizeDownClick
  new TDragUndoGroup(shsize, document);  // a held arrow is one undo step
  ColorLabel = NewLabel(Body, "sLabel2", "Shadow Color");
  cpbColor = new TsColorSelectEx(Body);
  cpbColor->setObjectName("cpbColor");
  cpbColor->SetHost(&Host());
  grid->addWidget(DepthLabel, 0, 0);
  grid->addWidget(shsize, 0, 1);
  grid->addWidget(ColorLabel, 0, 2);
  grid->addWidget(cpbColor, 0, 3);

  mKnob1 = new TmKnob(Body);
  mKnob1->setObjectName("mKnob1");
  mKnob1->setFixedSize(88, 88);
  mKnob1->SetMax(200);
  mKnob1->SetMin(-200);
  mKnob1->SetMarkStyle(msLine);
  mKnob1->SetFaceColor(clRed);
  mKnob1->SetTickColor(clMaroon);
  mKnob1->SetPicture(TmKnob::DrawFace(88, QColor(0xB0, 0xB4, 0xBC)));
  sDecimalSpinEdit1 = kit::NewSpin(Body, "sDecimalSpinEdit1", -180, 180, 1, 0);
  sLabAng1 = NewLabel(Body, "sLabAng1", "0");
  grid->addWidget(mKnob1, 1, 0, 3, 2, Qt::AlignCenter);
  grid->addWidget(sDecimalSpinEdit1, 1, 2);
  grid->addWidget(sLabAng1, 2, 2);
}

void TfrShadowInlay::BuildBlurAndIntensity(QGridLayout* grid, TdtpDocument& document) {
  BlurLabel = NewLabel(Body, "sLabel3", "Blur radius [mm]");
  trbBlur = kit::NewSlider(Body, "trbBlur", 1, 1000, 10, 50, 50);
  // Position 200 is 3 mm, in step with the starting text of lbBlur.
  trbBlur->setValue(200);
  new TDragUndoGroup(trbBlur, document);
  DSEBlur = kit::NewSpin(Body, "DSEBlur", 0, 15, 0.5, 3);
  DSEBlur->SetValue(1);
  new TDragUndoGroup(DSEBlur, document);
  lbBlur = NewLabel(Body, "lbBlur", "3.0");
  grid->addWidget(BlurLabel, 4, 0, 1, 2);
  grid->addWidget(lbBlur, 4, 3, Qt::AlignRight);
  grid->addWidget(trbBlur, 5, 0, 1, 3);
  grid->addWidget(DSEBlur, 5, 3);

  IntensityLabel = NewLabel(Body, "sLabel4", "Intensity (%)");
  trbIntensity = kit::NewSlider(Body, "trbIntensity", 0, 1000, 10, 50, 50);
  trbIntensity->setValue(700);
  new TDragUndoGroup(trbIntensity, document);
  // The spin edit counts in per cent and the effect in fractions: 0..200 here is 0..2 there.
  DSEIntensity = kit::NewSpin(Body, "DSEIntensity", 0, 200, 10, 3);
  new TDragUndoGroup(DSEIntensity, document);
  lbIntensity = NewLabel(Body, "lbIntensity", "140.0%");
  grid->addWidget(IntensityLabel, 6, 0, 1, 2);
  grid->addWidget(lbIntensity, 6, 3, Qt::AlignRight);
  grid->addWidget(trbIntensity, 7, 0, 1, 3);
  grid->addWidget(DSEIntensity, 7, 3);
  grid->setColumnStretch(2, 1);
}

void TfrShadowInlay::BindControls() {
  // The depth edit shows tenths of a millimetre; the angle edit turns the knob, whose
  // position is the angle the shadow keeps; the spin edits of blur and intensity move
  // their sliders, which set the values.
  FBindings.Add(EffectRowBinding(shsize, "DeltaS", [this] { return double(static_cast<float>(kit::SpinInt(shsize)) / 10); }));
  FBindings.Add(EffectRowBinding(cpbColor, "Color", [this] { return double(cpbColor->ColorValue()); }));
  // Both angle controls take DeltaA from the knob, so a typed angle must move the knob before its
  // binding is applied.
  for (QObject* angle : std::initializer_list<QObject*>{mKnob1, sDecimalSpinEdit1})
    FBindings.Add(EffectRowBinding(angle, "DeltaA", [this] { return double(mKnob1->Position()); }));
  FBindings.Add(EffectRowBinding(
      trbBlur, "Blur", [this] { return double(static_cast<float>(trbBlur->value() / 1000.0 * 15)); }, true));
  FBindings.Add(EffectRowBinding(
      trbIntensity, "Intensity", [this] { return double(static_cast<float>(trbIntensity->value() / 1000.0 * 2)); },
      true));
}

void TfrShadowInlay::ConnectControls() {
  // Typing, leaving and the keys below can all report the same size; ApplySize returns early when
  // the stored distance already matches.
  connect(shsize, &NumField::changed, this, &TfrShadowInlay::ApplySize);
  connect(shsize, &NumField::exited, this, &TfrShadowInlay::ApplySize);
  connect(shsize, &NumField::keyDown, this, [this](int key) {
    if (key == NumField::KeyUp || key == NumField::KeyDown || key == NumField::KeyEnter) ApplySize();
  });
  connect(shsize, &NumField::stepClicked, this, [this](int direction) {
    if (direction > 0) SizeUpClick();
    else SizeDownClick();
  });
  connect(cpbColor, &TsColorSelectEx::OnChange, this, &TfrShadowInlay::ColorChange);
  mKnob1->OnChange = [this](TmKnob*, int position) { KnobChange(position); };
  // The knob sets the angle at every position it passes: the whole drag is one step.
  mKnob1->OnMouseDown = [this](TmKnob*, Qt::MouseButton, Qt::MouseButtons, int, int) {
    if (Shadow() && !FUpdating) FKnobDrag.Begin(kit::DocumentOf(FEffect));
  };
  // End runs on every release, also after a press that began no group, so FKnobDrag must accept an
  // End without a Begin.
  mKnob1->OnMouseUp = [this](TmKnob*, Qt::MouseButton, Qt::MouseButtons, int, int) { FKnobDrag.End(); };
  connect(sDecimalSpinEdit1, &NumField::changed, this, &TfrShadowInlay::AngleChange);
  connect(trbBlur, &QSlider::valueChanged, this, &TfrShadowInlay::BlurChange);
  connect(DSEBlur, &NumField::changed, this, &TfrShadowInlay::BlurSpinChange);
  connect(trbIntensity, &QSlider::valueChanged, this, &TfrShadowInlay::IntensityChange);
  connect(DSEIntensity, &NumField::changed, this, &TfrShadowInlay::IntensitySpinChange);
}

TfrShadowInlay::~TfrShadowInlay() {
  QuietControls();
  // The knob's handlers reach into this editor: none may run while its parts go.
  mKnob1->OnChange = nullptr;
  // This destructor does not delete the knob, while FKnobDrag is gone once the body has ended; a
  // mouse handler left in place could still reach it.
  mKnob1->OnMouseDown = nullptr;
  mKnob1->OnMouseUp = nullptr;
}

TdtpShadowEffect* TfrShadowInlay::Shadow() const { return BoundAs<TdtpShadowEffect>(); }

void TfrShadowInlay::RefreshControls() {
  TfrInlay::RefreshControls();
  TdtpShadowEffect* shadow = Shadow();
  Body->setVisible(shadow != nullptr);
  if (!shadow) return;
  // Colour, blur and intensity are shown even while FSyncing is set; the two Show methods leave
  // their spin edits alone in that case.
  cpbColor->SetColorValue(shadow->Color());
  ShowBlur(shadow->Blur());
  ShowIntensity(shadow->Intensity());
  if (FSyncing) return;  // the value being typed stays as it is
  shsize->SetValue(RoundHalfEven(double(shadow->DeltaS()) * 10));
  mKnob1->SetPosition(shadow->DeltaA());
  // The angle comes from the position the knob took, not from the shadow, so edit and label agree
  // with the knob. Position 0 reads 90, and position 135 reads -45.
  const int angle = kit::WrapAngle(90 - mKnob1->Position());
  sDecimalSpinEdit1->SetValue(angle);
  sLabAng1->setText(QString::number(angle));
  mKnob1->UpdatePositionAngle();
}

void TfrShadowInlay::ShowBlur(float blur) {
  lbBlur->setText(InlayNumberText("%3.1f", blur));
  {
    // With its signal on, setValue could run BlurChange and store the rounded position: 3.01 mm
    // would land on 201 and become 3.015 mm.
    const QSignalBlocker quiet(trbBlur);  // showing a value applies nothing
    trbBlur->setValue(ShadowBlurPos(blur));
  }
  // FSyncing is already set when the change began in DSEBlur, whose text must then stay as typed.
  // Otherwise it is set here, so that BlurSpinChange ignores the new text.
  if (!FSyncing) {
    TRestore sync(FSyncing, true);
    DSEBlur->SetValue(blur);
  }
}

void TfrShadowInlay::ShowIntensity(float intensity) {
  lbIntensity->setText(InlayNumberText("%3.1f%%", double(intensity) * 100));
  {
    const QSignalBlocker quiet(trbIntensity);
    trbIntensity->setValue(ShadowIntensityPos(intensity));
  }
  if (!FSyncing) {
    TRestore sync(FSyncing, true);
    DSEIntensity->SetValue(double(intensity) * 100);
  }
}

void TfrShadowInlay::ApplySize() {
  TdtpShadowEffect* shadow = Shadow();
  // The last test is for an empty edit, not for zero: a size of 0 is applied.
  if (!shadow || FUpdating || FSyncing || !shsize->Value()) return;
  // The edit counts tenths: a stored 1.23 shows as 12, and as long as 12 stands there the 1.23 is
  // kept.
  const int size = kit::SpinInt(shsize);
  // Leaving the edit as it shows the stored distance changes nothing, also where the
  // stored distance has a finer step than the edit shows.
  if (size == RoundHalfEven(double(shadow->DeltaS()) * 10)) return;
  // A refresh caused by this edit then stops before it rewrites shsize.
  TRestore sync(FSyncing, true);
  ApplyBinding(shsize);
}

void TfrShadowInlay::StepSize(int delta) {
  if (!Shadow() || FUpdating || shsize->objectName() != "shsize") return;
  // At the ends a step has no effect: 50 + 1 is held at 50, and 0 - 1 at 0.
  const int size = std::clamp(kit::SpinInt(shsize) + delta, 0, 50);
  shsize->SetValue(size);  // its change applies it
  ApplySize();
}

void TfrShadowInlay::SizeUpClick() { StepSize(1); }
void TfrShadowInlay::SizeDownClick() { StepSize(-1); }

void TfrShadowInlay::KnobChange(int position) {
  TdtpShadowEffect* shadow = Shadow();
  if (!shadow || FUpdating || FSyncing) return;
  TRestore sync(FSyncing, true);
  // The same formula serves both directions, since 90 - (90 - a) is a again; AngleChange uses it
  // to turn the knob.
  const int angle = kit::WrapAngle(90 - position);
  sDecimalSpinEdit1->SetValue(angle);
  ApplyBinding(mKnob1);
  sLabAng1->setText(QString::number(angle));
}

void TfrShadowInlay::AngleChange() {
  TdtpShadowEffect* shadow = Shadow();
  if (!shadow || FUpdating || FSyncing || !sDecimalSpinEdit1->Value()) return;
  // If moving the knob calls KnobChange, the guard makes that call return, and the typed angle is
  // not rewritten.
  TRestore sync(FSyncing, true);
  const int angle = kit::SpinInt(sDecimalSpinEdit1);
  mKnob1->SetPosition(kit::WrapAngle(90 - angle));
  ApplyBinding(sDecimalSpinEdit1);
  sLabAng1->setText(QString::number(angle));
  mKnob1->UpdatePositionAngle();
}

void TfrShadowInlay::BlurChange() {
  TdtpShadowEffect* shadow = Shadow();
  if (!shadow || FUpdating) return;
  // The binding reads the slider, and what is shown afterwards is read back from the shadow.
  ApplyBinding(trbBlur);
  // While a drag holds the document's change events back the refresh comes at its end;
  // the label and the spin edit follow the slider meanwhile.
  ShowBlur(shadow->Blur());
}

void TfrShadowInlay::BlurSpinChange() {
  if (!Shadow() || FUpdating || FSyncing || !DSEBlur->Value()) return;
  // Moving the slider runs BlurChange, which does not test FSyncing and so applies the value; the
  // flag only keeps ShowBlur from overwriting the typed text.
  TRestore sync(FSyncing, true);
  trbBlur->setValue(ShadowBlurPos(*DSEBlur->Value()));
}

void TfrShadowInlay::IntensityChange() {
  TdtpShadowEffect* shadow = Shadow();
  if (!shadow || FUpdating) return;
  ApplyBinding(trbIntensity);
  ShowIntensity(shadow->Intensity());
}

void TfrShadowInlay::IntensitySpinChange() {
  if (!Shadow() || FUpdating || FSyncing || !DSEIntensity->Value()) return;
  TRestore sync(FSyncing, true);
  // Per cent to position is a factor of 5, so a position is 0.2 %: 140 gives 700, and 33.25 gives
  // 166.25, rounded to 166, which stores 33.2 %.
  trbIntensity->setValue(RoundHalfEven(*DSEIntensity->Value() / 2 / 100 * 1000));
}

void TfrShadowInlay::ColorChange() {
  ApplyBinding(cpbColor);
}

}  // namespace orv
