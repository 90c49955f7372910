/*
 * Ties the controls to the selected polygons through FBindings, a table whose rows tell how to
 * show a shape's value, how to apply it and, for the style values, how to remember it as the run's
 * default. The constructor builds the controls, adds the rows and connects the signals, in that
 * order. A user's change runs a handler that calls ApplyBinding with the control, and
 * RefreshControls goes the other way, from the shapes to the controls. FUpdating and FWidthGuard
 * keep one direction from setting off the other. Derived frames add rows to the same table and
 * reuse the field helpers.
 */
#include "panels/frames/polygon_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/document.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_select.h"
#include "panels/drag_undo.h"
#include "panels/form_rows.h"
#include "panels/frames/default_polygon_style.h"
#include "panels/frames/style_pictures.h"
#include "panels/num_field.h"
#include "panels/panel_host.h"
#include "platform/rtl/scope.h"
#include "shapes/polygon_shape.h"

namespace orv {

namespace {

using P = TdtpPolygonShape;
P& Poly(TdtpShape& s) { return static_cast<P&>(s); }
const P& Poly(const TdtpShape& s) { return static_cast<const P&>(s); }
DefaultPolygonStyle& Defaults() { return DefaultPolygonStyle::RunDefaults(); }

// The command whose caption names a shape kind in the title, by the kind's exact class.
struct TKindTitle {
  // Compared for equality with ClassName(), so a derived kind does not take its base's title.
  const char* ShapeClass;
  const char* Action;
};
constexpr TKindTitle kKindTitles[] = {
    {"TdtpEllipseShape", "acShapeAddEllipse"}, {"TdtpRectangleShape", "acShapeAddRectangle"},
    {"TdtpRoundRectShape", "acShapeAddRoundRect"}, {"TdtpTriangleShape", "acShapeAddTriangle"},
    {"TdtpStarShape", "acShapeAddStar"}, {"TdtpLineShape", "acShapeAddLine"},
};

}  // namespace

// BindControls copies the control pointers into its rows, so the controls have to exist by then.
// ConnectControls comes after the set-up, so that initial ranges and list filling call no handler.
// Translate sees this class's language section here, even when a derived frame is being built; the
// line and rounded-rectangle constructors call it again.
TfrPolygonShape::TfrPolygonShape(IPanelHost& host, QWidget* parent) : TfrShape(host, parent) {
  setObjectName("frPolygonShape");
  BuildFillRows();
  BuildOutlineRows();
  chbPreserveAspect = NamedControl(new QCheckBox("Preserve aspect ratio", sPanel1->widget()), "chbPreserveAspect");
  AddControl(chbPreserveAspect);
  BindControls();
  ConnectControls();
  Translate();
}

void TfrPolygonShape::BuildFillRows() {
  QWidget* inside = sPanel1->widget();
  chbUseFill = NamedControl(new QCheckBox("Polygon Fill", inside), "chbUseFill");
  AddControl(chbUseFill);
  sColorPanel2 = NamedControl(new TsColorPanel(inside), "sColorPanel2");
  AddControl(sColorPanel2);

  sGroupBox2 = NamedControl(new QGroupBox(inside), "sGroupBox2");
  const TFormRows fill(sGroupBox2, new QHBoxLayout(sGroupBox2));
  trbFillAlpha = fill.Make<QSlider>("trbFillAlpha");
  trbFillAlpha->setOrientation(Qt::Horizontal);
  trbFillAlpha->setRange(0, 255);
  trbFillAlpha->setTickPosition(QSlider::NoTicks);
  trbFillAlpha->setPageStep(16);
  new TDragUndoGroup(trbFillAlpha, Host().Document());
  const TFormRow alpha = fill.Row({"Label10", "Fill Alpha"}, trbFillAlpha, {"lbFillAlpha", "255"});
  FillAlphaLabel = alpha.Caption;
  lbFillAlpha = alpha.Unit;
  lbFillAlpha->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Room for four digits, one more than 255 needs, keeps the slider from changing length as the
  // number goes from one digit to three.
  lbFillAlpha->setMinimumWidth(lbFillAlpha->fontMetrics().horizontalAdvance("0000"));
  AddControl(sGroupBox2);
}

void TfrPolygonShape::BuildOutlineRows() {
  QWidget* inside = sPanel1->widget();
  chbUseOutline = NamedControl(new QCheckBox("Polygon Outline", inside), "chbUseOutline");
  AddControl(chbUseOutline);
  sColorPanel1 = NamedControl(new TsColorPanel(inside), "sColorPanel1");
  AddControl(sColorPanel1);

  sGroupBox5 = NamedControl(new QGroupBox(inside), "sGroupBox5");
  const TFormRows outline(sGroupBox5, new QHBoxLayout(sGroupBox5));
  OutlineWidthLabel = outline.Add(outline.Label("Label7", "Width:"));
  edOutlineWidth = outline.Add(outline.Field({"edOutlineWidth", 0, 10, 0.1, 2}));
  sOutlineStyle1 = outline.Add(outline.Make<QComboBox>("sOutlineStyle1"), 1);
  // An entry's position in this list is the stipple size given to the shape, so reordering the
  // entries would change what a choice means.
  FillOutlineStyleList(sOutlineStyle1);
  AddControl(sGroupBox5);
}

void TfrPolygonShape::BindControls() {
  // The table: one row per control. None of them blanks for several shapes: they show
  // shape 0's values. The outline style and the aspect lock record nothing themselves
  // (the lock also takes the shape's present ratio), the width not its margins: the
  // shape's former state is recorded.
  FBindings.Add({.Control = chbUseFill,
                 .Concerns = &IsShape<P>,
                 .Show = [this](const TdtpShape& s) { chbUseFill->setChecked(Poly(s).UseFill()); },
                 .Apply = [this](TdtpShape& s) { Poly(s).SetUseFill(chbUseFill->isChecked()); },
                 .Remember = [this] { Defaults().UseFill = chbUseFill->isChecked(); }});
  FBindings.Add({.Control = chbUseOutline,
                 .Concerns = &IsShape<P>,
                 .Show = [this](const TdtpShape& s) { chbUseOutline->setChecked(Poly(s).UseOutline()); },
                 .Apply = [this](TdtpShape& s) { Poly(s).SetUseOutline(chbUseOutline->isChecked()); },
                 .Remember = [this] { Defaults().UseOutline = chbUseOutline->isChecked(); }});
  {
    // FWidthGuard makes Show leave the field alone while its own change is being applied. The row
    // stores the flag's address, not its value, and so reads the present state at each Show.
    TControlBinding width = FieldBinding(edOutlineWidth, &P::OutlineWidth, &P::SetOutlineWidth, &FWidthGuard);
    width.Remember = [this] { Defaults().OutlineWidth = static_cast<float>(*edOutlineWidth->Value()); };
    // The width also sets the drawing margins, which its record does not keep.
    width.Record = erReplace;
    FBindings.Add(std::move(width));
  }
  FBindings.Add({.Control = sColorPanel1,
                 .Concerns = &IsShape<P>,
                 .Show = [this](const TdtpShape& s) { sColorPanel1->SetColor(Poly(s).OutlineColor()); },
                 .Apply = [this](TdtpShape& s) { Poly(s).SetOutlineColor(sColorPanel1->sColorSelect->ColorValue()); },
                 .Remember = [this] { Defaults().OutlineColor = sColorPanel1->sColorSelect->ColorValue(); }});
  FBindings.Add({.Control = sColorPanel2,
                 .Concerns = &IsShape<P>,
                 .Show = [this](const TdtpShape& s) { sColorPanel2->SetColor(Poly(s).FillColor()); },
                 .Apply = [this](TdtpShape& s) { Poly(s).SetFillColor(sColorPanel2->sColorSelect->ColorValue()); },
                 .Remember = [this] { Defaults().FillColor = sColorPanel2->sColorSelect->ColorValue(); }});
  FBindings.Add({.Control = trbFillAlpha,
                 .Concerns = &IsShape<P>,
                 .Show =
                     [this](const TdtpShape& s) {
                       // The label is set here as well because trbFillAlphaChange returns early
                       // while FUpdating is set.
                       trbFillAlpha->setValue(Poly(s).FillAlpha());
                       lbFillAlpha->setText(QString::number(Poly(s).FillAlpha()));
                     },
                 .Apply = [this](TdtpShape& s) { Poly(s).SetFillAlpha(trbFillAlpha->value()); },
                 .Remember = [this] { Defaults().FillAlpha = trbFillAlpha->value(); },
                 // Within a drag one record per shape is enough; the drag's group makes
                 // the whole drag one undo step.
                 .Merge = true});
  FBindings.Add({.Control = chbPreserveAspect,
                 .Concerns = &IsShape<P>,
                 .Show = [this](const TdtpShape& s) { chbPreserveAspect->setChecked(s.PreserveAspect()); },
                 .Apply = [this](TdtpShape& s) { s.SetPreserveAspect(chbPreserveAspect->isChecked()); },
                 .Record = erReplace});
  FBindings.Add({.Control = sOutlineStyle1,
                 .Concerns = &IsShape<P>,
                 .Show =
                     [this](const TdtpShape& s) {
                       const float stipple = Poly(s).StippleSize();
                       // Rounds to the nearest entry: 1.6 selects entry 2, and in the default
                       // rounding mode a tie such as 2.5 goes to the even 2. NaN and infinity are
                       // sorted out first because converting them to int is undefined. An index
                       // outside the list shows no entry, and HasValue is then false.
                       const int item = std::isfinite(stipple) ? static_cast<int>(std::nearbyint(stipple)) : -1;
                       sOutlineStyle1->setCurrentIndex(item >= 0 && item < sOutlineStyle1->count() ? item : -1);
                     },
                 .HasValue = [this] { return sOutlineStyle1->currentIndex() >= 0; },
                 .Apply = [this](TdtpShape& s) { Poly(s).SetStippleSize(static_cast<float>(sOutlineStyle1->currentIndex())); },
                 .Remember = [this] { Defaults().StippleSize = sOutlineStyle1->currentIndex(); },
                 .Record = erReplace});
}

// toggled, currentIndexChanged and valueChanged also fire when code changes the control, so a
// refresh can reach these handlers too.
void TfrPolygonShape::ConnectControls() {
  connect(chbUseFill, &QCheckBox::toggled, this, [this] { chbUseFillClick(); });
  connect(chbUseOutline, &QCheckBox::toggled, this, [this] { chbUseOutlineClick(); });
  connect(chbPreserveAspect, &QCheckBox::toggled, this, [this] { chbPreserveAspectClick(); });
  connect(sColorPanel1, &TsColorPanel::OnChange, this, [this] { sColorPanel1Change(); });
  connect(sColorPanel2, &TsColorPanel::OnChange, this, [this] { sColorPanel2Change(); });
  connect(trbFillAlpha, &QSlider::valueChanged, this, [this] { trbFillAlphaChange(); });
  connect(sOutlineStyle1, &QComboBox::currentIndexChanged, this, [this] { sOutlineStyle1Change(); });
  // WireField adds its own field to FWired, so edOutlineWidth is not in this list.
  FWired.insert(FWired.end(), {chbUseFill, chbUseOutline, chbPreserveAspect, sColorPanel1, sColorPanel2, trbFillAlpha,
                               sOutlineStyle1});
  CompactField(edOutlineWidth);
  WireField(edOutlineWidth, [this](bool finished) {
    // The guard stays set through EntryValue and the apply: a change reported meanwhile is
    // dropped, and a refresh meanwhile keeps the typed text.
    if (FUpdating || FWidthGuard) return;
    TRestore guard(FWidthGuard, true);
    if (EntryValue(edOutlineWidth, finished)) ApplyOutlineWidth();
  });
}

// The lambdas were connected with this as their context, so naming it as the receiver finds them.
// FWired is still whole here; the child widgets go later, in the QWidget destructor.
TfrPolygonShape::~TfrPolygonShape() {
  // The widgets outlive this part of the frame: what they report while they are torn
  // down (a field losing the focus) must not reach the handlers.
  for (QObject* control : FWired) disconnect(control, nullptr, this, nullptr);
}

// The minimum width is measured in the field's own font on a number of three digits and two
// decimals. The field is returned so that the call can stand inside WireField's.
NumField* TfrPolygonShape::CompactField(NumField* edit) {
  edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000.00")) + 28);
  return edit;
}

void TfrPolygonShape::WireField(NumField* edit, std::function<void(bool)> handler) {
  new TDragUndoGroup(edit, Host().Document());  // a held arrow is one undo step
  // Tested at the moment of the event, not when wired, since a frame can change the range later.
  // An empty field is not pending, so leaving it applies nothing.
  auto pending = [edit] { return edit->Value() && *edit->Value() < edit->Minimum(); };
  connect(edit, &NumField::changed, this, [handler] { handler(false); });
  connect(edit, &NumField::keyDown, this, [handler, pending](int key) {
    // Up and Down have stepped the field already; Enter ends an entry held below the
    // minimum (the rest applied as it was typed).
    if (key == NumField::KeyUp || key == NumField::KeyDown || (key == NumField::KeyEnter && pending())) handler(true);
  });
  connect(edit, &NumField::exited, this, [handler, pending] {
    if (pending()) handler(true);
  });
  connect(edit, &NumField::stepClicked, this, [edit, handler](int direction) {
    // A blank field stands for several values: there is nothing to step from.
    if (!edit->Value()) return;
    {
      // Blocked so that the step runs the handler once, below, and not also through changed.
      const QSignalBlocker quiet(edit);
      // The step ends at the limits: with increment 0.1 and maximum 10, direction 1 at 9.95 gives
      // 10.
      edit->SetValue(std::clamp(*edit->Value() + direction * edit->Increment(), edit->Minimum(), edit->Maximum()));
    }
    handler(true);
  });
  FWired.push_back(edit);
}

// The two limits are treated differently during typing. In a range of 5 to 20, an unfinished 1
// gives no value and its text stays, a finished 1 becomes 5, and 30 becomes 20 at once, since more
// digits cannot bring it back into range. Callers test whether a value came back, so 0 counts as
// one.
std::optional<double> TfrPolygonShape::EntryValue(NumField* edit, bool finished) {
  const std::optional<double> v = edit->Value();
  if (!v) return std::nullopt;
  if (*v < edit->Minimum() && !finished) return std::nullopt;
  const double clamped = std::clamp(*v, edit->Minimum(), edit->Maximum());
  if (clamped != *v) {
    // A changed signal from the write-back would run the handler inside itself.
    const QSignalBlocker quiet(edit);
    edit->SetValue(clamped);
  }
  return clamped;
}

// The comparison is in float, the precision in which values are applied, so a typed 0.1 matches a
// stored 0.1f. An empty field, or one without the focus, is written in any case.
void TfrPolygonShape::ShowValue(NumField* edit, double value) {
  // Rewriting the text under the user's cursor would turn "1" into "1.00" before the
  // next digit arrives.
  if (edit->hasFocus() && edit->Value() && static_cast<float>(*edit->Value()) == static_cast<float>(value)) return;
  edit->SetValue(value);
}

void TfrPolygonShape::RefreshControls() {
  TfrShape::RefreshControls();
  if (ShapeCount() == 0) return;
  const std::string kind = FShapes[0]->ClassName();
  // Stays a single space when no class name in kKindTitles matches.
  QString text = " ";
  for (const TKindTitle& t : kKindTitles)
    if (kind == t.ShapeClass) text = Host().Caption(t.Action).remove('&');
  lblTitle->setText(ShapeCount() == 1 ? text : QString("%1 (%2)").arg(text).arg(ShapeCount()));
  // Shows the rows of derived frames too, since they sit in the same table.
  FBindings.Refresh(FShapes);
}

void TfrPolygonShape::chbUseFillClick() { ApplyBinding(chbUseFill); }
void TfrPolygonShape::chbUseOutlineClick() { ApplyBinding(chbUseOutline); }
void TfrPolygonShape::chbPreserveAspectClick() { ApplyBinding(chbPreserveAspect); }
void TfrPolygonShape::sOutlineStyle1Change() { ApplyBinding(sOutlineStyle1); }
void TfrPolygonShape::sColorPanel1Change() { ApplyBinding(sColorPanel1); }
void TfrPolygonShape::sColorPanel2Change() { ApplyBinding(sColorPanel2); }

void TfrPolygonShape::trbFillAlphaChange() {
  if (FUpdating) return;
  // The label follows the drag: the frame is bound again only when the drag ends.
  lbFillAlpha->setText(QString::number(trbFillAlpha->value()));
  ApplyBinding(trbFillAlpha);
}

// Takes the entry as finished, unlike the wired handler during typing, so a value below the
// minimum is clamped instead of held.
void TfrPolygonShape::edOutlineWidthChange() {
  if (FUpdating || FWidthGuard) return;
  TRestore guard(FWidthGuard, true);
  if (EntryValue(edOutlineWidth, true)) ApplyOutlineWidth();
}

// Does no clamping of its own, so both callers run EntryValue first.
void TfrPolygonShape::ApplyOutlineWidth() { ApplyBinding(edOutlineWidth); }

}  // namespace orv
