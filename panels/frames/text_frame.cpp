/*
 * Builds the panels for one-line texts and memos, fills them from the bound shapes and writes the
 * user's edits back. Each constructor makes its controls and registers bindings for them; a
 * handler then calls ApplyBinding to carry one control's value into the shapes that binding
 * concerns. RefreshControls goes the other way: it shows the first shape's values and blanks the
 * text when several shapes differ. The one-line text waits until its edit loses focus, while the
 * memo passes each change on at once and switches the document's key input off as long as its edit
 * has focus.
 */
#include "panels/frames/text_frame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QToolButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

#include "engine/document.h"
#include "panels/named_widgets.h"
#include "panels/num_field.h"
#include "panels/panel_host.h"
#include "platform/rtl/scope.h"
#include "shapes/outline_text.h"
#include "shapes/text_shape.h"

namespace orv {

namespace {

// Limits of the number in the line height field, not of the height itself: -3 stands for a height
// of 0.7 and 10 for 2.
constexpr double kMinLineStep = -3, kMaxLineStep = 10;

std::u16string ToU16(const QString& s) { return s.toStdU16String(); }

// A shape's text as the memo edit holds it: lines ended by LF alone.
QString MemoText(const TdtpTextBaseShape& s) {
  QString text = ToQ(s.Text());
  // The CR LF pair must go first. If lone CRs were replaced before it, each pair would turn into
  // two LFs and the memo would show an extra blank line.
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  return text;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const char* text) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

// The document whose keys the memo and path-text edits keep to themselves while focused.
void AllowKeys(TdtpDocument* document, bool allow) {
  if (document) document->SetAllowKeyInput(allow);
}

}  // namespace

// A null shape fails both casts, so callers may pass null and get null back.
TdtpTextBaseShape* AsMemo(TdtpShape* shape) {
  if (auto* m = dynamic_cast<TdtpPolygonMemo*>(shape)) return m;
  if (auto* m = dynamic_cast<TdtpMemoShape*>(shape)) return m;
  return nullptr;
}

// ---- the one-line text ----------------------------------------------------------------

TfrTextShape::TfrTextShape(IPanelHost& host, QWidget* parent) : TfrTextBaseShape(host, parent) {
  setObjectName("frTextShape");
  QWidget* owner = sPanel1->widget();
  auto* row = new QHBoxLayout;
  Label11 = new QLabel("Text:", owner);
  Label11->setObjectName("Label11");
  edText = new QLineEdit(owner);
  edText->setObjectName("edText");
  // Focus loss is caught through the filter, since QLineEdit offers no signal for it alone.
  edText->installEventFilter(this);
  // textEdited fires for the user's typing and not for setText, so filling the edit in a refresh
  // leaves the flag down.
  connect(edText, &QLineEdit::textEdited, this, [this] { FTextEdited = true; });
  row->addWidget(Label11);
  row->addWidget(edText, 1);
  OwnControls()->addLayout(row);
  chbAutoSize = NewCheck(owner, "chbAutoSize", "AutoSize");
  connect(chbAutoSize, &QCheckBox::clicked, this, [this] { chbAutoSizeClick(); });
  OwnControls()->addWidget(chbAutoSize);
  BindEach<TdtpTextShape>(edText, [this](TdtpTextShape& s) { s.SetText(ToU16(edText->text())); });
  BindEach<TdtpTextShape>(chbAutoSize, [this](TdtpTextShape& s) { s.SetAutoSize(chbAutoSize->isChecked()); });
  TranslateText();
}

// The child controls are deleted by the QWidget base after this body has run. Cutting the filter
// and the connections here keeps their last events and signals from calling into a frame that is
// already half destroyed.
TfrTextShape::~TfrTextShape() {
  edText->removeEventFilter(this);
  for (QObject* control : std::initializer_list<QObject*>{edText, chbAutoSize}) disconnect(control, nullptr, this, nullptr);
}

// Applies the text on focus loss, then still passes the event to the base filter, whose answer
// decides whether the edit gets it.
bool TfrTextShape::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edText && event->type() == QEvent::FocusOut) edTextExit();
  return TfrTextBaseShape::eventFilter(watched, event);
}

void TfrTextShape::RefreshControls() {
  TfrTextBaseShape::RefreshControls();
  if (ShapeCount() == 0) return;
  lblTitle->setText(ShapeCount() == 1 ? QString("Text shape") : QString("Text Shapes (%1 items)").arg(ShapeCount()));
  FTextEdited = false;
  if (const auto* first = dynamic_cast<const TdtpTextShape*>(FShapes[0])) {
    edText->setText(ToQ(first->Text()));
    chbAutoSize->setChecked(first->AutoSize());
  }
  // The later texts are compared with what the edit shows. For "A", "B", "A" the second clears it
  // and the third, now compared with an empty edit, clears it again, so the edit ends up blank.
  // Clearing does not raise FTextEdited.
  for (int i = 1; i < ShapeCount(); ++i)
    if (const auto* s = dynamic_cast<const TdtpTextShape*>(FShapes[static_cast<size_t>(i)]);
        s && ToQ(s->Text()) != edText->text())
      edText->clear();
}

void TfrTextShape::edTextExit() {
  if (FUpdating || !FTextEdited) return;
  // Lowered before applying, so that a second focus loss without new typing has nothing left to
  // apply.
  FTextEdited = false;
  ApplyBinding(edText);
}

// Appends at the end of the text, not at the cursor. setText does not emit textEdited, so the flag
// is raised by hand; without it edTextExit would drop the symbol.
void TfrTextShape::InsertSymbol(QChar c) {
  edText->setText(edText->text() + c);
  FTextEdited = true;
}

void TfrTextShape::chbAutoSizeClick() { ApplyBinding(chbAutoSize); }

// ---- the memo ---------------------------------------------------------------------------

TfrMemoShape::TfrMemoShape(IPanelHost& host, QWidget* parent) : TfrTextBaseShape(host, parent) {
  setObjectName("frMemoShape");
  symbolbutton->hide();
  SpacingBox->hide();
  QWidget* owner = sPanel1->widget();
  reText = new QPlainTextEdit(owner);
  reText->setObjectName("reText");
  reText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  reText->setMinimumHeight(80);
  reText->installEventFilter(this);
  // Unlike the line edit's textEdited, textChanged also fires when the program itself writes the
  // text.
  connect(reText, &QPlainTextEdit::textChanged, this, [this] { reTextChange(); });
  OwnControls()->addWidget(reText);
  auto* row = new QHBoxLayout;
  chbWordWrap = NewCheck(owner, "chbWordWrap", "WordWrap");
  chbAutoSize = NewCheck(owner, "chbAutoSize", "AutoSize");
  connect(chbWordWrap, &QCheckBox::clicked, this, [this] { chbWordWrapClick(); });
  connect(chbAutoSize, &QCheckBox::clicked, this, [this] { chbAutoSizeClick(); });
  sLineHeightEdit1 = new NumField(owner);
  sLineHeightEdit1->setObjectName("sLineHeightEdit1");
  sLineHeightEdit1->SetRange(kMinLineStep, kMaxLineStep);
  sLineHeightEdit1->SetIncrement(1);
  sLineHeightEdit1->SetDecimals(0);
  // No typing flag: every change applies, a key's step and an arrow's too.
  connect(sLineHeightEdit1, &NumField::changed, this, [this] { sLineHeightEdit1Change(); });
  // These three keys apply the field even when its number has not changed; other keys reach the
  // shapes through the changed signal.
  connect(sLineHeightEdit1, &NumField::keyDown, this, [this](int key) {
    if (key == NumField::KeyUp || key == NumField::KeyDown || key == NumField::KeyEnter) sLineHeightEdit1Change();
  });
  connect(sLineHeightEdit1, &NumField::stepClicked, this, [this](int direction) {
    // An empty field has no number to step from.
    if (!sLineHeightEdit1->Value()) return;
    {
      // With its signals blocked the new value is not applied through changed as well; the call
      // below applies it once. That call also brings a sum beyond the limits back into range.
      const QSignalBlocker quiet(sLineHeightEdit1);
      sLineHeightEdit1->SetValue(*sLineHeightEdit1->Value() + direction);
    }
    sLineHeightEdit1Change();
  });
  row->addWidget(chbWordWrap);
  row->addWidget(chbAutoSize);
  row->addStretch(1);
  row->addWidget(sLineHeightEdit1);
  OwnControls()->addLayout(row);

  // The memo's own controls edit the memos among the bound texts.
  const auto memo = [](const TdtpShape& s) { return IsShape<TdtpPolygonMemo>(s) || IsShape<TdtpMemoShape>(s); };
  // The edit separates lines by LF and the shapes are given CR LF; MemoText turns them back for
  // display. Concerns admits just the two kinds AsMemo knows, which is why Apply uses its result
  // without a test.
  FBindings.Add({.Control = reText,
                 .Concerns = memo,
                 .Apply =
                     [this](TdtpShape& s) {
                       QString text = reText->toPlainText();
                       text.replace('\n', "\r\n");
                       AsMemo(&s)->SetText(ToU16(text));
                     }});
  FBindings.Add({.Control = chbWordWrap,
                 .Concerns = memo,
                 .Apply = [this](TdtpShape& s) { AsMemo(&s)->SetWordWrap(chbWordWrap->isChecked()); }});
  FBindings.Add({.Control = chbAutoSize,
                 .Concerns = memo,
                 .Apply = [this](TdtpShape& s) { AsMemo(&s)->SetAutoSize(chbAutoSize->isChecked()); }});
  FBindings.Add({.Control = sLineHeightEdit1,
                 .Concerns = memo,
                 .HasValue = [this] { return sLineHeightEdit1->Value().has_value(); },
                 // The shape records the height and lays its lines out again.
                 .Apply = [this](TdtpShape& s) {
                   // The number counts tenths above single height: 5 gives 5 / 10 + 1 = 1.5, and
                   // -3 gives 0.7. The value is dereferenced, so the field must not be empty here;
                   // HasValue reports that.
                   AsMemo(&s)->SetLineHeight(static_cast<float>(*sLineHeightEdit1->Value() / 10 + 1));
                 }});
  TranslateText();
}

// The filter goes first, so a focus loss during destruction no longer reaches reTextExit. If the
// edit has focus now, the call is therefore made directly, or the document's key input would stay
// off.
TfrMemoShape::~TfrMemoShape() {
  reText->removeEventFilter(this);
  if (reText->hasFocus()) reTextExit();  // the document takes its keys again
  for (QObject* control : std::initializer_list<QObject*>{reText, chbWordWrap, chbAutoSize, sLineHeightEdit1})
    disconnect(control, nullptr, this, nullptr);
}

bool TfrMemoShape::eventFilter(QObject* watched, QEvent* event) {
  if (watched == reText) {
    if (event->type() == QEvent::FocusIn) reTextEnter();
    else if (event->type() == QEvent::FocusOut) reTextExit();
  }
  return TfrTextBaseShape::eventFilter(watched, event);
}

// Shows the first memo's settings and compares all memo texts. The text is written only when it
// differs from the edit's, because setPlainText resets the cursor and the undo history, which
// would disturb the user in the middle of typing.
void TfrMemoShape::RefreshControls() {
  TfrTextBaseShape::RefreshControls();
  if (ShapeCount() == 0) return;
  const QString caption = Host().Caption("acShapeAddMemo");
  lblTitle->setText(ShapeCount() == 1 ? caption : caption + QString(" (%1)").arg(ShapeCount()));
  TdtpTextBaseShape* first = AsMemo(FShapes[0]);
  if (!first) return;
  // Texts are compared after their line ends are made alike, so two memos that differ only in CR
  // LF against LF count as equal.
  const QString text = MemoText(*first);
  bool mixed = false;
  for (int i = 1; i < ShapeCount(); ++i)
    if (const TdtpTextBaseShape* s = AsMemo(FShapes[static_cast<size_t>(i)]); s && MemoText(*s) != text) mixed = true;
  // Texts that differ show none, and the edit is closed: a key would copy one text into all.
  if (mixed) reText->clear();
  else if (reText->toPlainText() != text) reText->setPlainText(text);
  reText->setEnabled(!mixed);
  // The reverse of the binding's formula: a height of 1.5 shows as 5. While the user's own number
  // is being applied the field is left as it is.
  if (!FLineHeightGuard) sLineHeightEdit1->SetValue((static_cast<double>(first->LineHeight()) - 1) * 10);
  chbWordWrap->setChecked(first->WordWrap());
  chbAutoSize->setChecked(first->AutoSize());
}

// A closed edit stands for texts that differ, so its blank must not be written into them.
void TfrMemoShape::reTextChange() {
  if (reText->isEnabled()) ApplyBinding(reText);
}

// While the frame has no document of its own, the host's document is used, here and in reTextExit;
// both must reach the same document for the keys to come back.
void TfrMemoShape::reTextEnter() { AllowKeys(FDocument ? FDocument : &Host().Document(), false); }
void TfrMemoShape::reTextExit() { AllowKeys(FDocument ? FDocument : &Host().Document(), true); }

void TfrMemoShape::chbWordWrapClick() { ApplyBinding(chbWordWrap); }
void TfrMemoShape::chbAutoSizeClick() { ApplyBinding(chbAutoSize); }

// The guard is up while the height is applied. A change signal raised in that time returns at
// once, and RefreshControls leaves the field alone.
void TfrMemoShape::sLineHeightEdit1Change() {
  if (FLineHeightGuard) return;
  TRestore guard(FLineHeightGuard, true);
  ApplyLineHeight();
}

// Brings the number into range and shows the corrected one before it is applied: 12 becomes 10,
// which the binding turns into a height of 2. An empty field changes nothing.
void TfrMemoShape::ApplyLineHeight() {
  if (FUpdating || ShapeCount() == 0) return;
  std::optional<double> v = sLineHeightEdit1->Value();
  if (!v) return;
  const double step = std::clamp(*v, kMinLineStep, kMaxLineStep);
  if (step != *v) {
    // Blocked, since the correction is applied by the call below and needs no change signal.
    const QSignalBlocker quiet(sLineHeightEdit1);
    sLineHeightEdit1->SetValue(step);
  }
  ApplyBinding(sLineHeightEdit1);
}

}  // namespace orv
