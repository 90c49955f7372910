#include "panels/shape_frame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "engine/document.h"
#include "engine/shape.h"
#include "panels/drag_undo.h"
#include "panels/form_rows.h"
#include "panels/io/decimal_round.h"
#include "panels/io/display_unit.h"
#include "panels/named_widgets.h"
#include "panels/num_field.h"
#include "panels/panel_host.h"
#include "shapes/polygon_shape.h"

namespace orv {

namespace {

// What an entry may be, in display units, strictly between.
constexpr double kEntryLimit = 1000;
constexpr double kAngleLimit = 360;
// The smallest side the shapes keep when they are resized by the mouse: a smaller width
// or height typed here would make a shape without area, or a mirrored one.
constexpr float kMinSide = 0.1f;

// The name the program gives a page's background shape.
constexpr char kBackgroundName[] = "tlo";

}  // namespace

TfrShape::TfrShape(IPanelHost& host, QWidget* parent) : TfrBase(host, parent) {
  setObjectName("frShape");
  const TFormRows rows(sPanel1->widget(), Content());
  BuildAlphaRow(rows);
  BuildPlaceBox(rows);
  sBevel1 = rows.Add(rows.Make<QFrame>("sBevel1"));
  sBevel1->setFrameShape(QFrame::HLine);
  sBevel1->setFrameShadow(QFrame::Sunken);
  Content()->addStretch(1);
  BindPlace();

  // The frame shows lengths in the display unit: a new unit shows them anew at once.
  FUnitSubscription = host.DisplayUnit().Subscribe([this] { BindDocument(FDocument); });
  Translate();
}

void TfrShape::BuildAlphaRow(const TFormRows& rows) {
  AlphaLabel = rows.Add(rows.Label("Label1", "Master Alpha"));
  trbAlpha = rows.Make<QSlider>("trbAlpha");
  trbAlpha->setOrientation(Qt::Horizontal);
  trbAlpha->setRange(0, 255);
  trbAlpha->setTickPosition(QSlider::NoTicks);
  trbAlpha->setPageStep(16);
  new TDragUndoGroup(trbAlpha, Host().Document());
  connect(trbAlpha, &QSlider::valueChanged, this, [this] { trbAlphaChange(); });
  lbAlpha = rows.Row({}, trbAlpha, {"lbAlpha", "255"}).Unit;
  lbAlpha->setMinimumWidth(lbAlpha->fontMetrics().horizontalAdvance("Various") + 4);
}

void TfrShape::BuildPlaceBox(const TFormRows& rows) {
  sGroupBox1 = rows.Add(rows.Group("sGroupBox1", ""));
  auto* grid = new QGridLayout(sGroupBox1);
  const TFormRows box(sGroupBox1, nullptr);
  LeftLabel = box.Label("Label3", "Left");
  TopLabel = box.Label("Label4", "Top");
  WidthLabel = box.Label("Label5", "Width");
  HeightLabel = box.Label("Label6", "Height");
  AngleLabel = box.Label("Label2", "Rotation Angle");
  AngleLabel->setWordWrap(true);
  auto newEdit = [&](const char* name) {
    NumField* edit = box.Field({name});
    new TDragUndoGroup(edit, Host().Document());
    connect(edit, &NumField::changed, this, [this, edit] { Apply(edit); });
    connect(edit, &NumField::exited, this, [this, edit] { EditExit(edit); });
    connect(edit, &NumField::keyDown, this, [this, edit](int key) { EditKeyDown(edit, key); });
    // The arrows step by the frame's own step; the field's increment serves the keys.
    connect(edit, &NumField::stepClicked, this, [this, edit](int direction) {
      if (direction > 0) StepUp(edit);
      else StepDown(edit);
    });
    return edit;
  };
  edleft = newEdit("edleft");
  edTop = newEdit("edTop");
  edWidth = newEdit("edWidth");
  edHeight = newEdit("edHeight");
  edAngle = newEdit("edAngle");
  edAngle->SetRange(-361, 361);
  edAngle->SetIncrement(1);
  edAngle->SetDecimals(2);
  int row = 0;
  for (auto [label, edit] : {std::pair{LeftLabel, edleft}, {TopLabel, edTop}, {WidthLabel, edWidth},
                             {HeightLabel, edHeight}, {AngleLabel, edAngle}}) {
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row++, 1);
  }
}

void TfrShape::BindPlace() {
  // Lengths reach every bound shape in millimetres, a star keeping its width and height
  // equal; the angle turns each about its centre; a drag of the alpha is one record a
  // shape.
  for (TLength which : {lnLeft, lnTop, lnWidth, lnHeight})
    FBindings.Add({
        .Control = LengthEdit(which),
        .HasValue = [this, which] { return EntryMillimetres(which).has_value(); },
        .Apply =
            [this, which](TdtpShape& s) {
              const float mm = *EntryMillimetres(which);
              const bool star = IsShape<TdtpStarShape>(s);
              switch (which) {
                case lnLeft: s.SetDocLeft(mm); break;
                case lnTop: s.SetDocTop(mm); break;
                case lnWidth:
                  s.SetDocWidth(mm);
                  if (star) s.SetDocHeight(mm);
                  break;
                case lnHeight:
                  s.SetDocHeight(mm);
                  if (star) s.SetDocWidth(mm);
                  break;
              }
            },
    });
  FBindings.Add({
      .Control = edAngle,
      .HasValue = [this] { return EntryAngle().has_value(); },
      .Apply = [this](TdtpShape& s) { s.RotateAroundCenter(*EntryAngle()); },
  });
  FBindings.Add({
      .Control = trbAlpha,
      .Apply = [this](TdtpShape& s) { s.SetMasterAlpha(trbAlpha->value()); },
      .Merge = true,
  });
}

TfrShape::~TfrShape() {
  Host().DisplayUnit().Unsubscribe(FUnitSubscription);
  // The controls outlive this part of the frame: the focus leaving an edit while the
  // widgets are torn down must not reach the handlers.
  for (QObject* control : std::initializer_list<QObject*>{trbAlpha, edleft, edTop, edWidth, edHeight, edAngle})
    disconnect(control, nullptr, this, nullptr);
}

double TfrShape::Shown(float millimetres) const {
  const TDisplayUnit& unit = Host().DisplayUnit();
  return static_cast<double>(DecimalRoundExt(unit.Decimals(), DecimalRoundMode::HalfEven,
                                             static_cast<long double>(millimetres) / unit.Factor()));
}

NumField* TfrShape::LengthEdit(TLength which) const {
  switch (which) {
    case lnLeft: return edleft;
    case lnTop: return edTop;
    case lnWidth: return edWidth;
    case lnHeight: return edHeight;
  }
  return edleft;
}

void TfrShape::RefreshControls() {
  TfrBase::RefreshControls();
  if (ShapeCount() == 0) return;
  const TdtpShape* first = FShapes[0];
  // A page background has no place or size of its own to edit: its alpha only.
  const bool background = first->GetName() == kBackgroundName;
  for (QWidget* w : std::initializer_list<QWidget*>{AngleLabel, LeftLabel, TopLabel, WidthLabel, HeightLabel, edleft, edTop, edWidth,
                                                    edHeight, edAngle, sGroupBox1})
    w->setVisible(!background);

  // The tab's caption is padded for the tab; the title takes the words.
  lblTitle->setText(Host().Caption("tsShape").trimmed() + QString(" (%1 items)").arg(ShapeCount()));

  const TDisplayUnit& unit = Host().DisplayUnit();
  for (TLength which : {lnLeft, lnTop, lnWidth, lnHeight}) {
    LengthEdit(which)->SetDecimals(unit.Decimals());
    LengthEdit(which)->SetIncrement(unit.Increment());
  }
  auto lengths = [this](const TdtpShape* s) {
    return std::array<double, 4>{Shown(s->DocLeft()), Shown(s->DocTop()), Shown(s->DocWidth()), Shown(s->DocHeight())};
  };
  const auto own = lengths(first);
  for (TLength which : {lnLeft, lnTop, lnWidth, lnHeight}) LengthEdit(which)->SetValue(own[which]);
  edAngle->SetValue(first->DocAngle());
  trbAlpha->setValue(first->MasterAlpha());
  lbAlpha->setText(QString::number(first->MasterAlpha()));

  // What the other shapes do not share shows blank; the slider keeps the first's.
  for (int i = 1; i < ShapeCount(); ++i) {
    const TdtpShape* s = FShapes[static_cast<size_t>(i)];
    const auto theirs = lengths(s);
    for (TLength which : {lnLeft, lnTop, lnWidth, lnHeight})
      if (LengthEdit(which)->Value() != theirs[which]) LengthEdit(which)->SetBlank();
    if (edAngle->Value() != static_cast<double>(s->DocAngle())) edAngle->SetBlank();
    if (lbAlpha->text() != QString::number(s->MasterAlpha())) lbAlpha->setText("Various");
  }
}

void TfrShape::Apply(NumField* edit) {
  if (edit == edleft) edLeftExit();
  else if (edit == edTop) edTopExit();
  else if (edit == edWidth) edWidthExit();
  else if (edit == edHeight) edHeightExit();
  else if (edit == edAngle) edAngleExit();
}

void TfrShape::edLeftExit() { ApplyLength(lnLeft); }
void TfrShape::edTopExit() { ApplyLength(lnTop); }
void TfrShape::edWidthExit() { ApplyLength(lnWidth); }
void TfrShape::edHeightExit() { ApplyLength(lnHeight); }

std::optional<float> TfrShape::EntryMillimetres(TLength which) const {
  const std::optional<double> v = LengthEdit(which)->Value();
  if (!v || !(*v > -kEntryLimit && *v < kEntryLimit)) return std::nullopt;
  const TDisplayUnit& unit = Host().DisplayUnit();
  const float mm = static_cast<float>(
      DecimalRoundExt(unit.Decimals(), DecimalRoundMode::HalfEven, static_cast<long double>(*v) * unit.Factor()));
  // The setters take any size; one that leaves no shape is not an entry.
  if ((which == lnWidth || which == lnHeight) && !(mm >= kMinSide)) return std::nullopt;
  return mm;
}

std::optional<float> TfrShape::EntryAngle() const {
  const std::optional<double> v = edAngle->Value();
  if (!v || !(*v > -kAngleLimit && *v < kAngleLimit)) return std::nullopt;
  return static_cast<float>(*v);
}

void TfrShape::ApplyLength(TLength which) {
  if (FTyping) return;
  ApplyBinding(LengthEdit(which));
}

void TfrShape::edAngleExit() {
  if (FUpdating || FTyping || ShapeCount() == 0) return;
  const std::optional<double> v = edAngle->Value();
  // A whole turn either way is no turn; it shows as such.
  if (v && (*v == kAngleLimit || *v == -kAngleLimit)) {
    const QSignalBlocker quiet(edAngle);
    edAngle->SetValue(0);
  }
  ApplyBinding(edAngle);
}

void TfrShape::trbAlphaChange() { ApplyBinding(trbAlpha); }

void TfrShape::EditKeyDown(NumField* edit, int key) {
  if (key == NumField::KeyUp || key == NumField::KeyDown || key == NumField::KeyEnter) {
    FTyping = false;
    Apply(edit);
  } else {
    FTyping = true;
  }
}

void TfrShape::EditExit(NumField* edit) {
  if (FTyping) {
    // Typed digits are applied by Enter, Up or Down only; left without them, the field
    // shows the shapes' value again, and the arrows and the other fields work again.
    FTyping = false;
    if (ShapeCount() > 0) BindDocument(FDocument);
    return;
  }
  // A value shown from the shapes, or applied already, goes back unchanged: applied
  // again through the display unit's rounding it would move the shapes a hair and
  // file an undo step that ends the redo list.
  if (edit->Edited()) Apply(edit);
}

void TfrShape::StepUp(QObject* sender) { Step(sender, 1); }
void TfrShape::StepDown(QObject* sender) { Step(sender, -1); }

void TfrShape::Step(QObject* sender, int direction) {
  if (!sender || !FDocument || ShapeCount() == 0) return;
  const double grid = FDocument->SnapToGrid() ? FDocument->DefaultGridSize() : 1.0;
  const QString name = sender->objectName();
  NumField* edit = nullptr;
  double step = grid;  // degrees for the angle
  if (name == "edAngle") {
    edit = edAngle;
  } else {
    for (NumField* length : {edleft, edTop, edWidth, edHeight})
      if (name == length->objectName()) edit = length;
    if (!edit) return;
    step = grid / Host().DisplayUnit().Factor();  // millimetres in the display unit
  }
  // A blank field stands for several values: there is nothing to step from.
  if (!edit->Value()) return;
  {
    const QSignalBlocker quiet(edit);
    edit->SetValue(*edit->Value() + direction * step);
  }
  Apply(edit);
}

}  // namespace orv
