/*
 * Builds the panels for texts along a path and links their controls to the bound shapes. The plain
 * text frame is the base: it sends each typed change on at once, closes its edit when the texts
 * differ and switches the document's key input off while the edit has focus. The curved frame adds
 * an angle, shown by both a slider and a number field, and a perspective box. The wavy frame adds
 * six numbers, handled through one index that selects the edit, its arrows, its changed flag and
 * the wave value. Every edit ends in ApplyBinding, and RefreshControls fills the controls from the
 * first shape.
 */
#include "panels/frames/text_path_frames.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/document.h"
#include "panels/drag_undo.h"
#include "panels/named_widgets.h"
#include "panels/num_field.h"
#include "panels/panel_host.h"
#include "shapes/outline_text.h"

namespace orv {

namespace {

constexpr double kCurveLimit = 179;
// Bounds for the arrows alone: a typed 250 is handed to the shape as it stands.
constexpr double kWaveMin = 0, kWaveMax = 100;


// One shape gives the bare caption; three give the caption followed by " (3)".
QString Title(IPanelHost& host, const QString& action, int count) {
  const QString caption = host.Caption(action);
  return count == 1 ? caption : caption + QString(" (%1)").arg(count);
}

}  // namespace

// ---- the plain path text ----------------------------------------------------------------

TfrPolygonText::TfrPolygonText(IPanelHost& host, QWidget* parent) : TfrTextBaseShape(host, parent) {
  setObjectName("frPolygonText");
  edText = new QLineEdit(sPanel1->widget());
  edText->setObjectName("edText");
  edText->installEventFilter(this);
  // Typed changes only: the refresh writes the edit too.
  connect(edText, &QLineEdit::textEdited, this, [this] { edTextChange(); });
  OwnControls()->addWidget(edText);
  BindEach<TdtpPolygonText>(edText, [this](TdtpPolygonText& s) { s.SetText(edText->text().toStdU16String()); });
  TranslateText();
}

// Once the filter is gone, the edit's focus loss is no longer seen. An edit that still has focus
// is therefore left by hand, so that the document's key input is switched on again.
TfrPolygonText::~TfrPolygonText() {
  edText->removeEventFilter(this);
  if (edText->hasFocus()) edTextExit();
  disconnect(edText, nullptr, this, nullptr);
}

bool TfrPolygonText::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edText) {
    if (event->type() == QEvent::FocusIn) edTextEnter();
    else if (event->type() == QEvent::FocusOut) edTextExit();
  }
  return TfrTextBaseShape::eventFilter(watched, event);
}

void TfrPolygonText::RefreshControls() {
  TfrTextBaseShape::RefreshControls();
  if (ShapeCount() == 0) return;
  lblTitle->setText(Title(Host(), TitleAction(), ShapeCount()));
  // An earlier selection with differing texts may have closed the edit, so it is opened before the
  // texts are compared.
  edText->setEnabled(true);
  if (const auto* first = dynamic_cast<const TdtpPolygonText*>(FShapes[0])) edText->setText(ToQ(first->Text()));
  // Texts that differ show none, and the edit is closed: a key would copy one into all.
  for (int i = 1; i < ShapeCount(); ++i)
    if (const auto* s = dynamic_cast<const TdtpPolygonText*>(FShapes[static_cast<size_t>(i)]);
        s && ToQ(s->Text()) != edText->text()) {
      // Nothing later in the loop opens the edit again. For "A", "B" and an empty text the second
      // closes it, and the third, though equal to the cleared edit, leaves it closed.
      edText->clear();
      edText->setEnabled(false);
    }
}

void TfrPolygonText::edTextChange() {
  if (edText->isEnabled()) ApplyBinding(edText);
}

// Switches off the key input of the frame's document, or of the host's while the frame has none.
// edTextExit picks the document in the same way and must follow each call.
void TfrPolygonText::edTextEnter() {
  if (TdtpDocument* d = FDocument ? FDocument : &Host().Document()) d->SetAllowKeyInput(false);
}

void TfrPolygonText::edTextExit() {
  if (TdtpDocument* d = FDocument ? FDocument : &Host().Document()) d->SetAllowKeyInput(true);
}

// A null character means no symbol. A closed edit refuses symbols too, since the result would
// overwrite texts that differ. setText does not emit textEdited, so the change is passed on by
// hand.
void TfrPolygonText::mxSymbolDlg1InsertSymbol(QChar c) {
  if (c.isNull() || !edText->isEnabled()) return;
  edText->setText(edText->text() + c);
  edTextChange();
}

// ---- the curved text ----------------------------------------------------------------------

TfrCurvedText::TfrCurvedText(IPanelHost& host, QWidget* parent) : TfrPolygonText(host, parent) {
  setObjectName("frCurvedText");
  QWidget* owner = sPanel1->widget();
  sGroupBox4 = new QGroupBox(owner);
  sGroupBox4->setObjectName("sGroupBox4");
  auto* grid = new QGridLayout(sGroupBox4);
  Label13 = new QLabel("Curve Angle", sGroupBox4);
  Label13->setObjectName("Label13");
  sTrackBar1 = new QSlider(Qt::Horizontal, sGroupBox4);
  sTrackBar1->setObjectName("sTrackBar1");
  // The slider moves in whole numbers, while the field beside it has the same limits and one
  // decimal.
  sTrackBar1->setRange(static_cast<int>(-kCurveLimit), static_cast<int>(kCurveLimit));
  sTrackBar1->setTickInterval(15);
  sTrackBar1->setTickPosition(QSlider::NoTicks);
  // One drag is one undo step, however many positions it passes.
  new TDragUndoGroup(sTrackBar1, host.Document());
  connect(sTrackBar1, &QSlider::valueChanged, this, [this] { sTrackBar1Change(); });
  sDecimalSpinEdit11 = new NumField(sGroupBox4);
  sDecimalSpinEdit11->setObjectName("sDecimalSpinEdit11");
  sDecimalSpinEdit11->SetRange(-kCurveLimit, kCurveLimit);
  sDecimalSpinEdit11->SetIncrement(1);
  sDecimalSpinEdit11->SetDecimals(1);
  new TDragUndoGroup(sDecimalSpinEdit11, host.Document());
  connect(sDecimalSpinEdit11, &NumField::changed, this, [this] { sDecimalSpinEdit11Change(); });
  // Leaving the field after plain typing does not apply the number: the flag is lowered and the
  // frame is bound to its document again. Without typing, leaving applies the field's value.
  connect(sDecimalSpinEdit11, &NumField::exited, this, [this] {
    if (FCurveTyping) {
      FCurveTyping = false;
      if (ShapeCount() > 0) BindDocument(FDocument);
      return;
    }
    sDecimalSpinEdit11Change();
  });
  // Any key but these three marks the field as being typed in, which holds back the changed
  // signals. Typing 45 and then Enter applies 45 once, not 4 first and 45 after it.
  connect(sDecimalSpinEdit11, &NumField::keyDown, this, [this](int key) {
    FCurveTyping = !(key == NumField::KeyUp || key == NumField::KeyDown || key == NumField::KeyEnter);
    if (!FCurveTyping) sDecimalSpinEdit11Change();
  });
  connect(sDecimalSpinEdit11, &NumField::stepClicked, this, [this](int direction) {
    if (ShapeCount() == 0 || !sDecimalSpinEdit11->Value()) return;
    {
      // Blocked, so that the step is not also handed on through changed; the call below is the
      // only one.
      const QSignalBlocker quiet(sDecimalSpinEdit11);
      sDecimalSpinEdit11->SetValue(*sDecimalSpinEdit11->Value() + direction);
    }
    sDecimalSpinEdit11Change();
  });
  chbPerspective = new QCheckBox("Perspective", sGroupBox4);
  chbPerspective->setObjectName("chbPerspective");
  connect(chbPerspective, &QCheckBox::clicked, this, [this] { chbPerspectiveClick(); });
  grid->addWidget(Label13, 0, 0);
  grid->addWidget(sDecimalSpinEdit11, 0, 1);
  grid->addWidget(sTrackBar1, 1, 0, 1, 2);
  grid->addWidget(chbPerspective, 2, 0, 1, 2);
  OwnControls()->addWidget(sGroupBox4);
  // Each step of a drag of the slider is a record of its own; the drag is one undo step.
  BindEach<TdtpCurvedText>(sTrackBar1, [this](TdtpCurvedText& s) { s.SetCurveAngle(static_cast<float>(sTrackBar1->value())); });
  // The cast relies on Concerns letting only curved texts through, and the dereference on
  // HasValue, which is false for an empty field.
  FBindings.Add({.Control = sDecimalSpinEdit11,
                 .Concerns = &IsShape<TdtpCurvedText>,
                 .HasValue = [this] { return sDecimalSpinEdit11->Value().has_value(); },
                 .Apply = [this](TdtpShape& s) {
                   static_cast<TdtpCurvedText&>(s).SetCurveAngle(static_cast<float>(*sDecimalSpinEdit11->Value()));
                 }});
  // A ticked box stands for method 0 and a clear one for 1. RefreshControls reads it back by
  // testing for 0, so the two must agree.
  BindEach<TdtpCurvedText>(chbPerspective, [this](TdtpCurvedText& s) {
    s.SetTransformMethod(chbPerspective->isChecked() ? 0 : 1);
  });
  // The base constructor made this call before the controls above existed. A virtual function
  // called from there, such as LanguageSection, also still gives the base's answer.
  TranslateText();
}

// Only the controls added here are cut off; the text edit is dealt with by the base destructor,
// which runs next.
TfrCurvedText::~TfrCurvedText() {
  for (QObject* control : std::initializer_list<QObject*>{sTrackBar1, sDecimalSpinEdit11, chbPerspective})
    disconnect(control, nullptr, this, nullptr);
}

void TfrCurvedText::RefreshControls() {
  TfrPolygonText::RefreshControls();
  if (ShapeCount() == 0) return;
  if (const auto* first = dynamic_cast<const TdtpCurvedText*>(FShapes[0])) {
    // The slider takes the nearest whole number and the field the angle itself: 12.6 puts the
    // slider at 13 and shows 12.6 in the field.
    sTrackBar1->setValue(static_cast<int>(std::lround(first->CurveAngle())));
    sDecimalSpinEdit11->SetValue(first->CurveAngle());
    chbPerspective->setChecked(first->TransformMethod() == 0);
  }
}

void TfrCurvedText::sTrackBar1Change() { ApplyBinding(sTrackBar1); }

// Does nothing while a number is being typed or the field is empty. Otherwise the number is
// brought into range, 200 becoming 179, and the field shows the corrected one before it is
// applied.
void TfrCurvedText::sDecimalSpinEdit11Change() {
  if (FUpdating || FCurveTyping) return;
  std::optional<double> v = sDecimalSpinEdit11->Value();
  if (!v) return;
  const double angle = std::clamp(*v, -kCurveLimit, kCurveLimit);
  if (angle != *v) {
    const QSignalBlocker quiet(sDecimalSpinEdit11);
    sDecimalSpinEdit11->SetValue(angle);
  }
  ApplyBinding(sDecimalSpinEdit11);
}

void TfrCurvedText::chbPerspectiveClick() { ApplyBinding(chbPerspective); }

// ---- the wavy text -------------------------------------------------------------------------

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The loop goes over the addresses of the two members, so each new button is stored in Up or
  // Down as well as placed in the column.
  for (auto [button, arrow, direction] : {std::tuple{&Up, Qt::UpArrow, 1}, {&Down, Qt::DownArrow, -1}}) {
    *button = new QToolButton(this);
    (*button)->setArrowType(arrow);
    (*button)->setFixedSize(16, 11);
    // One step per click: a held arrow would hand each repeat on as a release.
    const int d = direction;
    // The press changes the number and the release applies it, so a click always sends stepped
    // before released.
    connect(*button, &QToolButton::pressed, this, [this, d] { emit stepped(d); });
    connect(*button, &QToolButton::released, this, [this] { emit released(); });
    column->addWidget(*button);
  }
}

namespace {

// Relies on the order of TWaveEdit: 0 to 2 belong to the X wave, 3 to 5 to the Y wave.
TWaveTransform& Wave(TdtpWavyText& s, int which) { return which < TfrWavyText::weYLen ? s.WaveX() : s.WaveY(); }

// The remainder by 3 picks the property, as both waves list theirs in the same order: weYAmp is 4,
// and 4 % 3 = 1 is the amplitude. SetWaveValue must keep the same mapping.
float WaveValue(TdtpWavyText& s, int which) {
  const TWaveTransform& w = Wave(s, which);
  switch (which % 3) {
    case 0: return w.WaveLength();
    case 1: return w.Amplitude();
    default: return w.WaveShift();
  }
}

void SetWaveValue(TdtpWavyText& s, int which, float v) {
  TWaveTransform& w = Wave(s, which);
  switch (which % 3) {
    case 0: w.SetWaveLength(v); break;
    case 1: w.SetAmplitude(v); break;
    default: w.SetWaveShift(v); break;
  }
}

}  // namespace

TfrWavyText::TfrWavyText(IPanelHost& host, QWidget* parent) : TfrPolygonText(host, parent) {
  setObjectName("frWavyText");
  QWidget* owner = sPanel1->widget();
  sGroupBox4 = new QGroupBox(owner);
  sGroupBox4->setObjectName("sGroupBox4");
  auto* grid = new QGridLayout(sGroupBox4);
  const char* labels[][2] = {{"Label14", "Wavelength"}, {"Label15", "Amplitude"}, {"Label16", "Shift"}};
  for (int row = 0; row < 3; ++row) {
    auto* label = new QLabel(labels[row][1], sGroupBox4);
    label->setObjectName(labels[row][0]);
    grid->addWidget(label, row + 1, 0);
  }
  auto* x = new QLabel("X", sGroupBox4);
  x->setObjectName("Label17");
  auto* y = new QLabel("Y", sGroupBox4);
  y->setObjectName("Label18");
  grid->addWidget(x, 0, 1);
  grid->addWidget(y, 0, 3);
  // The names, edits and arrows below are parallel tables in the order of TWaveEdit. The numbers
  // of the arrows do not run in sequence, so a row must be moved in all of them together.
  const char* names[][2] = {{"edXLen", "sUpDown3"}, {"edXAmp", "sUpDown4"}, {"edXOfs", "sUpDown7"},
                            {"edYLen", "sUpDown5"}, {"edYAmp", "sUpDown6"}, {"edYOfs", "sUpDown8"}};
  QLineEdit** edits[] = {&edXLen, &edXAmp, &edXOfs, &edYLen, &edYAmp, &edYOfs};
  TUpDown** upDowns[] = {&sUpDown3, &sUpDown4, &sUpDown7, &sUpDown5, &sUpDown6, &sUpDown8};
  for (int i = 0; i < 6; ++i) {
    auto* edit = new QLineEdit("100", sGroupBox4);
    edit->setObjectName(names[i][0]);
    edit->installEventFilter(this);
    auto* upDown = new TUpDown(sGroupBox4);
    upDown->setObjectName(names[i][1]);
    *edits[i] = edit;
    *upDowns[i] = upDown;
    const auto which = static_cast<TWaveEdit>(i);
    // Typing raises the flag here; Step raises it itself, because setText does not emit
    // textEdited.
    connect(edit, &QLineEdit::textEdited, this, [this, which] { FChanged[which] = true; });
    connect(upDown, &TUpDown::stepped, this, [this, which](int direction) { Step(which, direction); });
    connect(upDown, &TUpDown::released, this, [this, which] { ApplyWave(which); });
    // X edits stand in column 1 and Y edits in column 3, each with its arrows one column to the
    // right. Index 4 lands in row 4 % 3 + 1 = 2, column 3, beside the amplitude label.
    const int column = i < weYLen ? 1 : 3;
    grid->addWidget(edit, i % 3 + 1, column);
    grid->addWidget(upDown, i % 3 + 1, column + 1);
    // The waves record nothing themselves: the text's former state is recorded.
    FBindings.Add({.Control = edit,
                   .Concerns = &IsShape<TdtpWavyText>,
                   .HasValue = [this, which] { return WaveEntry(which).has_value(); },
                   .Apply = [this, which](TdtpShape& s) {
                     SetWaveValue(static_cast<TdtpWavyText&>(s), which, *WaveEntry(which));
                   },
                   .Record = erReplace});
  }
  OwnControls()->addWidget(sGroupBox4);
  TranslateText({"ed*"});
}

// Both the edits and their arrows hold connections to this frame, so both are cut before the base
// deletes them.
TfrWavyText::~TfrWavyText() {
  for (int i = 0; i < 6; ++i) {
    Edit(static_cast<TWaveEdit>(i))->removeEventFilter(this);
    disconnect(Edit(static_cast<TWaveEdit>(i)), nullptr, this, nullptr);
    disconnect(UpDownOf(static_cast<TWaveEdit>(i)), nullptr, this, nullptr);
  }
}

// The order must match TWaveEdit, as must that of UpDownOf.
QLineEdit* TfrWavyText::Edit(TWaveEdit which) const {
  QLineEdit* edits[] = {edXLen, edXAmp, edXOfs, edYLen, edYAmp, edYOfs};
  return edits[which];
}

TUpDown* TfrWavyText::UpDownOf(TWaveEdit which) const {
  TUpDown* upDowns[] = {sUpDown3, sUpDown4, sUpDown7, sUpDown5, sUpDown6, sUpDown8};
  return upDowns[which];
}

// Leaving a wave edit applies its number if it was changed. The base filter still runs for every
// event, since it handles the text edit.
bool TfrWavyText::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut)
    for (int i = 0; i < 6; ++i)
      if (watched == Edit(static_cast<TWaveEdit>(i))) ApplyWave(static_cast<TWaveEdit>(i));
  return TfrPolygonText::eventFilter(watched, event);
}

void TfrWavyText::RefreshControls() {
  TfrPolygonText::RefreshControls();
  if (ShapeCount() == 0) return;
  auto* first = dynamic_cast<TdtpWavyText*>(FShapes[0]);
  if (!first) return;
  // The value itself, not a rounded position: leaving an edit must not change it.
  const QLocale locale;
  for (int i = 0; i < 6; ++i) {
    Edit(static_cast<TWaveEdit>(i))->setText(locale.toString(static_cast<double>(WaveValue(*first, i)), 'f', 2));
    // The edit shows two decimals, so 33.337 appears as 33.34. With the flag down, leaving an
    // untouched edit does not write the shorter number back.
    FChanged[static_cast<size_t>(i)] = false;
  }
}

// Changes only the edit's text; the shapes get the number when the button is released. Text that
// is no number is left alone.
void TfrWavyText::Step(TWaveEdit which, int direction) {
  QLineEdit* edit = Edit(which);
  bool ok = false;
  const double v = QLocale().toDouble(edit->text(), &ok);
  if (!ok) return;
  // Inside the arrows' range; a value already beyond it is not pulled in by a step away.
  double next = v + direction;
  // A step up from 99.5 stops at 100. From 150 a step up changes nothing, while a step down gives
  // 149, which the clamp then brings to 100.
  if (direction > 0 && v >= kWaveMax) next = v;
  else if (direction < 0 && v <= kWaveMin) next = v;
  else next = std::clamp(next, kWaveMin, kWaveMax);
  // At a limit the flag is not raised, so the release that follows has no new change to apply.
  if (next == v) return;
  edit->setText(QLocale().toString(next, 'f', 2));
  FChanged[which] = true;
}

// Reads the text with the user's locale, the same one RefreshControls and Step write it with, so a
// decimal comma they write is also understood here.
std::optional<float> TfrWavyText::WaveEntry(TWaveEdit which) const {
  bool ok = false;
  const double v = QLocale().toDouble(Edit(which)->text(), &ok);
  if (!ok) return std::nullopt;  // an empty edit or one that is no number changes nothing
  return static_cast<float>(v);
}

// Both the arrows' release and the loss of focus end here, and the flag makes sure that one change
// is applied once. Text that is no number returns before the flag is lowered: "abc" corrected to
// 12 is still applied when the edit is next left.
void TfrWavyText::ApplyWave(TWaveEdit which) {
  if (FUpdating || !FChanged[which] || !WaveEntry(which)) return;
  FChanged[which] = false;
  ApplyBinding(Edit(which));
}

}  // namespace orv
