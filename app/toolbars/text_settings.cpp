/*
 * Shows the font, size, style, colour and wording of the focused text and writes changes back to
 * it. ShowAt first loads the controls from the shape; after that a control's signal reaches a
 * handler, which reads the control and passes a lambda to Apply, and Apply edits the focused text
 * inside a TToolbarEdit. FLoading keeps the two directions apart: while it is set, signals caused
 * by the code's own updates change nothing. Separately, focus and hover on the text field set two
 * flags that decide whether the document takes key input.
 */
#include "app/toolbars/text_settings.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/toolbars/toolbar_images.h"
#include "app/toolbars/toolbars_controller.h"
#include "effects/shadow_effect.h"
#include "panels/colour/color_select.h"
#include "panels/num_field.h"
#include "platform/rtl/scope.h"
#include "qtbridge/font_families.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

// Bits of the shape's font style, which combine: 5 is bold and underlined. LoadFromShape tests
// them and StyleClick sets or clears one at a time.
constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4;

// A style button: its letter in its own style; off it shows greyed, on in its normal look.
QToolButton* StyleButton(QToolButton* button, const QString& letter, uint8_t bit) {
  button->setText(letter);
  button->setCheckable(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QFont font = button->font();
  // Compared for equality, not masked, so bit must be a single flag; a combination such as 3 would
  // turn on none of the three.
  font.setBold(bit == kBold);
  font.setItalic(bit == kItalic);
  font.setUnderline(bit == kUnderline);
  button->setFont(font);
  button->setStyleSheet("QToolButton:!checked { color: #a0a0a0; }");
  return button;
}

}  // namespace

TfrmTextSettings::TfrmTextSettings(TToolbarsController& main) : TToolbarWindow(main, "frmTextSettings", "Textsetting", {263, 54}) {
  auto* lines = new QVBoxLayout(this);
  lines->setContentsMargins(2, 1, 2, 1);
  lines->setSpacing(1);
  auto* top = new QHBoxLayout;
  top->setSpacing(1);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(1);
  lines->addLayout(top);
  lines->addLayout(bottom);

  cbbFontName = new QComboBox(this);
  cbbFontName->setObjectName("cbbFontName");
  cbbFontName->setToolTip("Font");
  cbbFontName->setMaxVisibleItems(12);
  cbbFontName->setFixedWidth(96);
  cbbFontName->addItems(FontFamilies());
  // Connected after the list is filled: adding the first items to an empty combo box moves its
  // index to 0, and the handler would then give the focused text the first family.
  connect(cbbFontName, &QComboBox::currentIndexChanged, this, [this] { cbbFontNameChange(); });
  top->addWidget(cbbFontName);

  edFontHeightPts = new NumField(this);
  edFontHeightPts->setObjectName("edFontHeightPts");
  edFontHeightPts->setToolTip("Font size");
  edFontHeightPts->SetRange(MinSize, MaxSize);
  edFontHeightPts->SetIncrement(1);
  edFontHeightPts->SetDecimals(1);
  edFontHeightPts->setFixedWidth(52);
  // Typing applies the size but leaves the field alone; leaving it, the keys and the steps also
  // write the limited size back.
  connect(edFontHeightPts, &NumField::changed, this, [this] { edFontHeightPtsChange(); });
  connect(edFontHeightPts, &NumField::exited, this, [this] { edFontHeightPtsExit(); });
  connect(edFontHeightPts, &NumField::keyDown, this, [this](int key) { edFontHeightPtsKeyDown(key); });
  connect(edFontHeightPts, &NumField::stepClicked, this, [this](int direction) { edFontHeightPtsStep(direction); });
  top->addWidget(edFontHeightPts);

  auto styleButton = [this, top](const char* name, const char* hint, const char* letter, uint8_t bit) {
    QToolButton* button = StyleButton(AddButton(name, hint), letter, bit);
    button->setFixedSize(24, 24);
    top->addWidget(button);
    return button;
  };
  sBitBold = styleButton("sBitBold", "Bold", "B", kBold);
  sBitItal = styleButton("sBitItal", "Italic", "I", kItalic);
  sBitUnder = styleButton("sBitUnder", "Underline", "U", kUnderline);
  connect(sBitBold, &QToolButton::clicked, this, [this] { sBitBoldClick(); });
  connect(sBitItal, &QToolButton::clicked, this, [this] { sBitItalClick(); });
  connect(sBitUnder, &QToolButton::clicked, this, [this] { sBitUnderClick(); });

  sColorSelect1 = new TsColorSelectEx(this);
  sColorSelect1->setObjectName("sColorSelect1");
  sColorSelect1->setToolTip("Font color");
  sColorSelect1->SetHost(&main.Shell.PanelHost());
  sColorSelect1->SetColorValue(0);
  sColorSelect1->setFixedSize(24, 24);
  connect(sColorSelect1, &TsColorSelectEx::OnChange, this, [this] { sColorSelect1Change(); });
  top->addWidget(sColorSelect1);
  top->addStretch(1);

  edtext = new QLineEdit(this);
  edtext->setObjectName("edtext");
  edtext->setToolTip("Text");
  // The line edit has no signals for gaining focus or for the pointer entering and leaving, so
  // eventFilter picks these up.
  edtext->installEventFilter(this);
  connect(edtext, &QLineEdit::textChanged, this, [this] { edtextChange(); });
  bottom->addWidget(edtext, 1);

  sBitBtn2 = AddButton("sBitBtn2", "Add Shadow");
  sBitBtn2->setIcon(ToolbarImage(tiShadow));
  sBitBtn2->setFixedSize(24, 24);
  connect(sBitBtn2, &QToolButton::clicked, this, [this] { sBitBtn2Click(); });
  bottom->addWidget(sBitBtn2);
  sBitBtn1 = AddButton("sBitBtn1", "Close");
  sBitBtn1->setText("X");
  sBitBtn1->setFixedSize(24, 24);
  connect(sBitBtn1, &QToolButton::clicked, this, [this] { sBitBtn1Click(); });
  bottom->addWidget(sBitBtn1);
  Translate();
}

// Null when nothing has the focus or the focused shape is not a text; callers must check.
TdtpTextBaseShape* TfrmTextSettings::FocusedText() const {
  return dynamic_cast<TdtpTextBaseShape*>(Document().FocusedShape());
}

// The shape is looked up at each change, not remembered from LoadFromShape, so an edit goes to
// whichever text has the focus now. Without one, or while loading, no edit is opened.
template <class F> void TfrmTextSettings::Apply(F change) {
  if (FLoading) return;
  TdtpTextBaseShape* text = FocusedText();
  if (!text) return;
  TToolbarEdit edit(Document(), Bracketed());
  change(*text);
  edit.Close();
}

// Loaded before it appears, so the controls never show the values of a text selected earlier.
void TfrmTextSettings::ShowAt(int top, int left) {
  LoadFromShape();
  TToolbarWindow::ShowAt(top, left);
}

void TfrmTextSettings::LoadFromShape() {
  const TdtpTextBaseShape* text = FocusedText();
  if (!text) return;
  // Setting the controls below sends their change signals; with the flag up Apply and ApplySize
  // ignore them, and merely showing the toolbar does not edit the text. The former value returns
  // when the method ends.
  TRestore loading(FLoading, true);
  const uint8_t style = text->GetFontStyle();
  sBitBold->setChecked(style & kBold);
  sBitItal->setChecked(style & kItalic);
  sBitUnder->setChecked(style & kUnderline);
  edFontHeightPts->SetValue(text->GetFontSizePt());
  sColorSelect1->SetColorValue(text->GetFontColor());
  const QString shown = QString::fromStdU16String(text->Text());
  // Setting a line edit's text moves its cursor to the end and drops its undo history, so equal
  // text is left alone.
  if (edtext->text() != shown) edtext->setText(shown);
  // A font the system lacks shows its name without an entry of the list.
  const QString font = QString::fromStdString(text->GetFontName());
  // The match ignores case, so "arial" finds "Arial". No match gives -1, which clears the choice
  // and lets the placeholder show.
  cbbFontName->setCurrentIndex(cbbFontName->findText(font, Qt::MatchFixedString));
  cbbFontName->setPlaceholderText(font);
}

void TfrmTextSettings::cbbFontNameChange() {
  // An index of -1 means the text's font is not in the list; there is no name to apply and the
  // text keeps its own.
  if (cbbFontName->currentIndex() < 0) return;
  const std::string name = cbbFontName->currentText().toStdString();
  Apply([&](TdtpTextBaseShape& text) { text.SetFontName(name); });
}

// Limits the size in the field to MinSize..MaxSize and applies it; show also writes the limited
// size back. With limits of, say, 4 and 200, a 1 typed on the way to 12 gives the text size 4, but
// the field is not rewritten under the user's hands. An empty value changes nothing.
void TfrmTextSettings::ApplySize(bool show) {
  if (FLoading) return;
  const std::optional<double> typed = edFontHeightPts->Value();
  if (!typed) return;
  const double size = std::clamp(*typed, double(MinSize), double(MaxSize));
  if (show && size != *typed) {
    // The flag keeps this correction from coming back through the changed signal as a second edit;
    // it must drop before Apply, which would otherwise return at once.
    TRestore loading(FLoading, true);
    edFontHeightPts->SetValue(size);
  }
  Apply([&](TdtpTextBaseShape& text) { text.SetFontSizePt(float(size)); });
}

void TfrmTextSettings::edFontHeightPtsChange() { ApplySize(false); }

void TfrmTextSettings::edFontHeightPtsExit() { ApplySize(true); }

void TfrmTextSettings::edFontHeightPtsKeyDown(int key) {
  // The field has taken Up, Down and Enter already: they go no further.
  if (key == NumField::KeyUp || key == NumField::KeyDown || key == NumField::KeyEnter) ApplySize(true);
}

void TfrmTextSettings::edFontHeightPtsStep(int direction) {
  if (FLoading) return;
  // An empty field steps from MinSize. A direction of 1 takes 12.5 to 13.5, and a step past either
  // limit stays on it.
  const double from = edFontHeightPts->Value().value_or(MinSize);
  {
    TRestore loading(FLoading, true);
    edFontHeightPts->SetValue(std::clamp(from + direction, double(MinSize), double(MaxSize)));
  }
  // Runs after the flag has dropped, so one step makes one edit: the one here, not another from
  // SetValue.
  ApplySize(true);
}

void TfrmTextSettings::edtextChange() {
  const std::u16string typed = edtext->text().toStdU16String();
  Apply([&](TdtpTextBaseShape& text) { text.SetText(typed); });
}

// Either flag alone keeps keys from the document. When the pointer leaves a field that still has
// the focus, FOverText falls but FTextFocused holds, so typing stays with the field.
void TfrmTextSettings::FollowTextEdit() { Document().SetAllowKeyInput(!(FOverText || FTextFocused)); }

void TfrmTextSettings::edtextEnter() {
  FTextFocused = true;
  FollowTextEdit();
}

void TfrmTextSettings::edtextExit() {
  FTextFocused = false;
  FollowTextEdit();
}

void TfrmTextSettings::edtextMouseEnter() {
  FOverText = true;
  FollowTextEdit();
}

void TfrmTextSettings::edtextMouseLeave() {
  FOverText = false;
  FollowTextEdit();
}

bool TfrmTextSettings::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtext) switch (event->type()) {
      case QEvent::FocusIn: edtextEnter(); break;
      case QEvent::FocusOut: edtextExit(); break;
      case QEvent::Enter: edtextMouseEnter(); break;
      case QEvent::Leave: edtextMouseLeave(); break;
      default: break;
    }
  // The events are only noted, not consumed here: the base class decides, and the field still
  // needs them for its own focus and hover handling.
  return TToolbarWindow::eventFilter(watched, event);
}

void TfrmTextSettings::StyleClick(QToolButton* button, uint8_t bit) {
  if (FLoading) return;
  // The click has turned the button already: on sets the bit, off clears it.
  const bool on = button->isChecked();
  Apply([&](TdtpTextBaseShape& text) {
    const uint8_t style = text.GetFontStyle();
    // The other bits are kept: with style 5, italic on gives 7 and bold off gives 4. The casts are
    // there because the bit operators yield int.
    text.SetFontStyle(on ? uint8_t(style | bit) : uint8_t(style & ~bit));
  });
}

void TfrmTextSettings::sBitBoldClick() { StyleClick(sBitBold, kBold); }
void TfrmTextSettings::sBitItalClick() { StyleClick(sBitItal, kItalic); }
void TfrmTextSettings::sBitUnderClick() { StyleClick(sBitUnder, kUnderline); }

void TfrmTextSettings::sColorSelect1Change() {
  const TColor colour = sColorSelect1->ColorValue();
  Apply([&](TdtpTextBaseShape& text) { text.SetFontColor(colour); });
}

void TfrmTextSettings::sBitBtn2Click() {
  // Apply makes the same checks, but returning here also skips UpdateFrames when there is nothing
  // to change.
  if (FLoading || !FocusedText()) return;
  Apply([](TdtpTextBaseShape& text) {
    // A text that has a shadow keeps it as it is, so repeated clicks do not pile up shadows.
    if (!text.FindEffectOfClass<TdtpShadowEffect>()) AddEffectBeforeProof(text, EffectClassOf<TdtpShadowEffect>());
  });
  // Called once Apply has closed its edit, so the frames are updated with the shadow already in
  // place.
  FMain.UpdateFrames();
}

}  // namespace orv
