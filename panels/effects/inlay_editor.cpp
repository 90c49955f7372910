/*
 * Builds an editor's controls from the rows of its table and moves values between them and the
 * bound effect. A slider's change goes through SliderChange to ApplyBinding and the effect, and
 * the value the effect then holds is shown in the label and spin edit; a spin edit takes the same
 * path by moving its slider. RefreshControls runs the other way, with FUpdating set so that the
 * handlers it triggers return at once. The table is held by reference and its rows are captured by
 * the bindings, so it must outlive the editor.
 */
#include "panels/effects/inlay_editor.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

#include "panels/colour/color_panel.h"
#include "panels/colour/color_select.h"
#include "panels/colour/colors_panel.h"
#include "panels/colour/hsv_box.h"
#include "panels/effects/inlay_conventions.h"
#include "panels/named_widgets.h"
#include "panels/panel_host.h"

namespace orv {

InlayEditor::InlayEditor(IPanelHost& host, const TInlayTable& table, QWidget* parent)
    : TfrInlay(host, parent, table.EffectClass), FTable(table) {
  setObjectName(QString::fromLatin1(table.ClassName).mid(1));  // "frBlurInlay"
  pnlEffectName->setText(table.Title);
  QWidget* inside = Inside();

  // Sized before the loop because BuildSlider fills its entry by index, and the handlers later
  // find their controls by the same row number.
  FSliders.resize(table.Sliders.size());
  QHBoxLayout* line = nullptr;
  for (int i = 0; i < int(table.Sliders.size()); ++i) BuildSlider(i, inside, line);

  for (int i = 0; i < int(table.Checks.size()); ++i) {
    const TInlayCheck& c = table.Checks[i];
    auto* box = new QCheckBox(c.Text, inside);
    box->setObjectName(c.Name);
    FBindings.Add(EffectRowBinding(box, c.Property, [box, &c] { return box->isChecked() ? c.Checked : c.Unchecked; },
                                   c.Merge));
    // clicked, not toggled: a refresh that ticks the box must not write back.
    connect(box, &QCheckBox::clicked, this, [this, box] { ApplyBinding(box); });
    FChecks.push_back(box);
    AddRow(box);
  }

  // The sliders and check boxes exist by now, but sColorPanel1 is still null, so a hook's Build
  // cannot use it.
  if (table.MakeHook) {
    FHook = table.MakeHook();
    FHook->Build(*this);
  }

  if (table.Colour) {
    sColorPanel1 = new TsColorPanel(inside);
    sColorPanel1->setObjectName("sColorPanel1");
    sColorPanel1->SetHost(&host);
    if (table.Colour->Parts != cpWhole) {
      for (QWidget* w : std::initializer_list<QWidget*>{sColorPanel1->ColorPanel, sColorPanel1->MainPal,
                                                         sColorPanel1->sEditHex, sColorPanel1->lblHex})
        w->hide();
    }
    if (table.Colour->Parts == cpPickerOnly) sColorPanel1->sColorSelect->hide();
    TsColorPanel* panel = sColorPanel1;
    FBindings.Add(EffectRowBinding(panel, table.Colour->Property, [panel] { return double(panel->Color()); }));
    connect(sColorPanel1, &TsColorPanel::OnChange, this, [this] { ApplyBinding(sColorPanel1); });
    if (table.Colour->Pick) new TPickWithEffectOff(sColorPanel1, *this);
    AddRow(sColorPanel1);
  }
  // Comes last, when the hook's controls and the colour panel are in place too.
  Translate();
}

InlayEditor::~InlayEditor() {
  QuietControls();
  // The controls outlive this part of the editor: what they report while they are
  // torn down must not reach the handlers.
  for (const TSliderControls& c : FSliders) {
    disconnect(c.Slider, nullptr, this, nullptr);
    if (c.Spin) disconnect(c.Spin, nullptr, this, nullptr);
  }
  if (sColorPanel1) disconnect(sColorPanel1, nullptr, this, nullptr);
}

QWidget* InlayEditor::Inside() const { return sPanel1->widget(); }

void InlayEditor::AddRow(QWidget* control) { AddControl(control); }

void InlayEditor::BuildSlider(int row, QWidget* inside, QHBoxLayout*& line) {
  const TInlaySlider& s = FTable.Sliders[row];
  TSliderControls& c = FSliders[row];
  if (s.Caption.Name) AddRow(NewLabel(inside, s.Caption.Name, s.Caption.Text));
  // The first slider starts a line even when it is flagged ifSameRow, as there is none to share
  // yet.
  if (!line || !(s.Flags & ifSameRow)) {
    line = new QHBoxLayout;
    Content()->insertLayout(Content()->count() - 1, line);
  }
  if (s.LeftEnd.Name) line->addWidget(NewLabel(inside, s.LeftEnd.Name, s.LeftEnd.Text));

  c.Slider = new QSlider(Qt::Horizontal, inside);
  c.Slider->setObjectName(s.Name);
  // The range precedes the value because QSlider clamps to the range in force: under its default
  // of 0 to 99 an initial 150 would become 99. The handlers are connected further down, so the
  // initial value reaches no effect.
  c.Slider->setRange(s.Min, s.Max);
  c.Slider->setSingleStep(s.Line);
  c.Slider->setPageStep(s.Page);
  c.Slider->setTickInterval(s.Ticks);
  c.Slider->setTickPosition(s.Ticks > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
  c.Slider->setValue(s.Initial);
  HoldAsOneStep(c.Slider, *this);
  if (s.Flags & ifAdj) new TAdjustWhileHeld(c.Slider, *this);
  if (s.Flags & ifRelease) {
    // The position shows in the spin edit while the slider is held; the value is set
    // once, on release. Keys still set it at once.
    c.Slider->setTracking(false);
    connect(c.Slider, &QSlider::sliderMoved, this, [this, row](int pos) { SliderMoved(row, pos); });
  }
  QSlider* slider = c.Slider;
  FBindings.Add(EffectRowBinding(
      slider, s.Property, [this, row, slider] { return SliderValue(row, slider->value()); },
      s.Flags & ifMerge));
  connect(c.Slider, &QSlider::valueChanged, this, [this, row] { SliderChange(row); });
  line->addWidget(c.Slider, 1);

  if (s.RightEnd.Name) line->addWidget(NewLabel(inside, s.RightEnd.Name, s.RightEnd.Text));
  if (s.ValueLabel.Name) {
    c.Value = NewLabel(inside, s.ValueLabel.Name, "");
    // Room for a long number is reserved so that the slider beside the label keeps its length as
    // the digits change.
    c.Value->setMinimumWidth(c.Value->fontMetrics().horizontalAdvance("-200.000") + 4);
    c.Value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(c.Value);
  }
  if (s.Spin.Name) {
    c.Spin = new QDoubleSpinBox(inside);
    c.Spin->setObjectName(s.Spin.Name);
    // The decimals come before the range, since the spin box rounds its limits to them: at the
    // default two, a limit of 0.125 would lose its last digit.
    c.Spin->setDecimals(s.Spin.Decimals);
    c.Spin->setRange(s.Spin.Min, s.Spin.Max);
    c.Spin->setSingleStep(s.Spin.Increment);
    c.Spin->setValue(s.Spin.Initial);
    HoldAsOneStep(c.Spin, *this);
    connect(c.Spin, &QDoubleSpinBox::valueChanged, this, [this, row] { SpinChange(row); });
    line->addWidget(c.Spin);
  }
}

double InlayEditor::SliderValue(int row, int32_t pos) const {
  const TInlaySlider& s = FTable.Sliders[row];
  return s.ToValue ? s.ToValue(pos) : pos;
}

int32_t InlayEditor::SliderPos(int row, double value) const {
  const TInlaySlider& s = FTable.Sliders[row];
  return s.ToPos ? s.ToPos(value) : RoundHalfEven(value);
}

double InlayEditor::SpinOf(int row, double value, int32_t pos) const {
  return FTable.Sliders[row].Flags & ifSpinShowsPos ? pos : value;
}

void InlayEditor::ShowValue(int row, double value, int32_t pos) {
  const TSliderControls& c = FSliders[row];
  if (c.Value) c.Value->setText(InlayNumberText(FTable.Sliders[row].ValueLabel.Text, value));
  // The value being typed is not overwritten by the change it causes.
  if (c.Spin && !FSyncing) {
    // Without the blocker, filling the spin edit would run SpinChange, and a value the spin edit
    // had rounded or clamped could move the slider and be applied as a second edit.
    const QSignalBlocker quiet(c.Spin);
    c.Spin->setValue(SpinOf(row, value, pos));
  }
}

void InlayEditor::SliderChange(int row) {
  const TInlaySlider& s = FTable.Sliders[row];
  QSlider* slider = FSliders[row].Slider;
  TdtpEffect* effect = BoundEffect();
  if (FUpdating || !effect) return;
  // Qt clears the down state before it reports the new value of a released slider, so the change
  // at the release passes this test.
  if ((s.Flags & ifRelease) && slider->isSliderDown()) return;  // applied on release
  // Read before the value is applied, because a refresh during ApplyBinding may move the slider.
  const int32_t pos = slider->value();
  ApplyBinding(slider);
  // The edit's end may have bound the editor again, to this effect or another.
  if (effect == BoundEffect()) ShowValue(row, EffectValue(*effect, s.Property), pos);
}

// Only the label and the spin edit follow the drag here; the effect keeps its old value until the
// release.
void InlayEditor::SliderMoved(int row, int32_t pos) {
  if (FUpdating) return;
  ShowValue(row, SliderValue(row, pos), pos);
}

void InlayEditor::SpinChange(int row) {
  const TInlaySlider& s = FTable.Sliders[row];
  const TSliderControls& c = FSliders[row];
  if (FUpdating || FSyncing || !BoundEffect()) return;
  if ((s.Flags & ifRelease) && c.Slider->isSliderDown()) return;  // the drag shows in it
  const double typed = c.Spin->value();
  // With ifSpinShowsPos the typed number is a position already; otherwise it is a value to
  // convert. Without a ToPos, 12.4 gives position 12, so the effect gets the value of 12, and
  // nothing is applied if the slider stands there already.
  const int32_t pos = s.Flags & ifSpinShowsPos ? RoundHalfEven(typed) : SliderPos(row, typed);
  // While this is set, ShowValue leaves the spin edit alone, so the 12.4 being typed is not
  // replaced by 12 under the user's cursor.
  FSyncing = true;
  c.Slider->setValue(pos);  // its change handler applies the value
  FSyncing = false;
}

void InlayEditor::RefreshControls() {
  TfrInlay::RefreshControls();
  // Runs before the return below, so a hook can also reset its controls when no effect of the
  // editor's class is bound.
  if (FHook) FHook->BeforeClassTest(*this);
  TdtpEffect* effect = BoundEffect();
  if (!effect) return;
  for (int i = 0; i < int(FSliders.size()); ++i) {
    const TInlaySlider& s = FTable.Sliders[i];
    QSlider* slider = FSliders[i].Slider;
    // The label and spin edit are skipped as well, so they go on showing the dragged position, not
    // the effect's older value.
    if ((s.Flags & ifRelease) && slider->isSliderDown()) continue;  // a held slider keeps its place
    const double value = EffectValue(*effect, s.Property);
    slider->setValue(SliderPos(i, value));
    // The slider's own position is passed because setValue may have clamped it. A value of 150 on
    // a slider ending at 100 puts the slider at 100 while the label still says 150, and the effect
    // keeps its 150.
    ShowValue(i, value, slider->value());
  }
  // The box is ticked only on an exact match with Checked; a value equal to neither of the row's
  // two shows as unticked and stays in the effect until the user clicks.
  for (int i = 0; i < int(FChecks.size()); ++i)
    FChecks[i]->setChecked(EffectValue(*effect, FTable.Checks[i].Property) == FTable.Checks[i].Checked);
  if (sColorPanel1) {
    uint32_t bits = PropertyColourBits(EffectValue(*effect, FTable.Colour->Property));
    // Clears the top byte: 0xFF336699 is shown as 0x00336699.
    if (FTable.Colour->HueOnly) bits &= 0x00FFFFFFu;
    sColorPanel1->SetColor(TColorFromBits(bits));
  }
  // Last, so that what the hook sets stands over what the table's rows have filled in.
  if (FHook) FHook->Refresh(*this, *effect);
}

}  // namespace orv
