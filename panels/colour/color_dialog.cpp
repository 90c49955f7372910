/*
 * Runs a modal colour choice, either through Qt's own dialog or through a form with a palette
 * grid, an HSV box, number fields, a hex field and a screen picker. A choice made in the form
 * becomes one TColor, which ShowColor spreads to the fields and the sample panel; that panel's
 * brush is the form's result. Typed changes pass through ChangeColor, which spares the group being
 * typed in. File-level flags stop ShowColor's own writes from returning as input, so forms share
 * them and must stay on one thread. The palette name last shown also outlives the form.
 */
#include "panels/colour/color_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QValidator>

#include <algorithm>
#include <cmath>

#include "panels/colour/color_shape.h"
#include "panels/colour/colors_panel.h"
#include "panels/colour/hsv_box.h"
#include "panels/colour/screen_picker.h"
#include "panels/io/palette_file.h"
#include "panels/num_field.h"
#include "panels/panel_host.h"
#include "platform/rtl/program_folder.h"

namespace orv {

namespace {

// Shared by every dialog for the run, as the choice of palette is.
QString GRememberedPalette;
// True while ShowColor writes the fields; the fields' change handlers return at once then, or each
// SetValue would start another conversion from half-updated fields.
bool GUpdating = false;
// The edit group whose typed change is being applied, which is not rewritten under the
// user's cursor.
int GSource = 0;

// A file name without its extension, used when the remembered palette is not in the list.
constexpr const char* DefaultPalette = "HuesAndBrightnesses";

QString ProgramFolderOf(IPanelHost* host) {
  if (host) return QString::fromStdString(host->ProgramFolder());
  return QString::fromStdString(FindProgramFolder());
}

// Upper case as it is typed or pasted.
class TUpperCase : public QValidator {
public:
  using QValidator::QValidator;
  // Rewrites the text in place and accepts whatever it gets; the check for hex digits is made by
  // the key filter and by TryHexToTColor.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

}  // namespace

// ---- the component -----------------------------------------------------------------------

TsColorDialogEx::TsColorDialogEx(IPanelHost* host, QWidget* parent) : FHost(host), FParent(parent) {}

QString TsColorDialogEx::RememberedPalette() { return GRememberedPalette; }
// Takes effect at the next FormShow, which falls back to the default if the name is not listed.
void TsColorDialogEx::SetRememberedPalette(const QString& name) { GRememberedPalette = name; }

bool TsColorDialogEx::ExecuteStandard() {
  QColorDialog dialog(ToQColor(FColor), FParent);
  // Queued, because exec blocks: the call is delivered by the dialog's own event loop, and is
  // dropped if the dialog is destroyed first.
  if (OnShow) QMetaObject::invokeMethod(&dialog, [this] { OnShow(); }, Qt::QueuedConnection);
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Runs on OK and on Cancel alike, before FColor takes the new value.
  if (OnClose) OnClose();
  if (ok) FColor = FromQColor(dialog.selectedColor());
  return ok;
}

bool TsColorDialogEx::Execute() {
  // Without a host the skinned form is still used; only a host that reports no skin, or
  // FStandardDlg, leads to Qt's dialog.
  if (FStandardDlg || (FHost && !FHost->HasSkin())) return ExecuteStandard();
  TsColorDialogFormEx form(ProgramFolderOf(FHost), FParent);
  if (FHost) FHost->Translate(&form, "TsColorDialogFormEx");
  // Points at a local object, so it must be cleared before returning; it is still set while
  // OnClose runs.
  FForm = &form;
  form.setResult(QDialog::Rejected);
  // Help opens the program's help page, for callers that ask for the button.
  form.HelpButton->setVisible((FOptions & cdShowHelp) != 0);
  QObject::connect(form.HelpButton, &QPushButton::clicked, &form, [this] {
    if (FHost) FHost->ShowHelp(FHelpContext);
  });
  // Has to come before exec, as FormShow reads the start colour on the first show.
  form.SetStartColor(FColor);
  form.OnShown = [this] {
    if (OnShow) OnShow();
  };
  const bool ok = form.exec() == QDialog::Accepted;
  if (OnClose) OnClose();
  if (ok) FColor = form.SelectedColor();
  FForm = nullptr;
  return ok;
}

// ---- the dialog --------------------------------------------------------------------------

TsColorDialogFormEx::TsColorDialogFormEx(const QString& programFolder, QWidget* parent)
    : QDialog(parent), FProgramFolder(programFolder) {
  // Later paths are built by plain concatenation and rely on this slash.
  if (!FProgramFolder.endsWith('/')) FProgramFolder += '/';
  setObjectName("sColorDialogFormEx");
  setWindowTitle("Color");
  setFixedSize(400, 390);
  setModal(true);

  BuildPickers();
  BuildValueFields();
  BuildButtons();
  FormCreate();

  // Handlers are connected only after the widgets exist and hold their first values, so building
  // the form triggers none of them.
  connect(scpal, &QComboBox::currentTextChanged, this, [this] { scpalChange(); });
  connect(MainPal, &TsColorsPanel::OnChange, this, [this] { MainPalChange(); });
  connect(ColorPanel, &THSVBoxEx::OnChange, this, [this] { ColorPanelChange(); });
  for (NumField* f : {sHEdit, sSEdit, sVEdit}) connect(f, &NumField::changed, this, [this] { sHEditChange(); });
  for (NumField* f : {sREdit, sGEdit, sBEdit}) connect(f, &NumField::changed, this, [this] { sREditChange(); });
  connect(sEditHex, &QLineEdit::textChanged, this, [this](const QString& text) { sEditHexChange(text); });
  connect(PickerButton, &QToolButton::clicked, this, [this] { sSpeedButton1Click(); });
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TsColorDialogFormEx::BuildPickers() {
  scpal = new QComboBox(this);
  scpal->setObjectName("scpal");
  scpal->setEditable(true);
  // A typed palette name is tried by scpalChange but does not join the list.
  scpal->setInsertPolicy(QComboBox::NoInsert);
  scpal->setGeometry(10, 10, 155, 24);

  MainPal = new TsColorsPanel(17, 17, 8, 8, 1, this);
  MainPal->setObjectName("MainPal");
  MainPal->move(10, 40);

  ColorPanel = new THSVBoxEx(this);
  ColorPanel->setObjectName("ColorPanel");
  ColorPanel->SetBarsDistance(3);
  ColorPanel->SetHueBarWidth(20);
  ColorPanel->setGeometry(176, 10, 214, 184);

  SelectedPanel = new TColorShape(this, true);
  SelectedPanel->setObjectName("SelectedPanel");
  SelectedPanel->setGeometry(10, 206, 110, 62);

  PickerButton = new QToolButton(this);
  PickerButton->setObjectName("sSpeedButton1");
  PickerButton->setAutoRaise(true);
  PickerButton->setIcon(QIcon(PickerButtonPicture(24)));
  PickerButton->setIconSize(QSize(24, 24));
  PickerButton->setStyleSheet("QToolButton { padding: 1px; }");  // the skin's padding would shrink it
  PickerButton->setToolTip("Pick a colour from the screen");
  PickerButton->setGeometry(128, 220, 36, 36);
}

void TsColorDialogFormEx::BuildValueFields() {
  auto label = [this](const char* name, const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 24);
    return l;
  };
  // Whole numbers from 0 to the given maximum, starting at 0; the range follows the unit, such as
  // 360 for hue and 255 for a colour byte.
  auto field = [this](const char* name, double maximum, int x, int y) {
    auto* f = new NumField(this);
    f->setObjectName(name);
    f->SetDecimals(0);
    f->SetRange(0, maximum);
    f->SetValue(0);
    f->setGeometry(x, y, 58, 24);
    return f;
  };
  const int rows[] = {206, 234, 262};
  label("lblH", "H :", 176, rows[0], 24);
  label("lblS", "S :", 176, rows[1], 24);
  label("lblV", "B :", 176, rows[2], 24);
  sHEdit = field("sHEdit", 360, 200, rows[0]);
  sSEdit = field("sSEdit", 100, 200, rows[1]);
  sVEdit = field("sVEdit", 100, 200, rows[2]);
  label("lblHUnit", "o", 261, rows[0], 14);
  label("lblSUnit", "%", 261, rows[1], 14);
  label("lblVUnit", "%", 261, rows[2], 14);
  label("lblR", "R :", 290, rows[0], 24);
  label("lblG", "G :", 290, rows[1], 24);
  label("lblB", "B :", 290, rows[2], 24);
  sREdit = field("sREdit", 255, 314, rows[0]);
  sGEdit = field("sGEdit", 255, 314, rows[1]);
  sBEdit = field("sBEdit", 255, 314, rows[2]);

  label("lblHex", "Hex", 176, 298, 24);
  sEditHex = new QLineEdit(this);
  sEditHex->setObjectName("sEditHex");
  sEditHex->setMaxLength(6);
  sEditHex->setValidator(new TUpperCase(sEditHex));
  sEditHex->setGeometry(200, 298, 72, 24);
  // The filter limits typed keys and refits the width when font or style changes; the call below
  // sets the width for the present font.
  sEditHex->installEventFilter(this);
  FitHexEdit(*sEditHex, 72);
}

void TsColorDialogFormEx::BuildButtons() {
  HelpButton = new QPushButton("&Help", this);
  HelpButton->setObjectName("sBitBtn5");
  HelpButton->setGeometry(10, 350, 92, 28);
  OkButton = new QPushButton("OK", this);
  OkButton->setObjectName("sBitBtn1");
  OkButton->setDefault(true);
  OkButton->setGeometry(196, 350, 92, 28);
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("sBitBtn2");
  CancelButton->setGeometry(298, 350, 92, 28);
}

// TColor keeps red in its lowest byte while the text puts red first, so 0xC08040 gives "4080C0".
// The top byte is dropped.
QString TsColorDialogFormEx::TColorToHex(TColor color) {
  const auto c = static_cast<uint32_t>(color);
  return QString::asprintf("%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The reverse of TColorToHex: "4080C0" gives 0xC08040. On failure the caller's colour is left
// untouched.
bool TsColorDialogFormEx::TryHexToTColor(const QString& text, TColor& color) {
  if (text.size() != 6) return false;
  // Checked digit by digit because toUInt in base 16 also takes a prefix, as in the six characters
  // "0x12AB".
  for (const QChar c : text)
    if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'F') && !(c >= 'a' && c <= 'f')) return false;
  const uint value = text.toUInt(nullptr, 16);
  color = static_cast<TColor>(((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16));
  return true;
}

// Text that is not a colour gives 0, the same as "000000"; use TryHexToTColor where the two must
// be told apart.
TColor TsColorDialogFormEx::HexToTColor(const QString& text) {
  TColor color = 0;
  return TryHexToTColor(text, color) ? color : 0;
}

TColor TsColorDialogFormEx::SelectedColor() const { return SelectedPanel->BrushColor(); }

void TsColorDialogFormEx::SetStartColor(TColor color) {
  FStartColor = color;
  SelectedPanel->SetBrushColor(color);
}

// The palettes beside the program, listed by name in an order of their own: sorted, as
// a folder's listing on Linux has none.
void TsColorDialogFormEx::FormCreate() {
  QDir folder(FProgramFolder + "palettes");
  QStringList names;
  for (const QFileInfo& file : folder.entryInfoList({"*.pal"}, QDir::Files | QDir::Hidden | QDir::System))
    names << file.fileName().chopped(4);
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  const QSignalBlocker quiet(scpal);
  scpal->addItems(names);
  // Filling an empty combo box selects its first entry, so the selection is removed first; doing
  // so clears the edit text, hence the prompt is set afterwards.
  scpal->setCurrentIndex(-1);
  scpal->setEditText("Select palette");
}

void TsColorDialogFormEx::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centring and loading happen on the first show only; a later show keeps the position and the
  // colour chosen so far.
  if (FShown) return;
  FShown = true;
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  FormShow();
}

void TsColorDialogFormEx::FormShow() {
  // Resolves the start colour to plain RGB before the bytes are taken apart. ShowColor comes after
  // SelectColor so that the exact start colour has the last word in the fields.
  const TColor start = static_cast<TColor>(ColorToRGB(FStartColor));
  ColorPanel->SelectColor(start);
  ShowColor(start);
  QString name = GRememberedPalette;
  if (scpal->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) name = DefaultPalette;
  {
    // Signals are held back here and scpalChange is called once by hand, so the palette loads even
    // if the combo's text did not change. If the default is missing too, the name becomes empty
    // and the grid stays blank.
    const QSignalBlocker quiet(scpal);
    scpal->setCurrentIndex(scpal->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    if (scpal->currentIndex() < 0) scpal->setEditText("");
  }
  scpalChange();
  if (OnShown) OnShown();
}

// Runs for each edit of the text, not just for a pick from the list. The name is remembered at
// once, so Cancel does not restore the earlier one, and a name without a file leaves an empty
// grid.
void TsColorDialogFormEx::scpalChange() {
  const QString name = scpal->currentText();
  GRememberedPalette = name;
  MainPal->Colors.clear();
  // A typed name stays inside the palettes folder.
  if (!name.isEmpty() && !name.contains('/')) {
    const QString file = FProgramFolder + "palettes/" + name + ".pal";
    if (QFileInfo(file).isFile()) MainPal->Colors = ReadPaletteFile(QFile::encodeName(file).toStdString());
  }
  // The old index would point into the previous palette, so it is dropped before the cells are
  // rebuilt.
  MainPal->SetItemIndex(-1);
  MainPal->GenerateColors();
}

// Writes a colour to the fields and the sample but not to ColorPanel, which callers update
// themselves. For red 64, green 128, blue 192, the largest is 192 and the spread 128, so
// saturation is 128 / 192 = 66.7%, brightness 75.3% and hue 60 * (4 - 0.5) = 210.
void TsColorDialogFormEx::ShowColor(TColor color) {
  GUpdating = true;
  const uint32_t rgb = ColorToRGB(color);
  const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  const int largest = std::max({r, g, b}), smallest = std::min({r, g, b});
  const double brightness = largest / 255.0;
  // Black has no largest component to divide by and counts as unsaturated; likewise a grey keeps
  // hue 0.
  const double saturation = largest == 0 ? 0 : double(largest - smallest) / largest;
  double hue = 0;
  if (largest != smallest) {
    const double d = largest - smallest;
    if (r == largest) hue = 60 * (g - b) / d;
    else if (g == largest) hue = 60 * (2 + (b - r) / d);
    else hue = 60 * (4 + (r - g) / d);
    // Reds that lean to blue come out negative: 255, 0, 64 gives about -15.06, which becomes
    // 344.94 and is shown as 344.
    if (hue < 0) hue += 360;
  }
  // The group being typed in is skipped, since the round trip through bytes would alter it: a
  // saturation of 50 at full brightness could return as 50.2.
  if (GSource != srcHSB) {
    sHEdit->SetValue(std::trunc(hue));
    sSEdit->SetValue(saturation * 100);
    sVEdit->SetValue(brightness * 100);
  }
  if (GSource != srcRGB) {
    sREdit->SetValue(r);
    sGEdit->SetValue(g);
    sBEdit->SetValue(b);
  }
  if (GSource != srcHex) sEditHex->setText(TColorToHex(static_cast<TColor>(rgb)));
  SelectedPanel->SetBrushColor(color);
  // A palette cell stays selected only while it matches the colour shown, which lets MainPalChange
  // call this without losing its selection.
  if (MainPal->ItemIndex() >= 0 && MainPal->ColorValue() != color) MainPal->SetItemIndex(-1);
  GUpdating = false;
}

// The path for typed colours. GSource is reset last, so that a change reported by ColorPanel
// during SelectColor would still spare the typed group.
void TsColorDialogFormEx::ChangeColor(TColor color, TSource source) {
  if (GUpdating) return;
  GSource = source;
  ShowColor(color);
  MainPal->SetItemIndex(-1);
  ColorPanel->SelectColor(color);
  GSource = srcNone;
}

void TsColorDialogFormEx::MainPalChange() {
  // Clearing the selection may also report a change, and there is no cell to read then.
  if (MainPal->ItemIndex() < 0) return;
  const TColor cell = MainPal->ColorValue();
  // ShowColor is called directly, as ChangeColor would deselect the cell just picked.
  ShowColor(cell);
  ColorPanel->SelectColor(cell);
}

// Does not write back to ColorPanel, which already holds this colour.
void TsColorDialogFormEx::ColorPanelChange() { ShowColor(ColorPanel->Color()); }

// Turns hue, saturation and brightness into bytes, an empty field counting as 0. Hue 90,
// saturation 50, brightness 100 give sector 1 with f = 0.5, so red is q = 0.75, green v = 1 and
// blue p = 0.5, which truncate to 191, 255 and 127.
void TsColorDialogFormEx::sHEditChange() {
  if (GUpdating) return;
  int hue = static_cast<int>(std::clamp(sHEdit->Value().value_or(0), 0.0, 360.0));
  const double s = std::clamp(sSEdit->Value().value_or(0), 0.0, 100.0) / 100;
  const double v = std::clamp(sVEdit->Value().value_or(0), 0.0, 100.0) / 100;
  double r, g, b;
  if (s == 0) {
    r = g = b = v;
  } else {
    // 360 is the same hue as 0; left alone it would give sector 6 and land in the default case,
    // turning red into magenta.
    if (hue == 360) hue = 0;
    const double h = hue / 60.0;
    const int sector = static_cast<int>(h);
    const double f = h - sector, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
      case 0: r = v, g = t, b = p; break;
      case 1: r = q, g = v, b = p; break;
      case 2: r = p, g = v, b = t; break;
      case 3: r = p, g = q, b = v; break;
      case 4: r = t, g = p, b = v; break;
      default: r = v, g = p, b = q; break;
    }
  }
  auto byte = [](double x) { return std::clamp(static_cast<int>(255 * x), 0, 255); };
  ChangeColor(static_cast<TColor>(byte(r) | (byte(g) << 8) | (byte(b) << 16)), srcHSB);
}

void TsColorDialogFormEx::sREditChange() {
  if (GUpdating) return;
  auto byte = [](NumField* f) { return std::clamp(static_cast<int>(f->Value().value_or(0)), 0, 255); };
  ChangeColor(static_cast<TColor>(byte(sREdit) | (byte(sGEdit) << 8) | (byte(sBEdit) << 16)), srcRGB);
}

void TsColorDialogFormEx::sEditHexChange(const QString& text) {
  // An unfinished code changes nothing, so the last complete colour stays in force while the user
  // types.
  if (GUpdating || text.size() != 6) return;
  TColor color;
  if (TryHexToTColor(text, color)) ChangeColor(color, srcHex);
}

// Judges a key by its first character: hex digits in either case pass, as do Backspace, Enter,
// Escape, Delete and the codes of Ctrl+C and Ctrl+V.
bool HexKeyAllowed(const QString& text) {
  if (text.isEmpty()) return true;  // keys without a character: arrows, Home...
  const char16_t c = text.at(0).unicode();
  if (c < 32) return c == 3 || c == 8 || c == 13 || c == 22 || c == 27;
  if (c == 127) return true;
  if (c > 127) return false;
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Widens or narrows the edit to hold any six hex digits, never below least, and returns the width;
// the height is kept.
int FitHexEdit(QLineEdit& edit, int least) {
  // Six of the widest digit: in many faces the figures are wider than the letters, so
  // "FFFFFF" fits where "000000" does not.
  int widest = 0;
  for (const QChar digit : QStringLiteral("0123456789ABCDEF"))
    widest = std::max(widest, edit.fontMetrics().horizontalAdvance(QString(6, digit)));
  // As the line edit measures its own size hint: the text, the edit's two-pixel side
  // margins and its text margins, grown by the style's frame and padding.
  const QMargins margins = edit.textMargins();
  // With a widest text of 48 pixels and no text margins this is 48 + 4 + 1 = 53, before the style
  // adds its frame and padding.
  const QSize text(widest + 2 * 2 + margins.left() + margins.right() + 1, edit.height());
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  const int width = std::max(least, edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, &edit).width());
  // Resizes only on a real difference, as this runs again on font, style and polish events.
  if (width != edit.width()) edit.resize(width, edit.height());
  return width;
}

bool TsColorDialogFormEx::eventFilter(QObject* watched, QEvent* event) {
  // These events change the measurements behind the width; they are not consumed and still reach
  // the edit.
  if (watched == sEditHex && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
                              event->type() == QEvent::Polish))
    FitHexEdit(*sEditHex, 72);
  if (watched == sEditHex && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning true swallows a refused key. Paste passes whatever the clipboard holds, so the
    // text can still contain other characters, which TryHexToTColor then turns down.
    if (!key->matches(QKeySequence::Paste) && !key->matches(QKeySequence::Copy) && !HexKeyAllowed(key->text()))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TsColorDialogFormEx::sSpeedButton1Click() {
  ScreenPicker::TOptions options;
  // The preview takes the sample panel's place on the screen, hence global coordinates, and starts
  // with its present colour.
  options.Preview = QRect(SelectedPanel->mapToGlobal(QPoint(0, 0)), SelectedPanel->size());
  options.PreviewColor = SelectedPanel->BrushColor();
  options.Rounded = true;
  options.CloseOnPress = true;
  ScreenPicker::Run(options, nullptr, [this](TColor pixel) {
    // A picked pixel has no typed group to spare, so both displays are updated directly, without
    // ChangeColor.
    ShowColor(pixel);
    ColorPanel->SelectColor(pixel);
  });
}

}  // namespace orv
