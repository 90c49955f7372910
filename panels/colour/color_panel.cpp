/*
 * Keeps a colour box, a palette grid, a hexadecimal edit and a colour button in step on one
 * colour. A change in any of them ends in ApplyColor, which writes the colour to the others with
 * FUpdating set, so that the signals this raises are ignored, and then raises OnChange. FInChange
 * marks the time its handlers run. The screen picker and the dialog opened from the edit hand
 * their result to SetColor too.
 */
#include "panels/colour/color_panel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <memory>

#include "panels/colour/color_dialog.h"
#include "panels/colour/color_select.h"
#include "panels/colour/colors_panel.h"
#include "panels/colour/hsv_box.h"
#include "panels/colour/screen_picker.h"
#include "panels/panel_host.h"

namespace orv {

namespace {

QString GPanelPalette;
constexpr int kDropperIcon = 16;  // the eyedropper's pipette, in pixels

// Turns letters into capitals by rewriting input in place and accepts whatever it gets. The length
// is bounded by setMaxLength, and characters that are no digits are dealt with in eventFilter and
// HexChanged.
class TUpperHex : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// The standard HSV formula, each channel rounded: h in degrees, s and v in 0..1.
TColor HsvColor(double h, double s, double v) {
  // c is the spread between the strongest and the weakest channel, x belongs to the middle one,
  // and m is added to all three. Hue 30 at full saturation and value gives c = 1, x = 0.5, m = 0:
  // red 255, green 128, blue 0, packed as 0x0080FF with red in the lowest byte.
  const double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h / 60.0) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  auto byte = [m](double f) { return static_cast<int>(std::nearbyint((f + m) * 255)); };
  return static_cast<TColor>(byte(r) | (byte(g) << 8) | (byte(b) << 16));
}

}  // namespace

std::vector<TColor> TsColorPanel::MainPalColors() {
  std::vector<TColor> colors;
  // Eight greys from white to black: k = 1 gives 255 - 36 = 219, k = 7 gives 0.
  for (int k = 0; k < 8; ++k) {
    const int grey = 255 - static_cast<int>(std::nearbyint(k * 255.0 / 7));
    colors.push_back(static_cast<TColor>(grey | (grey << 8) | (grey << 16)));
  }
  const double hues[] = {0, 30, 60, 120, 180, 210, 270, 300};
  // Each pair makes one row of the eight hues; with the greys that is 5 rows of 8, the 40 cells of
  // MainPal.
  const double shades[][2] = {{0.5, 1.0}, {1.0, 1.0}, {1.0, 0.6}, {1.0, 0.3}};  // saturation, value
  for (const auto& shade : shades)
    for (const double hue : hues) colors.push_back(HsvColor(hue, shade[0], shade[1]));
  return colors;
}

QString TsColorPanel::RememberedPalette() { return GPanelPalette; }
void TsColorPanel::SetRememberedPalette(const QString& name) { GPanelPalette = name; }

TsColorPanel::TsColorPanel(QWidget* parent) : QFrame(parent) {
  setGeometry(0, 0, 233, 95);

  ColorPanel = new THSVBoxEx(this);
  ColorPanel->setObjectName("ColorPanel");
  ColorPanel->setGeometry(4, 4, 108, 70);

  MainPal = new TsColorsPanel(8, 5, 13, 11, 1, this);
  MainPal->setObjectName("MainPal");
  MainPal->setGeometry(116, 3, 113, 64);
  MainPal->SetCellColors(MainPalColors());

  lblHex = new QLabel("Hex", this);
  lblHex->setObjectName("lblHex");
  lblHex->setGeometry(116, 68, 24, 21);
  sEditHex = new QLineEdit(this);
  sEditHex->setObjectName("sEditHex");
  sEditHex->setGeometry(140, 68, 48, 21);
  sEditHex->setMaxLength(6);
  sEditHex->setValidator(new TUpperHex(sEditHex));
  sEditHex->setStyleSheet("QLineEdit { background: white; color: black; }");
  sEditHex->installEventFilter(this);

  sSpeedButton1 = new QToolButton(this);
  sSpeedButton1->setObjectName("sSpeedButton1");
  sSpeedButton1->setGeometry(190, 67, 37, 23);
  sSpeedButton1->setAutoRaise(true);
  sSpeedButton1->setIcon(QIcon(PickerButtonPicture(kDropperIcon)));
  sSpeedButton1->setIconSize(QSize(kDropperIcon, kDropperIcon));
  // A skin's roomy button padding would leave the pipette a few pixels.
  sSpeedButton1->setStyleSheet("QToolButton { padding: 1px; }");
  sSpeedButton1->setToolTip("Pick a colour from the screen");
  FitHexEdit();

  SelectedPanel = new QFrame(this);
  SelectedPanel->setObjectName("SelectedPanel");
  SelectedPanel->setFrameShape(QFrame::Box);
  SelectedPanel->setGeometry(4, 84, 108, 6);
  SelectedPanel->hide();

  sColorSelect = new TsColorSelectEx(this);
  sColorSelect->setObjectName("sColorSelect");
  sColorSelect->setGeometry(4, 76, 109, 16);
  sColorSelect->SetImgWidth(101);
  sColorSelect->SetImgHeight(10);

  // The box already shows the colour it reports, so that colour is not written back to it.
  connect(ColorPanel, &THSVBoxEx::OnChange, this, [this] {
    if (!FUpdating) SetColorFromBox(ColorPanel->Color());
  });
  connect(sColorSelect, &TsColorSelectEx::OnChange, this, [this] {
    if (!FUpdating) SetColor(sColorSelect->ColorValue());
  });
  connect(MainPal, &TsColorsPanel::OnChange, this, [this] {
    if (!FUpdating && MainPal->ItemIndex() >= 0) SetColor(MainPal->ColorValue());
  });
  connect(sEditHex, &QLineEdit::textChanged, this, [this](const QString& text) { HexChanged(text); });
  connect(sSpeedButton1, &QToolButton::clicked, this, [this] { RunEyedropper(); });
}

void TsColorPanel::SetHost(IPanelHost* host) {
  FHost = host;
  sColorSelect->SetHost(host);
}

IPanelHost* TsColorPanel::Host() const { return FHost ? FHost : FrameHostOf(this); }

TColor TsColorPanel::Color() const { return sColorSelect->ColorValue(); }

void TsColorPanel::ApplyColor(TColor color, bool toBox) {
  if (!FInChange) {
    FUpdating = true;
    // The edit shows plain red, green and blue, so a system colour is resolved for it, while the
    // button keeps the value as given.
    sEditHex->setText(TsColorDialogFormEx::TColorToHex(static_cast<TColor>(ColorToRGB(color))));
    sColorSelect->SetColorValue(color);
    if (toBox) ColorPanel->SelectColor(color);
    // A cell stays selected only while its colour is the current one. The test reads the button's
    // new value, so it must follow SetColorValue.
    if (MainPal->ItemIndex() >= 0 && MainPal->ColorValue() != sColorSelect->ColorValue()) MainPal->SetItemIndex(-1);
    FUpdating = false;
  }
  FInChange = true;
  emit OnChange();
  FInChange = false;
}

void TsColorPanel::SetColor(TColor color) { ApplyColor(color, true); }
void TsColorPanel::SetColorFromBox(TColor color) { ApplyColor(color, false); }

void TsColorPanel::HexChanged(const QString& text) {
  // With fewer than six characters the colour is still being typed and the panel keeps the last
  // one. The setText in ApplyColor lands here too and is stopped by FUpdating.
  if (FUpdating || text.size() != 6) return;
  TColor color;
  if (!TsColorDialogFormEx::TryHexToTColor(text, color)) return;  // a pasted text that is no number
  SetColor(color);
  // A typed colour leaves no cell selected, even one of the same colour, which ApplyColor would
  // keep.
  MainPal->SetItemIndex(-1);
}

void TsColorPanel::FitHexEdit() {
  // The edit's event filter is installed before the button exists, so a style or font event could
  // come too early.
  if (!sSpeedButton1) return;
  // Six digits show whole; the eyedropper beside them keeps the room its pipette needs,
  // taking more of a panel wider than its own 233 pixels where the edit grew.
  const int least = kDropperIcon + 4, most = 37, end = std::max(231, width() - 2);
  // The bare name would find this method, hence orv::. In a panel 233 wide, an edit of 48 ends at
  // 188, so the button starts at 190 and its 41 pixels are cut to 37; an edit of 60 moves it to
  // 202 and leaves it 29.
  const int right = sEditHex->x() + orv::FitHexEdit(*sEditHex, 48);
  const int left = std::max(190, right + 2);
  sSpeedButton1->setGeometry(left, 67, std::clamp(end - left, least, most), 23);
}

void TsColorPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  FitHexEdit();
}

bool TsColorPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sEditHex && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
                              event->type() == QEvent::Polish))
    FitHexEdit();
  if (watched == sEditHex) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Returning true drops the key before the edit sees it; paste and copy pass whatever text
      // their keys carry.
      if (!key->matches(QKeySequence::Paste) && !key->matches(QKeySequence::Copy) && !HexKeyAllowed(key->text()))
        return true;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      OpenDialog();
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void TsColorPanel::OpenDialog() {
  std::unique_ptr<TsColorDialogEx> own;
  TsColorDialogEx* dialog = FDialog;
  if (!dialog) {
    own = std::make_unique<TsColorDialogEx>(Host(), window());
    own->SetHelpContext(hcColours);
    dialog = own.get();
  }
  dialog->SetColor(sColorSelect->ColorValue());
  // The dialog starts on the panels' palette, and its choice is taken back only on OK, so
  // cancelling leaves theirs alone.
  TsColorDialogEx::SetRememberedPalette(GPanelPalette);
  dialog->SetOptions((dialog->Options() & ~cdFullOpen) | (own ? uint32_t(cdShowHelp) : 0u));
  if (dialog->Execute()) {
    GPanelPalette = TsColorDialogEx::RememberedPalette();
    SetColor(dialog->Color());
    emit OnChange();
  }
  own.reset();
  emit OnDblClick();
}

void TsColorPanel::RunEyedropper() {
  emit pickStarted();
  // What the handlers changed is drawn before the screen is copied.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  ScreenPicker::TOptions options;
  // In screen coordinates, around the button's swatch: 103 by 11 for an image of 101 by 10.
  options.Preview = QRect(sColorSelect->mapToGlobal(QPoint(3, 3)) - QPoint(1, 1),
                          QSize(sColorSelect->ImgWidth() + 2, sColorSelect->ImgHeight() + 1));
  options.PreviewColor = sColorSelect->ColorValue();
  const bool picked = ScreenPicker::Run(
      options,
      [this](TColor pixel) {
        // While the pointer moves, Color() still gives the old colour and handlers read
        // LastPickColor(). FInChange keeps a SetColor of theirs from rewriting the controls.
        FLastPickColor = pixel;
        FInChange = true;
        emit OnChange();
        FInChange = false;
      },
      [this](TColor pixel) { SetColor(pixel); });
  emit pickEnded(picked);
}

}  // namespace orv
