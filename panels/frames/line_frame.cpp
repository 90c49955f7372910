/*
 * Adds seven rows to the binding table that the polygon frame has started: the line width, two
 * arrow styles and four arrow sizes. The constructor builds the box, then binds, then connects,
 * because the rows copy the control pointers and filling the style lists must not reach a handler.
 * A typed number goes through ApplyField and EntryValue to ApplyBinding, while a list choice goes
 * to ApplyBinding directly. Showing is left to the inherited RefreshControls, which refreshes the
 * whole table, these rows included.
 */
#include "panels/frames/line_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>

#include <optional>
#include <tuple>
#include <utility>

#include "panels/frames/style_pictures.h"
#include "panels/num_field.h"
#include "shapes/line_shape.h"

namespace orv {

namespace {

using L = TdtpLineShape;
// The cast is unchecked, so the shape must be a line; the rows below name IsShape<L> as their
// Concerns for that reason.
L& Line(TdtpShape& s) { return static_cast<L&>(s); }
const L& Line(const TdtpShape& s) { return static_cast<const L&>(s); }

NumField* NewField(QWidget* parent, const char* name, double maximum) {
  auto* edit = new NumField(parent);
  edit->setObjectName(name);
  edit->SetRange(0, maximum);
  edit->SetIncrement(0.1);
  edit->SetDecimals(2);
  return edit;
}

}  // namespace

// The base constructor has already built, bound and connected the polygon controls, so
// chbPreserveAspect exists here and can be hidden; its row stays in the table. Translate runs
// again at the end because LanguageSection resolves to this class's override only once the base
// constructor is done.
TfrLineShape::TfrLineShape(IPanelHost& host, QWidget* parent) : TfrPolygonShape(host, parent) {
  setObjectName("frLineShape");
  chbPreserveAspect->hide();
  BuildLineBox(sPanel1->widget());
  BindLine();
  for (NumField* edit : {edLineWidth, edArrow1Width, edArrow1Length, edArrow2Width, edArrow2Length})
    WireField(CompactField(edit), [this, edit](bool finished) { ApplyField(edit, finished); });
  connect(cbbArrow1Style, &QComboBox::currentIndexChanged, this, [this] { cbbArrow1StyleChange(); });
  connect(cbbArrow2Style, &QComboBox::currentIndexChanged, this, [this] { cbbArrow2StyleChange(); });
  Translate();
}

void TfrLineShape::BuildLineBox(QWidget* inside) {
  sGroupBox3 = NamedControl(new QGroupBox(inside), "sGroupBox3");
  auto* grid = new QGridLayout(sGroupBox3);
  LineWidthLabel = NamedControl(new QLabel("Line width [mm]:", sGroupBox3), "Label11");
  edLineWidth = NewField(sGroupBox3, "edLineWidth", 20);
  grid->addWidget(LineWidthLabel, 0, 0, 1, 2);
  grid->addWidget(edLineWidth, 0, 2, 1, 3);
  int row = 1;
  // The tuples hold the addresses of the members, so the loop fills the frame's own pointers. It
  // uses rows 1 and 2 and leaves row at 3, where the first arrow's sizes go; the second arrow's
  // land in row 4.
  for (auto [label, combo, labelName, comboName, caption] :
       {std::tuple{&Arrow1Label, &cbbArrow1Style, "Label12", "cbbArrow1Style", "Arrow 1"},
        std::tuple{&Arrow2Label, &cbbArrow2Style, "Label13", "cbbArrow2Style", "Arrow 2"}}) {
    *label = NamedControl(new QLabel(caption, sGroupBox3), labelName);
    *combo = NamedControl(new QComboBox(sGroupBox3), comboName);
    FillArrowStyleList(*combo);
    grid->addWidget(*label, row, 0);
    grid->addWidget(*combo, row++, 1, 1, 4);
  }
  Arrow1WidthLabel = NamedControl(new QLabel("W", sGroupBox3), "Label14");
  edArrow1Width = NewField(sGroupBox3, "edArrow1Width", 10);
  Arrow1LengthLabel = NamedControl(new QLabel("L", sGroupBox3), "Label15");
  edArrow1Length = NewField(sGroupBox3, "edArrow1Length", 10);
  Arrow2WidthLabel = NamedControl(new QLabel("W", sGroupBox3), "Label16");
  edArrow2Width = NewField(sGroupBox3, "edArrow2Width", 10);
  Arrow2LengthLabel = NamedControl(new QLabel("L", sGroupBox3), "Label17");
  edArrow2Length = NewField(sGroupBox3, "edArrow2Length", 10);
  grid->addWidget(Arrow1WidthLabel, row, 1);
  grid->addWidget(edArrow1Width, row, 2);
  grid->addWidget(Arrow1LengthLabel, row, 3);
  grid->addWidget(edArrow1Length, row++, 4);
  grid->addWidget(Arrow2WidthLabel, row, 1);
  grid->addWidget(edArrow2Width, row, 2);
  grid->addWidget(Arrow2LengthLabel, row, 3);
  grid->addWidget(edArrow2Length, row, 4);
  AddControl(sGroupBox3);
}

void TfrLineShape::BindLine() {
  // The width and the arrow styles blank where the lines differ; the arrow sizes show
  // shape 0's. None of their setters records: the shape's former state is recorded
  // (the width also switches the line's stippling).
  FBindings.Add({.Control = edLineWidth,
                 .Concerns = &IsShape<L>,
                 .Show = [this](const TdtpShape& s) { ShowValue(edLineWidth, Line(s).LineWidth()); },
                 .Mix =
                     [this](const TdtpShape& s) {
                       // Compared as floats because the width is set as one: 0.1 as a double
                       // differs from 0.1f widened to double, but equals it once narrowed. A field
                       // already blank stays blank, whatever the next line holds.
                       const std::optional<double> shown = edLineWidth->Value();
                       if (shown && static_cast<float>(*shown) != Line(s).LineWidth()) edLineWidth->SetBlank();
                     },
                 .HasValue = [this] { return !edLineWidth->Blank(); },
                 .Apply = [this](TdtpShape& s) { Line(s).SetLineWidth(static_cast<float>(*edLineWidth->Value())); },
                 .Record = erReplace});
  for (auto [combo, end] : {std::pair{cbbArrow1Style, 0}, std::pair{cbbArrow2Style, 1}}) {
    // Copies for the lambdas to capture by value, so that a row keeps its own list and end number
    // after the loop has moved on.
    QComboBox* list = combo;
    const int index = end;
    FBindings.Add({.Control = list,
                   .Concerns = &IsShape<L>,
                   .Show = [list, index](const TdtpShape& s) { list->setCurrentIndex(Line(s).GetArrows(index)->Style()); },
                   .Mix =
                       [list, index](const TdtpShape& s) {
                         // Once the index is -1 a further line cannot bring a style back, since
                         // this branch writes nothing but -1.
                         if (list->currentIndex() != Line(s).GetArrows(index)->Style()) list->setCurrentIndex(-1);
                       },
                   .HasValue = [list] { return list->currentIndex() >= 0; },
                   .Apply =
                       [list, index](TdtpShape& s) {
                         // HasValue must be true here: index -1, the blank of differing lines,
                         // would become 255 in this cast.
                         Line(s).GetArrows(index)->SetStyle(static_cast<uint8_t>(list->currentIndex()));
                       },
                   .Record = erReplace});
  }
  for (auto [edit, end, width] : {std::tuple{edArrow1Width, 0, true}, std::tuple{edArrow1Length, 0, false},
                                  std::tuple{edArrow2Width, 1, true}, std::tuple{edArrow2Length, 1, false}}) {
    NumField* field = edit;
    const int index = end;
    const bool isWidth = width;
    FBindings.Add({.Control = field,
                   .Concerns = &IsShape<L>,
                   .Show =
                       [field, index, isWidth](const TdtpShape& s) {
                         const TdtpArrow* arrow = Line(s).GetArrows(index);
                         ShowValue(field, isWidth ? arrow->Width() : arrow->Length());
                       },
                   .HasValue = [field] { return !field->Blank(); },
                   .Apply =
                       [field, index, isWidth](TdtpShape& s) {
                         TdtpArrow* arrow = Line(s).GetArrows(index);
                         // Value() is empty in a blank field and must not be read then; HasValue
                         // is the test for that.
                         const auto v = static_cast<float>(*field->Value());
                         if (isWidth) arrow->SetWidth(v);
                         else arrow->SetLength(v);
                       },
                   .Record = erReplace});
  }
}

// EntryValue's result is tested for presence, not for size, so an entry of 0 is applied as well.
void TfrLineShape::ApplyField(NumField* edit, bool finished) {
  if (FUpdating) return;
  if (EntryValue(edit, finished)) ApplyBinding(edit);
}

// The field handlers in this group end an entry, so a value below the minimum is clamped and
// applied instead of waiting for more digits.
void TfrLineShape::edLineWidth2Exit() { ApplyField(edLineWidth, true); }
void TfrLineShape::cbbArrow1StyleChange() { ApplyBinding(cbbArrow1Style); }
void TfrLineShape::cbbArrow2StyleChange() { ApplyBinding(cbbArrow2Style); }
void TfrLineShape::edArrow1Width2Exit() { ApplyField(edArrow1Width, true); }
void TfrLineShape::edArrow2Width2Exit() { ApplyField(edArrow2Width, true); }
void TfrLineShape::edArrow1Leng2thExit() { ApplyField(edArrow1Length, true); }
void TfrLineShape::edArrow2Le3ngthExit() { ApplyField(edArrow2Length, true); }

}  // namespace orv
