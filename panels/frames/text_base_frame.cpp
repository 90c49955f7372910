/*
 * Builds the controls the text frames share and ties each to the text shapes through the frame's
 * binding list. User input goes from a Qt signal to a handler, which may drop or clamp it, and
 * then to ApplyBinding for that control; the binding reads the value back from the control.
 * RefreshControls works the other way, from shape 0 to the controls. FTextTyping holds back
 * half-typed numbers, and FPreset carries the chosen preset into its binding. The widgets have to
 * exist before they are bound or filled, which sets the constructor's order.
 */
#include "panels/frames/text_base_frame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <optional>

#include "engine/document.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_select.h"
#include "panels/colour/color_shape.h"
#include "panels/drag_undo.h"
#include "panels/form_rows.h"
#include "panels/frames/text_default_style.h"
#include "panels/frames/text_symbol_dialog.h"
#include "panels/named_widgets.h"
#include "panels/num_field.h"
#include "panels/panel_host.h"
#include "platform/rtl/exception.h"
#include "platform/ui/canvas.h"
#include "qtbridge/font_families.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

// These bounds serve twice, as the range given to each field and as the limits Clamped applies
// before an edit reaches the shapes.
constexpr double kMinSize = 1, kMaxSize = 250;
constexpr double kMaxOutline = 3, kMinOutline = 0;
constexpr double kMaxSpacing = 5, kMinSpacing = -1;
constexpr double kFineStep = 0.05;

// The bit of a style button: bold, italic, underline, strikeout.
uint8_t StyleBit(const TfrTextBaseShape& f, const QToolButton* b) {
  if (b == f.sBitBold) return fsBold;
  if (b == f.sBitItal) return fsItalic;
  if (b == f.sBitUnder) return fsUnderline;
  // Any button that is none of the three above counts as strikeout, so a further style button
  // needs its own test before this line.
  return fsStrikeOut;
}

// Lines of text set left (0), right (1) or centred (2).
QIcon AlignmentIcon(int alignment) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QPen(QColor(60, 60, 60), 2));
  const int widths[] = {14, 9, 12, 7};
  for (int i = 0; i < 4; ++i) {
    const int w = widths[i];
    const int x = alignment == 0 ? 1 : alignment == 1 ? 15 - w : (16 - w) / 2;
    p.drawLine(x, 2 + i * 4, x + w - 1, 2 + i * 4);
  }
  return QIcon(pixmap);
}

// The swatch of a preset: the font colour, framed in the outline colour when it is on.
QIcon PresetSwatch(const TdtpTextBaseShape& s) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setBrush(ToQColor(s.GetFontColor()));
  p.setPen(s.FontUseOutline() ? QPen(ToQColor(s.FontOutlineColor()), 2) : QPen(Qt::NoPen));
  // The pen is 2 wide and centred on the edge, so a rectangle from 1 to 13 paints from 0 to 14 and
  // just fits the pixmap.
  p.drawRect(QRectF(1, 1, 12, 12));
  return QIcon(pixmap);
}

}  // namespace

TfrTextBaseShape::TfrTextBaseShape(IPanelHost& host, QWidget* parent) : TfrShape(host, parent) {
  setObjectName("frTextBaseShape");
  auto* block = new QWidget(sPanel1->widget());
  block->setObjectName("TextControls");
  auto* lines = new QVBoxLayout(block);
  lines->setContentsMargins(0, 0, 0, 0);
  FOwnControls = new QVBoxLayout;
  // Added while still empty, so that whatever a derived frame puts in later stands above the font
  // rows.
  lines->addLayout(FOwnControls);
  const TFormRows rows(block, lines);
  BuildFontRows(rows);
  BuildOutlineRows(rows);
  BuildLastRow(rows);
  mxSymbolDlg1 = new TSymbolDialog(this);
  // InsertSymbol is looked up when the signal arrives, not here, so a derived frame's override is
  // reached although this constructor made the connection.
  connect(mxSymbolDlg1, &TSymbolDialog::insertSymbol, this,
          [this](uint8_t code) { InsertSymbol(QChar(TSymbolDialog::CharOfCode(code))); });
  Content()->insertWidget(0, block);
  BindControls();

  // The families and the recent fonts must both be there before FillFontBox, which merges them.
  FFamilies = FontFamilies();
  FRecentFontsFile = host.SettingsFolder() + TRecentFonts::FileName;
  FRecentFonts.LoadFromFile(FRecentFontsFile);
  FillFontBox();
  // During this constructor a virtual call stays in this class, so LanguageSection gives
  // "frtextbaseshape" here, even when a derived frame is being built.
  TranslateText();
}

NumField* TfrTextBaseShape::TextField(const TFormRows& rows, const TFieldSpec& spec) {
  NumField* edit = rows.Field(spec);
  new TDragUndoGroup(edit, Host().Document());
  // A change and a step both end in ApplyTextEdit. The key handler runs beside them to decide
  // whether digits are still being typed, and leaving the edit either applies the entry or drops
  // it.
  connect(edit, &NumField::changed, this, [this, edit] { ApplyTextEdit(edit); });
  connect(edit, &NumField::exited, this, [this, edit] { TextEditExit(edit); });
  connect(edit, &NumField::keyDown, this, [this, edit](int key) { TextEditKeyDown(edit, key); });
  connect(edit, &NumField::stepClicked, this, [this, edit](int direction) { TextStep(edit, direction); });
  return edit;
}

void TfrTextBaseShape::BuildFontRows(const TFormRows& rows) {
  // Font and size.
  cbbFontName = rows.Make<QComboBox>("cbbFontName");
  cbbFontName->setEditable(false);  // an editable box would apply each partial name
  cbbFontName->setPlaceholderText(" ");
  cbbFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbbFontName->setMinimumContentsLength(12);
  // This signal also comes when code moves the index, so FillFontBox, SelectFont and
  // RefreshControls block it while they change the box.
  connect(cbbFontName, &QComboBox::currentIndexChanged, this, [this] { cbbFontNameChange(); });
  const TFormRow font = rows.Row({"Label7", "Font :"}, cbbFontName);
  FontLabel = font.Caption;
  edFontHeightPts = TextField(rows, {"edFontHeightPts", kMinSize, kMaxSize, 1});
  edFontHeightPts->setMaximumWidth(76);
  font.Line->addWidget(edFontHeightPts);

  // Styles and alignment.
  auto* styleRow = rows.AddLine(new QHBoxLayout);
  sBitBold = rows.Toggle("sBitBold", "B");
  sBitItal = rows.Toggle("sBitItal", "I");
  sBitUnder = rows.Toggle("sBitUnder", "U");
  sBitstrike = rows.Toggle("sBitstrike", "S");
  int style = 0;
  for (QToolButton* b : {sBitBold, sBitItal, sBitUnder, sBitstrike}) {
    // Qt sends clicked for a user's click but not for setChecked, so a refresh can set these
    // buttons without starting an edit.
    connect(b, &QToolButton::clicked, this, [this, b] { StyleClick(b); });
    b->setFixedSize(26, 24);
    QFont f = b->font();
    f.setBold(style == 0);
    f.setItalic(style == 1);
    f.setUnderline(style == 2);
    f.setStrikeOut(style == 3);
    b->setFont(f);
    ++style;
    styleRow->addWidget(b);
  }
  styleRow->addStretch(1);
  sBitleft = rows.Toggle("sBitleft", "Left");
  sBitcenter = rows.Toggle("sBitcenter", "Centre");
  sBitright = rows.Toggle("sBitright", "Right");
  for (QToolButton* b : {sBitleft, sBitcenter, sBitright}) {
    connect(b, &QToolButton::clicked, this, [this, b] { sBitcenterClick(b); });
    b->setIcon(AlignmentIcon(b == sBitleft ? 0 : b == sBitright ? 1 : 2));
    b->setToolTip(b->text());
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFixedSize(26, 24);
    styleRow->addWidget(b);
  }

  // The font colour.
  sColorPanel1 = rows.Add(rows.Make<TsColorPanel>("sColorPanel1"));
  connect(sColorPanel1, &TsColorPanel::OnChange, this, [this] { sColorPanel1Change(); });
}

void TfrTextBaseShape::BuildOutlineRows(const TFormRows& rows) {
  OutlineBox = rows.Add(rows.Group("sGroutline", "Outline"));
  auto* outline = new QGridLayout(OutlineBox);
  // No line layout is passed, because the grid places these controls by hand below.
  const TFormRows inBox(OutlineBox, nullptr);
  sBitoutline = inBox.Toggle("sBitoutline", "Outline");
  connect(sBitoutline, &QToolButton::clicked, this, [this] { sBitoutlineClick(); });
  OutlineColorLabel = inBox.Label("sLabel2", "Color");
  OutlineWidthLabel = inBox.Label("sLabel3", "Width");
  soutlinecolor = inBox.Make<TsColorSelectEx>("soutlinecolor");
  soutlinecolor->SetImgWidth(50);
  soutlinecolor->SetImgHeight(12);
  soutlinecolor->SetColorValue(clBlack);
  connect(soutlinecolor, &TsColorSelectEx::OnChange, this, [this] { soutlinecolorChange(); });
  soutlinewidth = TextField(inBox, {"soutlinewidth", kMinOutline, kMaxOutline, kFineStep});
  outline->addWidget(sBitoutline, 0, 0, 2, 1);
  outline->addWidget(OutlineColorLabel, 0, 1);
  outline->addWidget(soutlinecolor, 0, 2);
  outline->addWidget(OutlineWidthLabel, 1, 1);
  outline->addWidget(soutlinewidth, 1, 2);

  // Character spacing.
  SpacingBox = rows.Add(rows.Group("sGroupBox3", ""));
  const TFormRows spacing(SpacingBox, new QHBoxLayout(SpacingBox));
  SpacingLabel = spacing.Add(spacing.Label("sLabel1", "Character spacing:"));
  SpacingField = spacing.Add(TextField(spacing, {"sSpinEdit1", kMinSpacing, kMaxSpacing, kFineStep}));
}

void TfrTextBaseShape::BuildLastRow(const TFormRows& rows) {
  // The presets and the symbol button.
  auto* lastRow = rows.AddLine(new QHBoxLayout);
  PresetButton = rows.Tool("sPreset1", "Presets");
  PresetButton->setPopupMode(QToolButton::InstantPopup);
  PresetMenu = new QMenu(PresetButton);
  PresetMenu->setObjectName("PresetMenu1");
  PresetButton->setMenu(PresetMenu);
  // Hidden until RefreshControls finds a text as shape 0; BuildPresetMenu hides it again when it
  // gathers no presets.
  PresetButton->hide();
  // Built when it opens: entries never outlive their shapes, and no refresh walks the pages.
  connect(PresetMenu, &QMenu::aboutToShow, this, [this] { BuildPresetMenu(); });
  symbolbutton = rows.Tool("symbolbutton", "Symbol");
  connect(symbolbutton, &QToolButton::clicked, this, [this] { symbolbuttonClick(); });
  lastRow->addWidget(PresetButton);
  lastRow->addStretch(1);
  lastRow->addWidget(symbolbutton);
}

void TfrTextBaseShape::BindControls() {
  // A text lays itself out again at nearly every change, sizing itself; the sizes the
  // layout sets are recorded too, and replayed by Undo they would file records of their
  // own, so that Redo would size the text anew (a font chosen, undone and redone made a
  // path text four times as large). Every edit of a text records its former state.
  FBindings.RecordFormerStates();
  // The font name and size become the default text style as they are applied; the
  // style buttons change their own bit of each shape's styles; a preset takes over a
  // whole shape but its text and place, as one record of its former state.
  FBindings.Add({.Control = cbbFontName,
                 .Concerns = &IsShape<TdtpTextBaseShape>,
                 .HasValue = [this] { return cbbFontName->currentIndex() >= 0; },
                 .Apply = [this](TdtpShape& s) {
                   // The static cast rests on Concerns above, which accepts only text shapes. The
                   // same holds for the other casts in these bindings.
                   static_cast<TdtpTextBaseShape&>(s).SetFontName(cbbFontName->currentText().toStdString());
                 },
                 .Remember = [this] { TextRunDefaults().DefaultTextFontName = cbbFontName->currentText().toStdString(); }});
  // Value() is empty while the entry is no number. HasValue tests for that, and both Apply and
  // Remember dereference the value on the strength of it.
  FBindings.Add({.Control = edFontHeightPts,
                 .Concerns = &IsShape<TdtpTextBaseShape>,
                 .HasValue = [this] { return edFontHeightPts->Value().has_value(); },
                 .Apply = [this](TdtpShape& s) {
                   static_cast<TdtpTextBaseShape&>(s).SetFontSizePt(static_cast<float>(*edFontHeightPts->Value()));
                 },
                 .Remember = [this] {
                   TextRunDefaults().DefaultTextFontSize = static_cast<float>(*edFontHeightPts->Value());
                 }});
  for (QToolButton* b : {sBitBold, sBitItal, sBitUnder, sBitstrike})
    BindEach<TdtpTextBaseShape>(b, [this, b](TdtpTextBaseShape& s) {
      const uint8_t bit = StyleBit(*this, b);
      // A checked button sets its own bit and an unchecked one clears it. Releasing B on a bold
      // italic text therefore leaves italic, and each shape starts from its own styles, not from
      // those of shape 0.
      s.SetFontStyle(static_cast<uint8_t>(b->isChecked() ? (s.GetFontStyle() | bit) : (s.GetFontStyle() & ~bit)));
    });
  for (QToolButton* b : {sBitleft, sBitcenter, sBitright}) {
    // The number is fixed here for each button, so Apply does not depend on which button is
    // checked. The same coding, 0 left, 1 right and 2 centre, is used by AlignmentIcon,
    // SetAlignmentButtons and sBitcenterClick, and they have to stay in step.
    const uint8_t alignment = b == sBitleft ? 0 : b == sBitright ? 1 : 2;
    BindEach<TdtpTextBaseShape>(b, [alignment](TdtpTextBaseShape& s) { s.SetAlignment(alignment); });
  }
  BindEach<TdtpTextBaseShape>(sColorPanel1, [this](TdtpTextBaseShape& s) {
    s.SetFontColor(sColorPanel1->sColorSelect->ColorValue());
  });
  BindEach<TdtpTextBaseShape>(sBitoutline, [this](TdtpTextBaseShape& s) { s.SetFontUseOutline(sBitoutline->isChecked()); });
  BindEach<TdtpTextBaseShape>(soutlinecolor, [this](TdtpTextBaseShape& s) {
    // The shape's setter also gives its transparent edge pixels the outline colour.
    s.SetFontOutlineColor(soutlinecolor->ColorValue());
  });
  for (auto [edit, set] : {std::pair<NumField*, void (TdtpTextBaseShape::*)(float)>{soutlinewidth,
                                                                                     &TdtpTextBaseShape::SetFontOutlineWidth},
                           {SpacingField, &TdtpTextBaseShape::SetCharacterSpacing}}) {
    // The lambdas outlive the loop, so they keep their own copies of the field pointer and the
    // setter.
    NumField* field = edit;
    const auto setter = set;
    FBindings.Add({.Control = field,
                   .Concerns = &IsShape<TdtpTextBaseShape>,
                   .HasValue = [field] { return field->Value().has_value(); },
                   .Apply = [field, setter](TdtpShape& s) {
                     (static_cast<TdtpTextBaseShape&>(s).*setter)(static_cast<float>(*field->Value()));
                   }});
  }
  BindPresetMenu();
}

// The binding holds no preset of its own: it reads FPreset at the moment of the edit. ApplyPreset
// sets that pointer just before the call and clears it afterwards, so at other times HasValue is
// false. The page search in HasValue also turns away a preset whose shape has left the document.
void TfrTextBaseShape::BindPresetMenu() {
  FBindings.Add({.Control = PresetMenu,
                 // The preset's own shape is skipped: copying it onto itself would copy a cleared shape.
                 .Concerns = [this](const TdtpShape& s) { return IsShape<TdtpTextBaseShape>(s) && &s != FPreset; },
                 .HasValue = [this] { return FPreset && FDocument && ShapeOnSomePage(*FDocument, FPreset); },
                 .Apply =
                     [this](TdtpShape& s) {
                       auto& t = static_cast<TdtpTextBaseShape&>(s);
                       // Assign overwrites the whole shape, so the text and place are saved first.
                       // The text goes back before the position and angle, as a new text can make
                       // the shape lay itself out again.
                       const std::u16string text = t.Text();
                       const float left = t.DocLeft(), top = t.DocTop(), angle = t.DocAngle();
                       t.Assign(*FPreset);
                       t.SetText(text);
                       t.SetDocLeft(left);
                       t.SetDocTop(top);
                       t.SetDocAngle(angle);
                       try {
                         if (TdtpShape* parent = t.Parent()) parent->UpdateShapeTree();
                       } catch (const Exception&) {
                         // The parent's tree is drawn again at the next paint anyway.
                       }
                     },
                 .Record = erReplace});
}

void TfrTextBaseShape::TranslateText(const QStringList& keepOut) {
  // The symbol button's entry is added on every call, so a derived frame can extend the list of
  // kept-out controls but cannot lose that entry.
  Host().Translate(this, LanguageSection(), LanguageIgnoreList() + QStringList{"symbolbutton*"} + keepOut);
}

TfrTextBaseShape::~TfrTextBaseShape() {
  try {
    // An exception that leaves a destructor ends the program, so a failed save has to be caught
    // here.
    FRecentFonts.SaveToFile(FRecentFontsFile);
  } catch (const Exception&) {
    // The list is a convenience; a settings folder that cannot be written loses it only.
  }
  // The child widgets are deleted by the base class's destructor, when the members of this class
  // are already gone. A signal sent that late would run a lambda on those dead members, so the
  // connections are cut first. A new control connected to this frame belongs in this list too.
  for (QObject* control : std::initializer_list<QObject*>{
           cbbFontName, edFontHeightPts, sBitBold, sBitItal, sBitUnder, sBitstrike, sBitleft, sBitcenter, sBitright,
           sColorPanel1, sBitoutline, soutlinecolor, soutlinewidth, SpacingField, PresetMenu, symbolbutton, mxSymbolDlg1})
    disconnect(control, nullptr, this, nullptr);
}

// ---- the font box --------------------------------------------------------------------

void TfrTextBaseShape::FillFontBox() {
  const QSignalBlocker quiet(cbbFontName);
  // Read before the box is cleared, which would lose the selection.
  const QString current = FontBoxText();
  QStringList items;
  for (const std::string& name : FRecentFonts.Items()) items << QString::fromStdString(name);
  // Recent fonts come first and are not repeated: with B recent and A, B and C installed, the box
  // lists B, A, C.
  for (const QString& family : FFamilies)
    if (!items.contains(family)) items << family;
  cbbFontName->clear();
  cbbFontName->addItems(items);
  // findText gives -1 for a name not in the list. The single blank that FontBoxText returns for no
  // selection normally ends there too, so an empty box stays empty.
  cbbFontName->setCurrentIndex(cbbFontName->findText(current, Qt::MatchExactly));
}

void TfrTextBaseShape::SelectFont(const QString& name) {
  // A copy, since Add below may reorder the list it is compared with.
  const std::vector<std::string> before = FRecentFonts.Items();
  FRecentFonts.Add(name.toStdString());
  const QSignalBlocker quiet(cbbFontName);
  // The box is filled again only when its top changed: a refresh runs after every edit.
  if (FRecentFonts.Items() != before || cbbFontName->findText(name, Qt::MatchExactly) < 0) FillFontBox();
  // Needed after a refill too, because FillFontBox puts back the earlier selection, not the new
  // name.
  cbbFontName->setCurrentIndex(cbbFontName->findText(name, Qt::MatchExactly));
}

QString TfrTextBaseShape::FontBoxText() const {
  return cbbFontName->currentIndex() < 0 ? QString(" ") : cbbFontName->currentText();
}

void TfrTextBaseShape::cbbFontNameChange() {
  if (FUpdating || cbbFontName->currentIndex() < 0) return;
  // Taken before the apply, since the refresh that follows an edit can change or blank the box's
  // selection.
  const QString name = cbbFontName->currentText();
  ApplyBinding(cbbFontName);
  // On top of the box, also when no shape changed and so no refresh put it there.
  SelectFont(name);
}

// ---- the spin edits ------------------------------------------------------------------

void TfrTextBaseShape::ApplyTextEdit(NumField* edit) {
  // An edit that is none of these three falls through without effect, so a new field made by
  // TextField needs a branch here.
  if (edit == edFontHeightPts) edFontHeightPtsChange();
  else if (edit == soutlinewidth) soutlinewidthChange();
  else if (edit == SpacingField) sSpinEdit1Change();
}

void TfrTextBaseShape::TextEditKeyDown(NumField* edit, int key) {
  if (key == NumField::KeyUp || key == NumField::KeyDown || key == NumField::KeyEnter) {
    // The flag must be cleared first, because the handlers behind ApplyTextEdit return while it is
    // set. Typing 1 and 2 applies nothing; Enter then applies 12 in one edit.
    FTextTyping = false;
    ApplyTextEdit(edit);
  } else {
    // Whatever key is not Up, Down or Enter counts as typing, not just digits.
    FTextTyping = true;
  }
}

void TfrTextBaseShape::TextEditExit(NumField* edit) {
  if (FTextTyping) {
    // As in the shape frame: typed digits wait for Enter, Up or Down; left without them
    // the edit shows the shapes' value again.
    FTextTyping = false;
    if (ShapeCount() > 0) BindDocument(FDocument);
    return;
  }
  // Nothing was typed, so the value in the edit is applied as it stands.
  ApplyTextEdit(edit);
}

void TfrTextBaseShape::TextStep(NumField* edit, int direction) {
  if (ShapeCount() == 0 || !edit->Value()) return;
  const double step = edit == edFontHeightPts ? 1 : kFineStep;
  {
    const QSignalBlocker quiet(edit);
    // The edit's own signal is blocked so that the step is applied once, by the call below. With
    // direction -1 a size of 12 becomes 11; with direction 1 an outline width of 0.5 becomes 0.55.
    // The bounds are left to the handler's Clamped.
    edit->SetValue(*edit->Value() + direction * step);
  }
  ApplyTextEdit(edit);
}

namespace {

// The entry inside its bounds, written back into the edit when it was not.
std::optional<double> Clamped(NumField* edit, double minimum, double maximum) {
  std::optional<double> v = edit->Value();
  // No number, no result: the handlers then leave the shapes alone.
  if (!v) return v;
  const double c = std::clamp(*v, minimum, maximum);
  // The clamped value has to go back into the edit because the bindings read the edit, not this
  // function's result. A size of 300 is shown as 250 and applied as 250.
  if (c != *v) {
    const QSignalBlocker quiet(edit);
    edit->SetValue(c);
  }
  return c;
}

}  // namespace

void TfrTextBaseShape::edFontHeightPtsChange() {
  // Typed digits wait for Enter, Up or Down, and with no shape bound there is nothing to apply.
  if (FUpdating || FTextTyping || ShapeCount() == 0) return;
  if (Clamped(edFontHeightPts, kMinSize, kMaxSize)) ApplyBinding(edFontHeightPts);
}

void TfrTextBaseShape::soutlinewidthChange() {
  if (FUpdating || FTextTyping || ShapeCount() == 0) return;
  // The test asks whether there is an entry, not whether it is nonzero, so an outline width of 0
  // is applied.
  if (Clamped(soutlinewidth, kMinOutline, kMaxOutline)) ApplyBinding(soutlinewidth);
}

void TfrTextBaseShape::sSpinEdit1Change() {
  if (FUpdating || FTextTyping || ShapeCount() == 0) return;
  // As with the width, 0 counts as an entry here, and so do negative spacings down to -1.
  if (Clamped(SpacingField, kMinSpacing, kMaxSpacing)) ApplyBinding(SpacingField);
}

// ---- buttons and colours -------------------------------------------------------------

void TfrTextBaseShape::StyleClick(QToolButton* button) {
  // Each shape keeps its other styles.
  ApplyBinding(button);
  sPanel1->setFocus();
}

void TfrTextBaseShape::SetAlignmentButtons(int alignment) {
  // The three buttons are set from one number, so at most one of them is asked to be on.
  // setChecked sends no clicked signal, so this starts no edit.
  sBitleft->setChecked(alignment == 0);
  sBitright->setChecked(alignment == 1);
  sBitcenter->setChecked(alignment == 2);
}

void TfrTextBaseShape::sBitcenterClick(QToolButton* button) {
  const uint8_t alignment = button == sBitleft ? 0 : button == sBitright ? 1 : 2;
  if (FUpdating || Bound<TdtpTextBaseShape>().empty()) {
    // Nothing to align: the buttons keep what they showed.
    button->setChecked(!button->isChecked());
    return;
  }
  // Clicking the button that is already on would switch it off; setting all three from the
  // alignment turns it on again.
  SetAlignmentButtons(alignment);
  ApplyBinding(button);
  sPanel1->setFocus();
}

void TfrTextBaseShape::sColorPanel1Change() { ApplyBinding(sColorPanel1); }

void TfrTextBaseShape::sBitoutlineClick() {
  const bool on = sBitoutline->isChecked();
  if (!FUpdating) {
    // The colour and width follow the switch at once, without waiting for a refresh to enable or
    // disable them.
    soutlinecolor->setEnabled(on);
    soutlinewidth->setEnabled(on);
  }
  ApplyBinding(sBitoutline);
  sPanel1->setFocus();
}

void TfrTextBaseShape::soutlinecolorChange() {
  if (FTextTyping) return;
  ApplyBinding(soutlinecolor);
}

// ---- refresh -------------------------------------------------------------------------

void TfrTextBaseShape::SetStyleButtons(const TdtpTextBaseShape& shape) {
  for (QToolButton* b : {sBitBold, sBitItal, sBitUnder, sBitstrike})
    b->setChecked((shape.GetFontStyle() & StyleBit(*this, b)) != 0);
}

void TfrTextBaseShape::RefreshControls() {
  TfrShape::RefreshControls();
  if (ShapeCount() == 0) return;
  const auto caption = [this](QWidget* w, const char* constant) {
    const QString text = Host().Constant(constant);
    // A missing translation leaves the caption the widget already has.
    if (text.isEmpty()) return;
    if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
  };
  caption(OutlineBox, "dlgoutline");
  caption(OutlineColorLabel, "dlgcolor");
  caption(OutlineWidthLabel, "dlgwidth");
  mxSymbolDlg1->SetTexts(Host().Constant("SymCaption"), Host().Constant("symInsert"), Host().Constant("strBtnOk"));

  // With several shapes bound, the controls show the values of shape 0. If that is no text, the
  // cast gives null and they keep what they showed.
  const auto* first = dynamic_cast<const TdtpTextBaseShape*>(FShapes[0]);
  if (first) {
    if (ShapeCount() == 1) sColorPanel1->SetColor(first->GetFontColor());
    else sColorPanel1->sColorSelect->SetColorValue(first->GetFontColor());
    soutlinecolor->SetColorValue(first->FontOutlineColor());
    soutlinecolor->setEnabled(first->FontUseOutline());
    soutlinewidth->setEnabled(first->FontUseOutline());
    soutlinewidth->SetValue(first->FontOutlineWidth());
    edFontHeightPts->SetValue(first->GetFontSizePt());
    SpacingField->SetValue(first->CharacterSpacing());
    sBitoutline->setChecked(first->FontUseOutline());
    SetStyleButtons(*first);
    SetAlignmentButtons(first->Alignment());
    // Showing a text also counts as using its font: SelectFont adds the name to the recent fonts.
    SelectFont(QString::fromStdString(first->GetFontName()));
    // Shape 0 is a text on the current page, so the document has a preset to offer;
    // the entries themselves are gathered when the menu opens, not at every refresh.
    PresetButton->setVisible(true);
  }
  // Each further text is compared with the box, which holds the font of shape 0 when that is a
  // text. With fonts A, A and B the third one blanks the box, and a later A does not bring the
  // name back.
  for (int i = 1; i < ShapeCount(); ++i)
    if (const auto* s = dynamic_cast<const TdtpTextBaseShape*>(FShapes[static_cast<size_t>(i)]);
        s && QString::fromStdString(s->GetFontName()) != FontBoxText()) {
      const QSignalBlocker quiet(cbbFontName);
      cbbFontName->setCurrentIndex(-1);  // shows the single blank
    }
}

// ---- presets -------------------------------------------------------------------------

void TfrTextBaseShape::BuildPresetMenu() {
  // The menu entries carry indexes into FPresets, so the list and the menu are emptied together.
  FPresets.clear();
  PresetMenu->clear();
  try {
    if (FDocument) FPresets = CollectTextPresets(*FDocument);
    for (size_t i = 0; i < FPresets.size(); ++i) {
      QAction* item = PresetMenu->addAction(PresetSwatch(*FPresets[i].Shape),
                                             QString::fromStdString(FPresets[i].Caption));
      item->setObjectName(QString("PresetMenu%1").arg(i));
      item->setData(static_cast<int>(i));
      // The entry keeps a plain index, not a shape pointer; ApplyPreset checks it against the list
      // as it is when the entry is chosen.
      const int index = static_cast<int>(i);
      connect(item, &QAction::triggered, this, [this, index] { ApplyPreset(index); });
    }
  } catch (const Exception&) {
    // A menu that cannot be built is only an empty menu.
  }
  PresetButton->setVisible(!FPresets.empty());
}

void TfrTextBaseShape::ApplyPreset(int index) {
  if (FUpdating || FTextTyping || index < 0 || index >= static_cast<int>(FPresets.size())) return;
  // Set only around the apply, as the preset binding's HasValue, Concerns and Apply all read it.
  FPreset = FPresets[static_cast<size_t>(index)].Shape;
  ApplyBinding(PresetMenu);
  FPreset = nullptr;
}

// ---- the symbol dialog ---------------------------------------------------------------

void TfrTextBaseShape::symbolbuttonClick() {
  // The cast gives null both for no shape and for a shape that is no text, so either case falls
  // back to the default font.
  const auto* first = dynamic_cast<const TdtpTextBaseShape*>(GetShapes(0));
  mxSymbolDlg1->SetFontName(QString::fromStdString(first ? first->GetFontName()
                                                         : TextRunDefaults().DefaultTextFontName));
  // show returns at once and the dialog stays open beside the frame; raise brings it to the front
  // when it was already open behind another window.
  mxSymbolDlg1->show();
  mxSymbolDlg1->raise();
}

}  // namespace orv
